#pragma once

#include "ParameterHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mw::ui
{
class FrequencyDisplay;

/** A band's round drive handle. A vertical drag sets the drive at 40 dB per plot height, or with
    Alt the band's level on the display's level scale (Shift: four times finer); keys and the wheel
    step the drive by 0.5 dB. A drag is one gesture on the parameter it moves, and a key or wheel
    step during that drag joins it instead of opening a second one. */
class DriveDot : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    static constexpr int dotSize = 24;

    DriveDot (juce::RangedAudioParameter& drive,
              juce::RangedAudioParameter& level,
              int band,
              const FrequencyDisplay& display,
              juce::String title);
    ~DriveDot() override;

    /** The top of the level view in dB; `fallbackLevelViewDb` when empty. */
    std::function<int()> levelView;
    /** Called with the band on every press, before the drag begins (the owner selects the band). */
    std::function<void (int)> onPress;

    int getBand() const noexcept { return band; }
    bool isSelected() const noexcept { return selected; }
    /** Returns whether the flag changed (and the dot repainted). */
    bool setSelected (bool shouldBeSelected);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    int currentLevelView() const;
    /** The pointer's y on the display. */
    float pointerY (const juce::MouseEvent& e) const;
    void endDrag();

    int band;
    juce::RangedAudioParameter& levelParameter;
    const FrequencyDisplay* display;
    bool selected = false;
    bool draggingLevel = false;
    bool levelGestureOpen = false;
    /** Where the drag began, in display coordinates. */
    float dragStartY = 0.0f;
    float dragStartValue = 0.0f;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveDot)
};
} // namespace mw::ui
