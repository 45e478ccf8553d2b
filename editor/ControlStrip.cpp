/*
 * Places the crossover strip and the meters at fixed pixel positions and keeps the latency figure,
 * repainting only when that figure first arrives or changes.
 */
#include "ControlStrip.h"

namespace qm::ui
{
ControlStrip::ControlStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameterTree) :
    crossoverStrip (host, parameterTree),
    parameters (parameterTree)
{
    setTitle ("Controls");
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);

    for (auto* child : std::initializer_list<juce::Component*> { &crossoverStrip, &correlationMeter, &stereoScope, &inputMeter, &outputMeter })
        addAndMakeVisible (child);

    // The meter does not repaint itself when this flag changes, so the owner does it here.
    correlationMeter.compact = true;
    correlationMeter.repaint();
}

ControlStrip::~ControlStrip() = default;

void ControlStrip::setLatencyMs (float ms)
{
    // latencyKnown makes the first call always store and repaint, even when it matches the 48 ms
    // default.
    if (latencyKnown && juce::approximatelyEqual (ms, latencyMs))
        return;

    latencyKnown = true;
    latencyMs = ms;
    repaint();
}

void ControlStrip::resized()
{
    const auto h = getHeight();

    crossoverStrip.setBounds (14, 28, 380, 58);
    correlationMeter.setBounds (630, 8, 104, 13);
    // Only the scope and the meters follow the strip's height; every other size is fixed.
    stereoScope.setBounds (630, 25, 104, h - 33);
    inputMeter.setBounds (739, 8, 14, h - 16);
    outputMeter.setBounds (755, 8, 14, h - 16);
}
} // namespace qm::ui
