#pragma once

#include "ParameterHandle.h"

namespace mw::ui
{
/** A two-state parameter shown as a lamp beside a text; a click, Space or Return flips it as one
    gesture. While `held` the lamp stays dark (with a ring when the parameter is on): the feature is
    held off elsewhere. Message thread only.
*/
class LedToggle : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    LedToggle (juce::RangedAudioParameter& parameter, juce::String text, juce::Colour colour, juce::String title);
    ~LedToggle() override;

    /** Sets the parameter to off when it is on (normalised 0.5 or more), else on; one gesture. */
    void toggle();
    /** Whether the lamp is lit: the parameter is on and not held. */
    bool isLit() const;

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    juce::String text;
    juce::Colour colour;
    bool held = false;

private:
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LedToggle)
};
} // namespace mw::ui
