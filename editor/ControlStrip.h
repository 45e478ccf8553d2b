#pragma once

#include "CorrelationMeter.h"
#include "CrossoverStrip.h"
#include "StereoScope.h"
#include "StripMeter.h"

class ProductHost;

namespace qm::ui
{
/** The band of controls above the band cards: crossover, stereo, meter and master sections.
    It holds the crossover strip and the meter section (correlation meter, stereo scope and the
    IN and OUT meters) at their places; the refresh cycle reaches these children directly. */
class ControlStrip : public juce::Component
{
public:
    ControlStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameters);
    ~ControlStrip() override;

    /** The latency of the linear-phase crossover at the current sample rate, whether or not that
        mode is active. */
    void setLatencyMs (float ms);
    float getLatencyMs() const noexcept { return latencyMs; }

    void resized() override;

    CrossoverStrip crossoverStrip;
    CorrelationMeter correlationMeter;
    StereoScope stereoScope;
    StripMeter inputMeter { "IN", "Input" };
    StripMeter outputMeter { "OUT", "Output" };

private:
    [[maybe_unused]] juce::AudioProcessorValueTreeState& parameters;
    /** 48 ms is the linear-phase latency at 48 kHz, shown until the first refresh. */
    float latencyMs = 48.0f;
    bool latencyKnown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlStrip)
};
} // namespace qm::ui
