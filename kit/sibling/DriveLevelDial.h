#pragma once

#include "ParameterHandle.h"

#include <functional>

namespace mw::ui
{
/** A dial of two parameters: its rim sets a band's drive (the handle's own parameter), its centre
    cap the band's level, drawn on the kit's level curve with 0 dB at 12 o'clock.

    Every pointer action inside the cap (closer to the centre than a third of the dial's size) acts
    on the level, outside it on the drive. A drag is one gesture on its parameter from mouse-down to
    mouse-up; a wheel step, an arrow key or a double-click reset is one gesture of its own, or joins
    the drag's gesture when it lands on the parameter being dragged, so no gesture is ever begun
    twice. A dial destroyed mid-drag ends the drag's gesture. Message thread only.
*/
class DriveLevelDial : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    DriveLevelDial (juce::RangedAudioParameter& drive, juce::RangedAudioParameter& level, int bandIndex, juce::String title);
    ~DriveLevelDial() override;

    /** The level parameter's plain value in dB. */
    float getLevelDb() const;
    /** The level's position on the dial: 0 at the bottom of the track, 1 at the range top, beyond
        1 for levels above it. */
    float getLevelPosition() const;
    /** Sets the level from a dial position, snapped to the parameter's range; forms no gesture of
        its own (callers bracket it). */
    void setLevelPosition (float position);
    bool isLevelAboveRange() const;
    bool hitsLevelCap (juce::Point<float> point) const;

    /** The top of the level view in dB (3, 6, 12 or 24); `fallbackLevelViewDb` when the provider is
        empty. */
    int getLevelTopDb() const;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The top of the level view range in dB; may be empty. */
    std::function<int()> levelRangeProvider;
    juce::RangedAudioParameter* levelParameter;
    /** Band 0 to 3: picks the band colour. */
    int bandIndex;

private:
    juce::RangedAudioParameter* activeParameter = nullptr;
    bool activeIsLevel = false;
    float dragStartY = 0.0f;
    float dragStartValue = 0.0f;

    juce::RangedAudioParameter& targetAt (juce::Point<float> point) const;
    void beginTargetGesture (juce::RangedAudioParameter& target);
    void endTargetGesture (juce::RangedAudioParameter& target);
    /** One step on the target as a gesture of its own, or inside the drag's when it holds that
        target: the level position floored at 0, the drive's normalised value clamped to 0..1. */
    void stepTarget (juce::RangedAudioParameter& target, float step);
    juce::Colour bandColour() const;

    juce::ParameterAttachment driveAttachment, levelAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveLevelDial)
};
} // namespace mw::ui
