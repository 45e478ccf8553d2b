/*
 * Shows the crossover area of the control strip. It draws coloured band regions between the three
 * crossover frequencies, the input spectrum from a SpectrumAnalyser, and dashed markers for the
 * two mono-below frequencies. It also holds one draggable split line and one frequency field per
 * crossover, and both share a constraint that keeps each crossover apart from its neighbours. Each
 * call to update advances the analyser, lays out the handles again only when a crossover moved,
 * steps the fields' fade and repaints.
 */
#include "CrossoverStrip.h"

#include "FallbackSampleRate.h"
#include "FrequencyAxis.h"
#include "Palette.h"
#include "ParameterIds.h"
#include "ProductHost.h"

namespace qm::ui
{
namespace
{
    using mw::ui::Palette;

    // The strip's arrays and the processor's parameter ids and band colours are all indexed by the
    // same k, so the two counts must agree.
    static_assert (CrossoverStrip::numCrossovers == qm::numCrossovers);

    // The mono-below lines take 8 pixels above and below the inner area, which starts 10 down.
    constexpr int monoLineHeight = 8;
    constexpr int innerTop = 10;
    constexpr int innerMargin = 20; // innerTop above, the same below
    constexpr float innerCorner = 3.0f;

    // A split line is a 9-pixel column centred on its frequency.
    constexpr int splitLineWidth = 9;
    // Half of splitLineWidth, rounded down, so the column covers x - 4 to x + 4.
    constexpr int splitLineHalf = 4;

    constexpr int fieldTop = 13;
    constexpr int fieldHeight = 17;

    // Crossovers keep this factor from their neighbours (about 1.408 apart), and from the edges.
    constexpr float crossoverSpacing = 0.71f;
    constexpr float lowestCrossoverHz = 25.0f;
    constexpr float highestCrossoverHz = 22000.0f;

    const juce::uint8 bandAlpha = 0x4c;
    const juce::uint8 spectrumFillAlpha = 0x42;
    const juce::uint8 spectrumLineAlpha = 0xcc;
    const juce::uint8 markerAlpha = 0x80;

    // Dashed markers: a 3-pixel dash every 5 pixels.
    constexpr int dashPeriod = 5;
    constexpr int dashLength = 3;

    // A fade-in takes 4 ticks, a fade-out from full 7.
    constexpr float fadeInStep = 0.25f;
    constexpr float fadeOutStep = 0.15f;

    juce::String crossoverName (int k)
    {
        // For k = 0 this gives "Crossover 1 (bands 1 and 2)"; the same name titles both the line
        // and the field.
        return "Crossover " + juce::String (k + 1) + " (bands " + juce::String (k + 1) + " and " + juce::String (k + 2) + ")";
    }

    // Precondition: the id exists in the tree. Only a debug assertion checks this before the
    // dereference.
    juce::RangedAudioParameter& findParameter (juce::AudioProcessorValueTreeState& tree, const char* id)
    {
        auto* parameter = tree.getParameter (id);
        jassert (parameter != nullptr);
        return *parameter;
    }
} // namespace

CrossoverStrip::CrossoverStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameterTree) :
    spreadMonoLine (findParameter (parameterTree, ParameterIds::monoBelow), "SPREAD MONO", Palette::cyan, false, "Spread mono below"),
    sourceMonoLine (findParameter (parameterTree, ParameterIds::sourceMonoBelow), "SOURCE MONO", Palette::softWhite, true, "Source mono below"),
    parameters (parameterTree),
    analyser (std::make_unique<mw::ui::SpectrumAnalyser> (host.getInputScope()))
{
    setTitle ("Crossover");
    setFocusContainerType (FocusContainerType::focusContainer);

    spreadMonoLine.setTooltip ("Spread mono below: the added spread leaves everything under this frequency mono. Drag along the line; double-click resets");
    sourceMonoLine.setTooltip ("Source mono below: folds the original stereo to mono under this frequency. Drag to the left edge for off; double-click resets");
    addAndMakeVisible (spreadMonoLine);
    addAndMakeVisible (sourceMonoLine);

    for (int k = 0; k < numCrossovers; ++k)
    {
        const auto index = static_cast<size_t> (k);
        auto& parameter = findParameter (parameters, ParameterIds::crossover[k]);
        crossoverParameters[index] = &parameter;
        const auto name = crossoverName (k);
        // One constraint per crossover is shared by its line and its field, so dragging and typing
        // obey the same limits.
        const auto constraint = [this, k] (float hz)
        { return constrainCrossover (k, hz); };

        auto& line = *(splitLines[index] = std::make_unique<SplitLine> (parameter, name));
        line.setTooltip (name + ": drag left or right; double-click resets. Hover the bar to see and type its frequency");
        // The line reads the strip's width through this, not its own 9 px bounds.
        line.widthProvider = [this]
        { return static_cast<float> (getWidth()); };
        line.constraint = constraint;
        addAndMakeVisible (line);

        auto& field = *(freqFields[index] = std::make_unique<mw::ui::FreqField> (parameter, name, juce::Justification::centred));
        field.boxed = true;
        field.leftMarkerColour = Palette::bandColours[index];
        field.rightMarkerColour = Palette::bandColours[index + 1];
        field.setTooltip (name + ": drag, or click to type (1.2k works)");
        field.constraint = constraint;

        // Shown by the fade in update.
        addChildComponent (field);
    }
}

CrossoverStrip::~CrossoverStrip()
{
    // Released in the destructor body, so the analyser goes before any member is destroyed.
    analyser.reset();
}

float CrossoverStrip::getCrossoverHz (int k) const
{
    const auto& parameter = *crossoverParameters[static_cast<size_t> (k)];
    // Converts the parameter's normalised value back to Hz, so the result follows automation and
    // presets as well as edits made here.
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::Rectangle<int> CrossoverStrip::getInnerArea() const
{
    // The area between the mono lines, 10 px in from the top and from the bottom; a strip under 20
    // px high gives zero height.
    return { 0, innerTop, getWidth(), std::max (getHeight() - innerMargin, 0) };
}

float CrossoverStrip::constrainCrossover (int k, float hz) const
{
    jassert (k >= 0 && k < numCrossovers);

    // Crossover k's lower neighbour is neighbours[k] and its upper one neighbours[k + 2], with
    // fixed edges past the two ends.
    const std::array<float, numCrossovers + 2> neighbours { lowestCrossoverHz, getCrossoverHz (0), getCrossoverHz (1), getCrossoverHz (2), highestCrossoverHz };
    const auto index = static_cast<size_t> (k);
    // Example for k = 1, with crossover 0 at 200 Hz and crossover 2 at 2000 Hz: lower = 200 / 0.71
    // ≈ 281.7 Hz and upper = 2000 * 0.71 = 1420 Hz.
    const auto lower = juce::jlimit (lowestCrossoverHz, highestCrossoverHz, neighbours[index] / crossoverSpacing);
    const auto upper = juce::jlimit (lowestCrossoverHz, highestCrossoverHz, neighbours[index + 2] * crossoverSpacing);

    // Crossovers that came closer by automation or a preset leave no window: only the edges hold.
    if (lower > upper)
        return juce::jlimit (lowestCrossoverHz, highestCrossoverHz, hz);

    return juce::jlimit (lower, upper, hz);
}

//==============================================================================
void CrossoverStrip::resized()
{
    // The mono lines take 8 px strips at the top and the bottom; the handles fill the inner area
    // between them.
    spreadMonoLine.setBounds (0, 0, getWidth(), monoLineHeight);
    sourceMonoLine.setBounds (0, getHeight() - monoLineHeight, getWidth(), monoLineHeight);
    layoutHandles();
}

void CrossoverStrip::layoutHandles()
{
    const auto w = getWidth();
    const auto handleHeight = std::max (getHeight() - innerMargin, 0);

    for (int k = 0; k < numCrossovers; ++k)
    {
        const auto index = static_cast<size_t> (k);
        const auto x = juce::roundToInt (FrequencyAxis::frequencyToX (getCrossoverHz (k), static_cast<float> (w)));
        // Keeps the 9 px column inside the strip: at x = 2, x - 4 is negative, so it starts at 0;
        // near the right edge it ends at w.
        const auto lineX = x - splitLineHalf < 0 ? 0 : std::min (x - splitLineHalf, w - splitLineWidth);
        splitLines[index]->setBounds (lineX, innerTop, splitLineWidth, handleHeight);

        // A field being typed into stays where the user clicked it.
        auto& field = *freqFields[index];

        if (field.isTextEditorOpen())
            continue;

        // The field is centred on the crossover and clamped to the strip the same way as its line.
        const auto fieldWidth = field.getPreferredWidth();
        const auto fieldX = x - fieldWidth / 2;
        field.setBounds (fieldX < 0 ? 0 : std::min (fieldX, w - fieldWidth), fieldTop, fieldWidth, fieldHeight);
    }
}

//==============================================================================
void CrossoverStrip::update()
{
    // Before the host prepares the processor, its rate reads 0, so the analyser gets the fallback
    // rate instead.
    const auto processorRate = parameters.processor.getSampleRate();
    analyser->update (static_cast<float> (getWidth()), processorRate > 0.0 ? processorRate : qm::fallbackSampleRate);

    auto crossoversMoved = false;

    for (int k = 0; k < numCrossovers; ++k)
    {
        auto& shown = shownCrossoverHz[static_cast<size_t> (k)];
        const auto hz = getCrossoverHz (k);

        // The shown values only decide whether to lay out again, so handles move only when some
        // crossover actually changed.
        if (! juce::approximatelyEqual (hz, shown))
        {
            shown = hz;
            crossoversMoved = true;
        }
    }

    if (crossoversMoved)
        layoutHandles();

    const auto target = wantsFieldsShown() ? 1.0f : 0.0f;

    if (! juce::approximatelyEqual (target, fieldAlpha))
    {
        // A reversal mid-fade continues from the current alpha: a fade-out starting at 0.5 reaches
        // 0 after four steps.
        fieldAlpha = target > fieldAlpha ? std::min (fieldAlpha + fadeInStep, 1.0f)
                                         : std::max (fieldAlpha - fadeOutStep, 0.0f);

        // A half-faded field cannot be clicked.
        for (auto& field : freqFields)
        {
            field->setAlpha (fieldAlpha);
            // A field becomes visible on the first step in and is hidden only once alpha reaches
            // zero.
            field->setVisible (fieldAlpha > 0.0f);
            field->setInterceptsMouseClicks (fieldAlpha >= 1.0f, fieldAlpha >= 1.0f);
        }
    }

    // Repaints on every call, whether or not anything else changed, so the spectrum updated above
    // is redrawn.
    repaint();
}

bool CrossoverStrip::wantsFieldsShown() const
{
    // All fields share one alpha, so any single field that is being edited, pressed or hovered
    // keeps every field shown.
    for (auto& field : freqFields)
    {
        // A press on a field stays over it until released, dragging or not.
        if (field->isTextEditorOpen() || field->isMouseButtonDown() || field->isMouseOver (false))
            return true;
    }

    // A pressed split line also keeps the fields shown, even after the pointer has left the inner
    // area.
    for (auto& line : splitLines)
        if (line->isMouseButtonDown())
            return true;

    // Otherwise the pointer must be over the strip or a child and inside the inner area, so
    // hovering only a mono line does not show the fields.
    return isMouseOver (true) && getInnerArea().contains (getMouseXYRelative());
}

//==============================================================================
void CrossoverStrip::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto inner = getInnerArea().toFloat();

    // The save state undoes the rounded clip when paint returns.
    juce::Graphics::ScopedSaveState clipped (g);
    juce::Path clip;
    clip.addRoundedRectangle (inner, innerCorner);
    g.reduceClipRegion (clip);

    g.setColour (Palette::recessFill);
    g.fillRect (inner);

    // Band regions between the crossovers; a band between reversed crossovers draws nothing.
    const std::array<float, qm::numBands + 1> edges { 0.0f,
                                                      FrequencyAxis::frequencyToX (getCrossoverHz (0), w),
                                                      FrequencyAxis::frequencyToX (getCrossoverHz (1), w),
                                                      FrequencyAxis::frequencyToX (getCrossoverHz (2), w),
                                                      w };

    for (size_t band = 0; band < Palette::bandColours.size(); ++band)
    {
        if (edges[band + 1] < edges[band])
            continue;

        g.setColour (Palette::bandColours[band].withAlpha (bandAlpha));
        g.fillRect (juce::Rectangle<float> (edges[band], inner.getY(), edges[band + 1] - edges[band], inner.getHeight()));
    }

    analyser->fillPath (spectrumFill, inner, true);

    if (! g.isClipEmpty() && ! spectrumFill.isEmpty())
    {
        g.setColour (Palette::brightText.withAlpha (spectrumFillAlpha));
        g.fillPath (spectrumFill);
    }

    analyser->fillPath (spectrumLine, inner, false);
    g.setColour (Palette::brightText.withAlpha (spectrumLineAlpha));
    g.strokePath (spectrumLine, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    drawMonoMarker (g, spreadMonoLine);
    drawMonoMarker (g, sourceMonoLine);
}

void CrossoverStrip::drawMonoMarker (juce::Graphics& g, const MonoLine& line) const
{
    // Off, or at the left edge, there is nothing to mark.
    const auto x = line.getValueX();

    if (x <= 0.0f)
        return;

    // Dashes run from 10 px below the top to 10 px above the bottom, and the last one is cut so it
    // never passes the bottom: height 57 gives bottom 47, so the dash at 45 is 2 px long.
    const auto bottom = getHeight() - innerTop;
    g.setColour (line.getColour().withAlpha (markerAlpha));

    for (int top = innerTop; top < bottom; top += dashPeriod)
        g.fillRect (juce::Rectangle<float> (x - 0.5f, static_cast<float> (top), 1.0f, static_cast<float> (std::min (dashLength, bottom - top))));
}
} // namespace qm::ui
