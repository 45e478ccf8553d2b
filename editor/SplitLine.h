#pragma once

#include "ParameterHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qm::ui
{
/** The vertical line of one crossover frequency in the crossover strip, dragged left or right or
    stepped with the arrow keys (x1.03, x1.005 with Shift, at least 1 Hz per press); a double-click
    resets it. Every value goes through the handle's constraint, which the strip sets to keep the
    crossovers apart.

    The component is a 9-pixel column that the strip moves once per editor tick; in between, the
    line is drawn at the parameter's true position on the axis, so it follows a fast drag at once.
*/
class SplitLine : public mw::ui::ParameterHandle, public juce::SettableTooltipClient
{
public:
    SplitLine (juce::RangedAudioParameter& parameter, juce::String title);
    ~SplitLine() override;

    /** The width of the frequency axis in pixels; empty means the strip's usual 380. */
    std::function<float()> widthProvider;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    float getAxisWidth() const;

    /** x of an event in the parent's (the strip's) coordinates. */
    float getAxisPosition (const juce::MouseEvent& e) const;

    float grabOffset = 0.0f;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitLine)
};
} // namespace qm::ui
