#pragma once

#include "Knob.h"
#include "LevelDial.h"
#include "ParamToggle.h"
#include "StereoRadar.h"
#include "ValueField.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::ui
{
/** A frequency as the band cards write their edges: below 1 kHz whole hertz without a unit
    ("200"), above it kilohertz with one decimal when that shows ("1.3k") and whole kilohertz
    otherwise or from 10 kHz ("5k", "12k"). */
juce::String formatFrequencyCompact (float hz);
/** The compact text with its unit: "200 Hz", "1.3 kHz", "5 kHz". */
juce::String formatFrequencyWithUnit (float hz);

/** The card of one band (index 0 to 3, shown as bands 1 to 4): solo, mute and bypass switches, a
    stereo radar for width and spread, width and spread knobs, the level dial, three value fields,
    and a header with the band's title and crossover range.

    The refresh cycle calls `setActive` on every editor tick: it dims the card while the band is
    not heard, dims the stereo controls while the band is bypassed, and follows the crossover
    range; it compares before it writes, so an idle card sets nothing and repaints nothing.
    Message thread only.
*/
class QuillBandCard : public juce::Component
{
public:
    QuillBandCard (juce::AudioProcessorValueTreeState& parameters, int bandIndex);
    ~QuillBandCard() override;

    /** Whether the band is heard (not muted, or soloed while any band is soloed). */
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }

    /** The band's crossover range from the current crossover frequencies: "< 200 Hz",
        "200 – 1k", "1k – 5k", "> 5 kHz" at the defaults. */
    juce::String makeRangeText() const;
    const juce::String& getRangeText() const noexcept { return rangeText; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const int bandIndex;

public:
    mw::ui::ParamToggle soloToggle;
    mw::ui::ParamToggle muteToggle;
    mw::ui::ParamToggle bypassToggle;
    mw::ui::StereoRadar radar;
    mw::ui::Knob widthKnob;
    mw::ui::Knob spreadKnob;
    LevelDial levelDial;
    mw::ui::ValueField widthField;
    mw::ui::ValueField spreadField;
    mw::ui::ValueField levelField;

private:
    juce::AudioProcessorValueTreeState& parameters;
    bool active = true;
    bool bypassed = false;
    juce::String rangeText;

    /** Plain values read on every tick, looked up once. */
    std::atomic<float>& bypassValue;
    std::atomic<float>* lowerEdge;
    std::atomic<float>* upperEdge;
    /** The edges the range text was last made from. */
    float shownLowerEdge = 0.0f, shownUpperEdge = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillBandCard)
};
} // namespace qm::ui
