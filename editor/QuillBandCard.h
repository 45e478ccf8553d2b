#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::ui
{
/** The card of one band (index 0 to 3): its width, spread, level and switches. It holds no
    controls yet: it is laid out at its place under the control strip and draws nothing. */
class QuillBandCard : public juce::Component
{
public:
    QuillBandCard (juce::AudioProcessorValueTreeState& parameters, int bandIndex);
    ~QuillBandCard() override;

    /** Whether the band is heard (not muted, or soloed while any band is soloed). Repaints only on
        a change. */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    int getBandIndex() const noexcept { return bandIndex; }

    /** The band level dial; the refresh cycle repaints it when the level view range changes. */
    juce::Component levelDial;

private:
    [[maybe_unused]] juce::AudioProcessorValueTreeState& parameters;
    const int bandIndex;
    bool active = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillBandCard)
};
} // namespace qm::ui
