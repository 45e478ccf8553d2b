#pragma once

#include "ParameterHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mw::ui
{
class FrequencyDisplay;

/** A band's level bar, drawn over the band's plateau while hovered or focused: a vertical drag moves
    the level along the display's level scale (Shift: four times finer), the up and down keys by
    1.25 % of the scale (0.25 % with Shift), a double-click resets it. */
class LevelBar : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    static constexpr int barHeight = 12;
    /** The bar never gets narrower than this, however narrow its band. */
    static constexpr int minimumWidth = 8;

    LevelBar (juce::RangedAudioParameter& level, int band, const FrequencyDisplay& display, juce::String title);
    ~LevelBar() override;

    /** The top of the level view in dB; `fallbackLevelViewDb` when empty. */
    std::function<int()> levelView;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    int currentLevelView() const;
    /** The pointer's y on the display. */
    float pointerY (const juce::MouseEvent& e) const;
    float currentPosition() const;

    int band;
    const FrequencyDisplay* display;
    /** Where the drag began, in display coordinates. */
    float dragStartY = 0.0f;
    float dragStartPosition = 0.0f;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelBar)
};
} // namespace mw::ui
