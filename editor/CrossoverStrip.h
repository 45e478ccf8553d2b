#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ProductHost;

namespace qm::ui
{
/** The crossover editor of the control strip: the band regions over the input spectrum, with the
    split lines and mono-below lines. It holds no controls yet: it is laid out at its place in the
    strip and draws nothing. */
class CrossoverStrip : public juce::Component
{
public:
    CrossoverStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameters);
    ~CrossoverStrip() override;

    /** Called on every editor tick by the refresh cycle. There is nothing live to follow yet. */
    void update();

private:
    [[maybe_unused]] ProductHost& host;
    [[maybe_unused]] juce::AudioProcessorValueTreeState& parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverStrip)
};
} // namespace qm::ui
