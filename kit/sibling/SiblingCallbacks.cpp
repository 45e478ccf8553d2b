/*
 * Builds the callbacks that link the sibling editor's widgets to the parameter tree, the frequency
 * display and the host. Crossover limits keep each crossover between its neighbours, scaled by
 * crossoverSpacing, and between the lowest and highest crossover frequency. Where a parameter
 * exists, the result is moved onto that parameter's grid. The remaining helpers clamp values, test
 * for hover, select bands, switch panel views and toggle sections. Every lambda holds references
 * to the objects it is given, so those objects must outlive it.
 */
#include "SiblingCallbacks.h"

#include "FrequencyDisplay.h"
#include "ParameterText.h"
#include "ProductHost.h"

namespace mw::ui
{
namespace
{
    constexpr int crossoverCount = static_cast<int> (siblingIds::edges.size());

    // The pointer may stray this far outside a panel before it counts as gone.
    constexpr int hoverMargin = 6;

    /** The limit on the grid of the crossover's own parameter, when the tree has it. */
    float limitOnParameterGrid (juce::AudioProcessorValueTreeState& parameters, const CrossoverFrequencies& frequencies, int index, float proposedHz)
    {
        // The index is clamped only for this lookup. Without a parameter in the tree, the limit
        // skips snapping.
        if (auto* parameter = parameters.getParameter (siblingIds::edges[static_cast<size_t> (juce::jlimit (0, crossoverCount - 1, index))]))
            return limitCrossoverFrequency (frequencies, index, proposedHz, parameter->getNormalisableRange());

        return limitCrossoverFrequency (frequencies, index, proposedHz);
    }
} // namespace

float limitCrossoverFrequency (const CrossoverFrequencies& frequencies, int index, float proposedHz)
{
    jassert (index >= 0 && index < crossoverCount);
    index = juce::jlimit (0, crossoverCount - 1, index);

    // The window runs from the lower neighbour divided by the spacing to the upper neighbour
    // multiplied by it. The first crossover is bounded below by the lowest frequency and the last
    // crossover above by the highest.
    auto lower = index == 0 ? lowestCrossoverHz : frequencies[static_cast<size_t> (index - 1)] / crossoverSpacing;
    auto upper = index == crossoverCount - 1 ? highestCrossoverHz : frequencies[static_cast<size_t> (index + 1)] * crossoverSpacing;
    lower = juce::jlimit (lowestCrossoverHz, highestCrossoverHz, lower);
    upper = juce::jlimit (lowestCrossoverHz, highestCrossoverHz, upper);

    // When the neighbours are so close that the window is inverted, only the overall bounds apply.
    if (lower > upper)
        return juce::jlimit (lowestCrossoverHz, highestCrossoverHz, proposedHz);

    return juce::jlimit (lower, upper, proposedHz);
}

float limitCrossoverFrequency (const CrossoverFrequencies& frequencies, int index, float proposedHz, const juce::NormalisableRange<float>& range)
{
    const auto limited = limitCrossoverFrequency (frequencies, index, proposedHz);
    // Snapping to the parameter's grid can move the value just outside the window.
    const auto snapped = range.snapToLegalValue (limited);
    // The bounds are single-precision products: a whole number that misses one only by its
    // rounding (1000 x 0.71 comes out a little under 710) still lies inside.
    constexpr float boundTolerance = 1.0e-6f;
    const auto insideWindow = [&] (float hz)
    { return std::abs (limitCrossoverFrequency (frequencies, index, hz) - hz) <= hz * boundTolerance; };

    if (insideWindow (snapped))
        return snapped;

    // Snapping crossed a bound of the window: the next legal value on the window's side of it.
    const auto inward = range.snapToLegalValue (snapped < limited ? snapped + range.interval : snapped - range.interval);
    return insideWindow (inward) ? inward : snapped;
}

CrossoverFrequencies readCrossoverFrequencies (juce::AudioProcessorValueTreeState& parameters,
                                               const std::function<bool (int)>& hasHandle,
                                               int index)
{
    CrossoverFrequencies frequencies {};

    for (int k = 0; k < crossoverCount; ++k)
    {
        auto& frequency = frequencies[static_cast<size_t> (k)];

        // With an empty hasHandle, every crossover counts as hidden.
        if (hasHandle && hasHandle (k))
        {
            auto* value = parameters.getRawParameterValue (siblingIds::edges[static_cast<size_t> (k)]);
            jassert (value != nullptr);
            // A missing value gets the same fallback as a crossover with no handle.
            frequency = value != nullptr ? value->load() : (k < index ? lowestCrossoverHz : highestCrossoverHz);
        }
        else
        {
            // A crossover the editor does not show must not narrow its neighbours' room: below the
            // limited one it sits at the lowest frequency, above it at the highest.
            frequency = k < index ? lowestCrossoverHz : highestCrossoverHz;
        }
    }

    return frequencies;
}

std::function<float (float)> makeTreeCrossoverLimit (juce::AudioProcessorValueTreeState& parameters,
                                                     std::function<bool (int)> hasHandle,
                                                     int index)
{
    // Each call reads the tree again, so the limit follows the current neighbour positions.
    return [&parameters, hasHandle = std::move (hasHandle), index] (float proposedHz)
    { return limitOnParameterGrid (parameters, readCrossoverFrequencies (parameters, hasHandle, index), index, proposedHz); };
}

std::function<float (float)> makeDisplayCrossoverLimit (FrequencyDisplay& display, int index)
{
    // A fresh snapshot: during a drag the display's stored one may be a tick behind the parameters.
    return [&display, index] (float proposedHz)
    {
        jassert (display.parameters != nullptr);
        const auto edges = display.readState().edgesHz;
        // Without parameters, the limit still applies but with no snapping.
        return display.parameters != nullptr ? limitOnParameterGrid (*display.parameters, edges, index, proposedHz)
                                             : limitCrossoverFrequency (edges, index, proposedHz);
    };
}

std::function<float (float)> makeDriveRange()
{
    return [] (float db)
    { return juce::jlimit (-driveLimitDb, driveLimitDb, db); };
}

std::function<float (float)> makeLevelRange()
{
    return [] (float db)
    { return juce::jlimit (qm::bandLevelMinDb, qm::bandLevelMaxDb, db); };
}

std::function<int()> makeLevelViewProvider (ProductHost& host)
{
    return [&host]
    { return host.getLevelViewDb(); };
}

std::function<bool()> makeHoverTest (juce::Component& component)
{
    return [&component]
    {
        // The true argument counts the pointer over any child as over the component.
        if (component.isMouseOver (true))
            return true;

        if (! component.isShowing())
            return false;

        // The main pointer also counts when it lies within hoverMargin pixels outside the
        // component's screen bounds.
        const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        return component.getScreenBounds().expanded (hoverMargin).contains (pointer);
    };
}

std::function<void (int)> makeBandSelection (FrequencyDisplay& display)
{
    return [&display] (int band)
    {
        display.setSelectedBand (band);

        // The display's selection changes first, then the owner's callback runs, if one is set.
        if (display.onBandSelected)
            display.onBandSelected (band);
    };
}

void PanelViews::apply()
{
    // Entries that are null are skipped. The first group shows only in the first view and the
    // second group only in the second.
    for (auto* child : firstGroup)
        if (child != nullptr)
            child->setVisible (! secondView);

    for (auto* child : secondGroup)
        if (child != nullptr)
            child->setVisible (secondView);

    // A toggle state that does not change repaints nothing.
    if (switchWidget != nullptr)
        switchWidget->setToggleState (secondView, juce::dontSendNotification);

    if (panel != nullptr)
        panel->repaint();
}

std::function<void()> makePanelViewSwitch (PanelViews& views)
{
    return [&views]
    {
        views.secondView = ! views.secondView;
        views.apply();
    };
}

std::function<void (int)> makeSectionSwitch (std::array<SectionToggle, 3> sections)
{
    return [sections] (int section)
    {
        if (section < 0 || section >= static_cast<int> (sections.size()))
            return;

        const auto& toggle = sections[static_cast<size_t> (section)];

        if (toggle.parameter == nullptr)
            return;

        auto& parameter = *toggle.parameter;
        parameter.beginChangeGesture();
        // The parameter flips around a normalised 0.5 as one complete gesture. A section index out
        // of range, or a section with no parameter, does nothing.
        parameter.setValueNotifyingHost (parameter.getValue() >= 0.5f ? 0.0f : 1.0f);
        parameter.endChangeGesture();

        if (toggle.widget != nullptr)
            toggle.widget->repaint();
    };
}

std::function<void (float)> makeRepaintOnChange (juce::Component& widget)
{
    // The new value is ignored, because the widget reads its state when it paints.
    return [&widget] (float)
    { widget.repaint(); };
}
} // namespace mw::ui
