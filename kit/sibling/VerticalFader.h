#pragma once

#include "ParameterHandle.h"

namespace mw::ui
{
/** A slim vertical fader: a rounded slot in which a bar rises from the bottom with the parameter's
    normalised value.

    A vertical drag sweeps the range over 160 px (640 with Shift) as one gesture; up and down keys
    and a double-click reset make one gesture each. Left, right and command shortcuts are passed on.
    Message thread only.
*/
class VerticalFader : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    VerticalFader (juce::RangedAudioParameter& parameter, juce::Colour colour, juce::String title);
    ~VerticalFader() override;

    /** Sets the parameter's default as one gesture. */

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The bar colour. */
    juce::Colour colour;

private:
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalFader)
};
} // namespace mw::ui
