#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace mw::ui
{
/** Keeps the overall level steady while the user changes the input gain: while the "IO Link"
    switch is on, every input change made inside a change gesture moves the output gain by the same
    number of decibels the other way, clamped to the output's range.

    The output's gesture opens with the outermost input gesture and closes with it, so the edit
    history records the input and the output change as one undo step, also when input gestures
    overlap (a typed value committed while a drag of the same parameter is held). The switch is read
    when that outermost gesture starts. Input changes without a gesture (host automation, presets,
    undo) leave the output alone, and so does anything not on the message thread.

    Listens to the input only. Destroying the link ends an output gesture it holds open. The
    parameters must outlive the link.
*/
class InputOutputLink : public juce::AudioProcessorParameter::Listener
{
public:
    /** The IDs under which the maker's products keep their gain stages and the link switch: a
        product that owns a link gives its parameters these IDs. */
    static constexpr const char* inputGainId = "Master Gain (Pre)";
    static constexpr const char* outputGainId = "MasterGain (Post)";
    static constexpr const char* linkId = "IO Link";

    /** Looks up the three parameters by the IDs above; all three must exist. */
    explicit InputOutputLink (juce::AudioProcessorValueTreeState& parameters);
    ~InputOutputLink() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

private:
    juce::RangedAudioParameter* input = nullptr;
    juce::RangedAudioParameter* output = nullptr;
    juce::RangedAudioParameter* link = nullptr;
    /** Input gestures in progress; they may overlap. */
    int inputGestureDepth = 0;
    bool outputGestureOpen = false;
    bool updating = false;
    float lastInputDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputOutputLink)
};
} // namespace mw::ui
