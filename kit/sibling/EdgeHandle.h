#pragma once

#include "ParameterHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
class FrequencyDisplay;

/** A band edge's frequency box on the display: drags the edge along the logarithmic axis, steps it
    by 3 % (0.5 % with Shift) on the arrow keys, at least one of the parameter's intervals, and
    resets it on a double-click. Every change goes through the handle's constraint (the owner
    installs the crossover limit). */
class EdgeHandle : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    static constexpr int handleWidth = 62;
    static constexpr int handleHeight = 20;

    EdgeHandle (juce::RangedAudioParameter& frequency, juce::String title, const FrequencyDisplay& display);
    ~EdgeHandle() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void paint (juce::Graphics& g) override;

private:
    /** The pointer's x on the display. */
    float pointerX (const juce::MouseEvent& e) const;

    const FrequencyDisplay* display;
    float grabOffset = 0.0f;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EdgeHandle)
};
} // namespace mw::ui
