#include "ControlStrip.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "ParameterIds.h"
#include "Typefaces.h"
#include "ValueFormat.h"

namespace qm::ui
{
namespace
{
    using mw::ui::Palette;

    juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* parameter = tree.getParameter (id);
        jassert (parameter != nullptr); // every ID here is in the fixed parameter set
        return *parameter;
    }

    /** "LIMIT +-1.0" with the plus-minus sign (U+00B1). */
    const juce::String limiterText { juce::CharPointer_UTF8 ("LIMIT \xc2\xb1"
                                                             "1.0") };
    const juce::String qualityTooltipStart { "Crossover: LR4 (Linkwitz-Riley, 24 dB/oct, no latency) or linear phase (no phase shift at the crossovers, " };

    // Drawn with the kit's card: a cyan tint fading down from 0.1, outline 0.3, top line 0.35.
    constexpr float cardFillAlpha = 0.1f, cardOutlineAlpha = 0.3f, cardTopLineAlpha = 0.35f;
    /** The knobs' rings: a faint tint of the whole track. */
    constexpr float knobRingAlpha = 0.16f;
    /** Lock highlights: the accent at 0x73 alpha (0.45). */
    constexpr juce::uint8 lockHighlightAlpha = 0x73;
    constexpr float lockKnobGrowth = 2.0f, lockFieldGrowth = 1.5f, lockFieldCorner = 4.5f;

    /** Separators between the sections: 1 px lines inset 8 px from the top and bottom. */
    constexpr int separatorXs[] { 408, 622, 776 };
    constexpr int separatorInset = 8;

    constexpr float latencyFontHeight = 9.0f, captionFontHeight = 10.0f;
    /** The latency label starts at x 100 and ends this far left of the quality choice. */
    constexpr int latencyLabelX = 100, latencyLabelGap = 8;
    /** Captions stand 15 px above their field, 12 px high and 60 px wide, 2 px in from its left. */
    constexpr int captionRise = 15, captionHeight = 12, captionWidth = 60, captionIndent = 2;

    /** Linear phase is on from half the quality parameter's range. */
    constexpr float linearPhaseThreshold = 0.5f;
} // namespace

ControlStrip::ControlStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameterTree) :
    crossoverQuality (parameterOf (parameterTree, ParameterIds::crossoverHQ), { "LR4", "LINEAR PHASE" }, Palette::buttonOn, "Crossover quality"),
    crossoverStrip (host, parameterTree),
    masterWidthKnob (parameterOf (parameterTree, ParameterIds::masterWidth), "Master width", Palette::cyan, false),
    spreadAmountKnob (parameterOf (parameterTree, ParameterIds::spreadAmount), "Spread amount", Palette::cyan, false),
    masterWidthField (parameterOf (parameterTree, ParameterIds::masterWidth), mw::ui::percentFormat(), {}, juce::Colours::transparentBlack, "Master width, %"),
    spreadAmountField (parameterOf (parameterTree, ParameterIds::spreadAmount), mw::ui::percentFormat(), {}, juce::Colours::transparentBlack, "Spread amount, %"),
    limiterToggle (parameterOf (parameterTree, ParameterIds::limiter), limiterText, "Output limiter", mw::ui::ParamToggle::pillWithLamp, Palette::ledGreen),
    inputKnob (parameterOf (parameterTree, ParameterIds::inputGain), "Input gain", Palette::cyan, true),
    outputKnob (parameterOf (parameterTree, ParameterIds::outputGain), "Output gain", Palette::cyan, true),
    inputField (parameterOf (parameterTree, ParameterIds::inputGain), mw::ui::decibelFormat(), {}, juce::Colours::transparentBlack, "Input gain, dB"),
    outputField (parameterOf (parameterTree, ParameterIds::outputGain), mw::ui::decibelFormat(), {}, juce::Colours::transparentBlack, "Output gain, dB"),
    linkToggle (parameterOf (parameterTree, ParameterIds::ioLink), {}, "Link input and output", mw::ui::ParamToggle::linkGlyph, Palette::buttonOn),
    parameters (parameterTree),
    crossoverHQ (*parameterTree.getRawParameterValue (ParameterIds::crossoverHQ)),
    qualityAttachment (
        parameterOf (parameterTree, ParameterIds::crossoverHQ),
        [this] (float)
        { repaint (getLatencyLabelBounds().getSmallestIntegerContainer()); },
        nullptr)
{
    setTitle ("Controls");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    crossoverQuality.setTooltip (qualityTooltipStart + "for the price of latency; the host compensates it)");
    masterWidthKnob.setTooltip ("Master Width: scales the four bands' Width together. 100 % = each band's own Width, 0 % = their original stereo all mono");
    spreadAmountKnob.setTooltip ("Spread Amount: scales the four bands' Spread together. 0 % = no added width");
    masterWidthField.setTooltip ("Master Width, % (scales the bands' Width)");
    spreadAmountField.setTooltip ("Spread Amount, % (scales the bands' Spread)");
    limiterToggle.setTooltip ("Hard-limits the output to 0 dBFS (+/-1.0). Switch off for unlimited output.");
    inputKnob.setTooltip ("Input: the level into Quillmont");
    outputKnob.setTooltip ("Output: the final level");
    inputField.setTooltip ("Input, dB: click to type");
    outputField.setTooltip ("Output, dB: click to type");
    linkToggle.setTooltip ("Link: turning Input up turns Output down by the same amount.");

    for (auto* knob : { &masterWidthKnob, &spreadAmountKnob, &inputKnob, &outputKnob })
    {
        knob->ringAlpha = knobRingAlpha;
        knob->repaint();
    }

    for (auto* child : std::initializer_list<juce::Component*> { &crossoverQuality,
                                                                 &crossoverStrip,
                                                                 &masterWidthKnob,
                                                                 &spreadAmountKnob,
                                                                 &masterWidthField,
                                                                 &spreadAmountField,
                                                                 &correlationMeter,
                                                                 &stereoScope,
                                                                 &limiterToggle,
                                                                 &inputKnob,
                                                                 &outputKnob,
                                                                 &inputField,
                                                                 &outputField,
                                                                 &linkToggle,
                                                                 &inputLock,
                                                                 &outputLock,
                                                                 &inputMeter,
                                                                 &outputMeter })
        addAndMakeVisible (child);

    correlationMeter.compact = true;
    correlationMeter.repaint();
}

ControlStrip::~ControlStrip() = default;

void ControlStrip::setLatencyMs (float ms)
{
    if (latencyKnown && juce::approximatelyEqual (ms, latencyMs))
        return;

    latencyKnown = true;
    latencyMs = ms;
    repaint();
    crossoverQuality.setTooltip (qualityTooltipStart + juce::String (juce::roundToInt (ms)) + " ms latency at this sample rate; the host compensates it)");
}

juce::String ControlStrip::getLatencyText() const
{
    return crossoverHQ.load() >= linearPhaseThreshold ? juce::String (juce::roundToInt (latencyMs)) + " ms latency" : juce::String ("no latency");
}

juce::Colour ControlStrip::getLatencyColour() const
{
    return crossoverHQ.load() >= linearPhaseThreshold ? Palette::dimText : Palette::mutedText;
}

juce::Rectangle<float> ControlStrip::getLatencyLabelBounds() const
{
    constexpr float labelY = 6.0f, labelHeight = 16.0f;
    const auto right = crossoverQuality.getX() - latencyLabelGap;
    return { static_cast<float> (latencyLabelX), labelY, static_cast<float> (std::max (right - latencyLabelX, 0)), labelHeight };
}

void ControlStrip::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    crossoverQuality.setBounds (244, 6, 150, 16);
    crossoverStrip.setBounds (14, 28, 380, 58);
    masterWidthKnob.setBounds (420, 32, 46, 46);
    masterWidthField.setBounds (470, 54, 46, 16);
    spreadAmountKnob.setBounds (524, 32, 46, 46);
    spreadAmountField.setBounds (574, 54, 46, 16);
    correlationMeter.setBounds (630, 8, 104, 13);
    // The scope and the meters take the strip's height; everything else keeps its place.
    stereoScope.setBounds (630, 25, 104, h - 33);
    inputMeter.setBounds (739, 8, 14, h - 16);
    outputMeter.setBounds (755, 8, 14, h - 16);
    limiterToggle.setBounds (w - 90, 5, 78, 18);
    inputKnob.setBounds (786, 32, 46, 46);
    inputField.setBounds (835, 54, 48, 16);
    inputLock.setBounds (865, 36, 14, 14);
    linkToggle.setBounds (885, 47, 16, 16);
    outputKnob.setBounds (903, 32, 46, 46);
    outputField.setBounds (952, 54, 48, 16);
    outputLock.setBounds (988, 36, 14, 14);
}

void ControlStrip::paint (juce::Graphics& g)
{
    const auto h = getHeight();

    mw::ui::drawTintedCard (g, getLocalBounds().toFloat(), Palette::cyan, cardFillAlpha, cardOutlineAlpha, cardTopLineAlpha);

    g.setColour (Palette::popupOutline);

    for (auto x : separatorXs)
        g.fillRect (x, separatorInset, 1, h - 2 * separatorInset);

    mw::ui::drawSectionTitle (g, "CROSSOVER", { 14.0f, 6.0f, 90.0f, 16.0f }, Palette::cyan);
    mw::ui::drawSectionTitle (g, "STEREO", { 420.0f, 6.0f, 80.0f, 16.0f }, Palette::cyan);
    mw::ui::drawSectionTitle (g, "MASTER", { 788.0f, 6.0f, 80.0f, 16.0f }, Palette::cyan);

    g.setFont (mw::ui::makeMonoFont (latencyFontHeight));
    g.setColour (getLatencyColour());
    g.drawText (getLatencyText(), getLatencyLabelBounds(), juce::Justification::centredRight, false);

    g.setFont (mw::ui::makeSansFont (captionFontHeight));
    g.setColour (Palette::dimText);

    for (const auto& [caption, field] : { std::pair { "Width", &masterWidthField },
                                          std::pair { "Spread", &spreadAmountField },
                                          std::pair { "Input", &inputField },
                                          std::pair { "Output", &outputField } })
        g.drawText (caption, field->getX() + captionIndent, field->getY() - captionRise, captionWidth, captionHeight, juce::Justification::centredLeft, false);
}

void ControlStrip::paintOverChildren (juce::Graphics& g)
{
    g.setColour (Palette::accent.withAlpha (lockHighlightAlpha));

    if (inputLock.isLocked != nullptr && inputLock.isLocked())
        drawLockHighlight (g, inputKnob, inputField);

    if (outputLock.isLocked != nullptr && outputLock.isLocked())
        drawLockHighlight (g, outputKnob, outputField);
}

void ControlStrip::drawLockHighlight (juce::Graphics& g, const juce::Component& knob, const juce::Component& field)
{
    const auto ring = knob.getBounds().toFloat().expanded (lockKnobGrowth);
    g.drawEllipse (ring.withSize (std::max (ring.getWidth(), 0.0f), std::max (ring.getHeight(), 0.0f)), 1.0f);
    g.drawRoundedRectangle (field.getBounds().toFloat().expanded (lockFieldGrowth), lockFieldCorner, 1.0f);
}
} // namespace qm::ui
