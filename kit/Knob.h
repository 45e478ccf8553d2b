#pragma once

#include "ParameterHandle.h"

namespace mw::ui
{
/** The kit's rotary control: a 270-degree value arc around a grey cap with a pointer, bound to one
    parameter.

    A vertical drag sweeps the whole range over 200 pixels (800 with Shift) as one gesture; arrow
    keys, the wheel and a double-click reset each make one gesture of their own. The value shown is
    read from the parameter at paint time; the attachment only asks for a repaint when the value
    changes elsewhere. A read-only knob shows its value dimmed and takes no input.
*/
class Knob : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    Knob (juce::RangedAudioParameter& parameter, juce::String title, juce::Colour colour, bool bipolar);
    ~Knob() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Colour of the value arc, the ring tint and the glows. */
    juce::Colour colour;
    /** Alpha of a tint of the whole track in `colour`; 0 draws none. */
    float ringAlpha = 0.0f;
    /** The value arc starts at the top instead of at the start of the track. */
    bool bipolar;
    /** Shows the value but takes no input. */
    bool readOnly = false;

    /** The stroke thickness of the track and the value arc for a knob of this size. */
    static float strokeThicknessFor (float size) noexcept;

private:
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
} // namespace mw::ui
