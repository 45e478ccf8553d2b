#pragma once

#include "ParameterHandle.h"

namespace mw::ui
{
/** A slim horizontal slider with a caption above its bar.

    A drag moves the value by 1/160 of the range per pixel (1/640 with Shift), rightward and upward
    movements adding, so a diagonal drag adds both; the drag is one gesture. Arrow keys and the
    wheel nudge, a double-click resets; each is one gesture. Message thread only.
*/
class AmountBar : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    AmountBar (juce::RangedAudioParameter& parameter, juce::String caption, juce::Colour colour, juce::String title);
    ~AmountBar() override;

    /** The bar's colour: `colour`, or its muted shade while muted. */
    juce::Colour getBarColour() const;
    /** The thickness of the bar: heavier when emphasised. */
    float getBarThickness() const noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    juce::String caption;
    juce::Colour colour;
    /** A brighter caption and a thicker bar. */
    bool emphasised = false;
    /** The bar in a muted shade with a weaker glow. */
    bool muted = false;

private:
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmountBar)
};
} // namespace mw::ui
