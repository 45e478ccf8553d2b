/*
 * Draws one frequency band as a tinted card of stereo controls, and formats the crossover
 * frequencies shown in its header. The constructor binds every switch, knob, dial and field to
 * that band's parameters in the tree, with the band clamped to the valid range. It also keeps raw
 * atomics for the band's bypass and for the crossovers at its edges. setActive fades the card and
 * its stereo controls and rebuilds the range text only when an edge frequency moved, so repeated
 * calls with nothing changed do little. resized lays out three columns, and paint draws the card,
 * the header and the captions.
 */
#include "QuillBandCard.h"

#include "BandCardHeader.h"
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

    int clampBand (int band) noexcept
    {
        // An out-of-range band is clamped to the nearest valid one, so every parameter array
        // lookup stays in bounds.
        return juce::jlimit (0, numBands - 1, band);
    }

    juce::RangedAudioParameter& parameterOf (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* parameter = tree.getParameter (id);
        jassert (parameter != nullptr); // every ID here is in the fixed parameter set
        return *parameter;
    }

    juce::String bandText (int band)
    {
        return juce::String (clampBand (band) + 1);
    }

    /** The crossover below a band (none for the lowest) and above it (none for the highest): the
        edges are picked from "Freq 2".."Freq 4" at index - 1 and index, clamped to the list. */
    std::atomic<float>* crossoverValue (juce::AudioProcessorValueTreeState& tree, int position)
    {
        // The position is clamped, so an index past either end reads the nearest crossover instead
        // of leaving the array.
        return tree.getRawParameterValue (ParameterIds::crossover[juce::jlimit (0, numCrossovers - 1, position)]);
    }

    constexpr float cardFillAlpha = 0.16f, cardOutlineAlpha = 0.32f, cardTopLineAlpha = 0.4f;
    constexpr float ringAlpha = 0.16f;
    /** A band that is not heard shows at 45 %, the stereo controls of a bypassed band at 40 %. */
    constexpr float silentAlpha = 0.45f, bypassedAlpha = 0.4f;
    constexpr float onThreshold = 0.5f;

    // Layout: three columns across the card, 10 px in from either side; 44 px controls 160 px down,
    // 64 x 17 fields centred under them 221 px down; the radar fills the width under the header.
    constexpr int columnInset = 10, controlSize = 44, controlY = 160;
    constexpr int fieldWidth = 64, fieldHeight = 17, fieldY = 221;
    const juce::Rectangle<int> radarArea { 10, 34, -20, 118 }; // width relative to the card's

    // Captions under the knobs: 80 x 11 boxes, 3 px below each control.
    constexpr float captionFontHeight = 9.5f, captionKerning = 0.1f;
    constexpr float captionWidth = 80.0f, captionHeight = 11.0f, captionGap = 3.0f;

    /** A compact frequency's kilohertz with one decimal: k * 10 taken to the nearest integer with
        halves away from zero, divided by 10. */
    double tenthsOfKilohertz (double k)
    {
        // Example: 1.95 kHz gives 19.5, which rounds to 20, so the result is 2.0.
        return std::round (k * 10.0) / 10.0;
    }
} // namespace

juce::String formatFrequencyCompact (float hz)
{
    constexpr float kilohertz = 1000.0f;

    // Below 1 kHz the value is whole hertz: 440.4 gives "440".
    if (hz < kilohertz)
        return juce::String (juce::roundToInt (hz));

    const auto k = static_cast<double> (hz) / 1000.0;
    const auto r = tenthsOfKilohertz (k);
    constexpr double wholeFrom = 10.0; // from 10 kHz the decimal is dropped

    // Examples: 2500 Hz gives "2.5k"; 1950 Hz rounds to 2.0 and shows "2k"; 12345 Hz is at or
    // above 10 kHz and shows "12k".
    if (juce::approximatelyEqual (r, std::round (r)) || k >= wholeFrom)
        return juce::String (juce::roundToInt (k)) + "k";

    return juce::String (r, 1) + "k";
}

juce::String formatFrequencyWithUnit (float hz)
{
    if (hz < 1000.0f)
        return formatFrequencyCompact (hz) + " Hz";

    // Drops the compact form's trailing "k": 2500 Hz becomes "2.5 kHz".
    return formatFrequencyCompact (hz).dropLastCharacters (1) + " kHz";
}

// Every parameter lookup uses the clamped band, so a band past the last binds to the last band's
// parameters, and bandText numbers it the same way. The lowest band gets no lower edge and the
// highest gets no upper edge.
QuillBandCard::QuillBandCard (juce::AudioProcessorValueTreeState& parameterTree, int band) :
    bandIndex (band),
    soloToggle (parameterOf (parameterTree, ParameterIds::solo[clampBand (band)]), "S", "Solo band " + bandText (band), mw::ui::ParamToggle::roundToggle, mw::ui::bandColour (band)),
    muteToggle (parameterOf (parameterTree, ParameterIds::mute[clampBand (band)]), "M", "Mute band " + bandText (band), mw::ui::ParamToggle::roundToggle, Palette::red),
    bypassToggle (parameterOf (parameterTree, ParameterIds::bandBypass[clampBand (band)]), "B", "Bypass band " + bandText (band), mw::ui::ParamToggle::roundToggle, Palette::amber),
    radar (parameterOf (parameterTree, ParameterIds::width[clampBand (band)]), parameterOf (parameterTree, ParameterIds::spread[clampBand (band)]), clampBand (band)),
    widthKnob (parameterOf (parameterTree, ParameterIds::width[clampBand (band)]), "Band " + bandText (band) + " width", mw::ui::bandColour (band), false),
    spreadKnob (parameterOf (parameterTree, ParameterIds::spread[clampBand (band)]), "Band " + bandText (band) + " spread", mw::ui::bandColour (band), false),
    levelDial (parameterOf (parameterTree, ParameterIds::bandLevel[clampBand (band)]), clampBand (band)),
    widthField (parameterOf (parameterTree, ParameterIds::width[clampBand (band)]), mw::ui::percentFormat(), {}, juce::Colours::transparentBlack, "Band " + bandText (band) + " width, percent"),
    spreadField (parameterOf (parameterTree, ParameterIds::spread[clampBand (band)]), mw::ui::percentOrMonoFormat(), {}, juce::Colours::transparentBlack, "Band " + bandText (band) + " spread, percent"),
    levelField (parameterOf (parameterTree, ParameterIds::bandLevel[clampBand (band)]), mw::ui::levelDecibelFormat(), {}, juce::Colours::transparentBlack, "Band " + bandText (band) + " level, dB"),
    parameters (parameterTree),
    bypassValue (*parameters.getRawParameterValue (ParameterIds::bandBypass[clampBand (band)])),
    lowerEdge (clampBand (band) > 0 ? crossoverValue (parameters, clampBand (band) - 1) : nullptr),
    upperEdge (clampBand (band) < numBands - 1 ? crossoverValue (parameters, clampBand (band)) : nullptr)
{
    const auto n = bandText (band);

    setTitle ("Band " + n + " " + mw::ui::bandName (band));
    // As a focus container, the card keeps keyboard focus moving through its own controls as one
    // group.
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    radar.compact = true;
    // compact is a plain field, so the repaint makes the radar redraw in its compact form.
    radar.repaint();

    // Solo and mute get theirs from the tooltip table by title, through the content's pass.
    radar.setTooltip ("Band " + n + " stereo: the white fan is its Width, the coloured wedges its added Spread. Drag up or down on the fan for Width, beside it for Spread; double-click resets");
    widthKnob.setTooltip ("Band " + n + " Width: 100 % = its stereo as it came in, 0 % = mono");
    spreadKnob.setTooltip ("Band " + n + " Spread: added width beyond the original (0 = none)");
    levelDial.setTooltip ("Band " + n + " Level: drag up or down; 0 dB at the top. Double-click resets");
    widthField.setTooltip ("Band " + n + " Width, %: click to type");
    spreadField.setTooltip ("Band " + n + " Spread, %: click to type");
    levelField.setTooltip ("Band " + n + " Level, dB: click to type (-inf for silence)");
    bypassToggle.setTooltip ("Bypass band " + n + ": the band keeps its stereo as it came in (no Width, no Spread); its Level still applies");

    for (auto* knob : { &widthKnob, &spreadKnob })
    {
        knob->ringAlpha = ringAlpha;
        knob->repaint();
    }

    levelDial.ringAlpha = ringAlpha;

    for (auto* child : std::initializer_list<juce::Component*> { &soloToggle, &muteToggle, &bypassToggle, &radar, &widthKnob, &spreadKnob, &levelDial, &widthField, &spreadField, &levelField })
        addAndMakeVisible (child);

    // The first call builds the range text, since an empty rangeText never takes setActive's early
    // return.
    setActive (true);
}

QuillBandCard::~QuillBandCard() = default;

void QuillBandCard::setActive (bool shouldBeActive)
{
    // Read on every call, so the bypass fade follows the parameter even while the active state is
    // unchanged; 0.5 and above counts as bypassed.
    const auto bypassedNow = bypassValue.load() >= onThreshold;

    if (active != shouldBeActive)
    {
        active = shouldBeActive;
        // Fading the card also fades its children, so the stereo controls of a silent, bypassed
        // band show at 0.45 x 0.4 = 0.18.
        setAlpha (active ? 1.0f : silentAlpha);
    }

    if (bypassed != bypassedNow)
    {
        bypassed = bypassedNow;

        // A bypassed band's level still applies: the dial, its field and the switches stay lit.
        for (auto* stereoControl : std::initializer_list<juce::Component*> { &radar, &widthKnob, &spreadKnob, &widthField, &spreadField })
            stereoControl->setAlpha (bypassed ? bypassedAlpha : 1.0f);
    }

    // Most ticks find the same crossovers: compare the frequencies before building any text, so
    // an idle tick allocates nothing.
    const auto lower = lowerEdge != nullptr ? lowerEdge->load() : 0.0f;
    const auto upper = upperEdge != nullptr ? upperEdge->load() : 0.0f;

    // The alpha updates above come first, so this early return cannot skip them.
    if (rangeText.isNotEmpty() && lower == shownLowerEdge && upper == shownUpperEdge)
        return;

    shownLowerEdge = lower;
    shownUpperEdge = upper;

    // A crossover can move without changing the text, for example from 2501 Hz to 2504 Hz, which
    // both show "2.5k"; the repaint is then skipped.
    if (auto text = makeRangeText(); text != rangeText)
    {
        rangeText = std::move (text);
        repaint();
    }
}

juce::String QuillBandCard::makeRangeText() const
{
    // Example: a lowest band whose upper edge is at 120 Hz reads "< 120 Hz", and a highest band
    // above 8 kHz reads "> 8 kHz"; a middle band joins both compact values without units.
    if (lowerEdge == nullptr)
        return "< " + formatFrequencyWithUnit (upperEdge->load());

    if (upperEdge == nullptr)
        return "> " + formatFrequencyWithUnit (lowerEdge->load());

    return formatFrequencyCompact (lowerEdge->load()) + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) + formatFrequencyCompact (upperEdge->load());
}

void QuillBandCard::resized()
{
    const auto w = getWidth();
    // Worked example, a 260 px card: c = 80, so column k's control is centred at 10 + 80 k + 40,
    // that is at x 50, 130 and 210.
    const auto c = (w - 2 * columnInset) / 3;

    bypassToggle.setBounds (mw::ui::bandCardSwitchBounds (w, 0));
    muteToggle.setBounds (mw::ui::bandCardSwitchBounds (w, 1));
    soloToggle.setBounds (mw::ui::bandCardSwitchBounds (w, 2));
    // The radar's width is the card's width plus -20, which leaves 10 px on each side.
    radar.setBounds (radarArea.getX(), radarArea.getY(), w + radarArea.getWidth(), radarArea.getHeight());

    const std::array<juce::Component*, 3> controls { &widthKnob, &spreadKnob, &levelDial };
    const std::array<juce::Component*, 3> fields { &widthField, &spreadField, &levelField };

    for (int k = 0; k < 3; ++k)
    {
        const auto centreOffset = k * c + c / 2 - controlSize / 2;
        controls[static_cast<size_t> (k)]->setBounds (columnInset + centreOffset, controlY, controlSize, controlSize);
        // Fields take centreOffset without the inset: the 64 px field is 20 px wider than the 44
        // px control, and half of that equals the 10 px inset, so both share a centre. In the 260
        // px card a field spans x 18 to 82 under a control at 28 to 72.
        fields[static_cast<size_t> (k)]->setBounds (centreOffset, fieldY, fieldWidth, fieldHeight);
    }
}

void QuillBandCard::paint (juce::Graphics& g)
{
    mw::ui::drawTintedCard (g, getLocalBounds().toFloat(), mw::ui::bandColour (bandIndex), cardFillAlpha, cardOutlineAlpha, cardTopLineAlpha);
    mw::ui::drawBandCardHeader (g, bandIndex, rangeText, soloToggle.getX());

    g.setFont (mw::ui::makeSansFont (captionFontHeight, mw::ui::sansSemiBoldWeight).withExtraKerningFactor (captionKerning));
    g.setColour (Palette::dimText);

    for (const auto& [caption, control] : { std::pair { "WIDTH", static_cast<juce::Component*> (&widthKnob) },
                                            std::pair { "SPREAD", static_cast<juce::Component*> (&spreadKnob) },
                                            std::pair { "LEVEL", static_cast<juce::Component*> (&levelDial) } })
    {
        // Each caption box is 80 px wide, centred on its control and 3 px under it: under a
        // control at y 160 to 204 the caption spans 207 to 218.
        const auto box = juce::Rectangle<float> (static_cast<float> (control->getBounds().getCentreX()) - captionWidth / 2.0f,
                                                 static_cast<float> (control->getBottom()) + captionGap,
                                                 captionWidth,
                                                 captionHeight);
        g.drawText (caption, box, juce::Justification::centred, false);
    }
}
} // namespace qm::ui
