#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** The kit's look-and-feel: the framework's dark V4 scheme with the palette's colours, the kit
    typefaces behind the font family names, and the kit's text buttons, popup menus, linear sliders
    and tooltips. The kit's own controls paint themselves; this serves the framework components a
    product uses as they are.

    Text buttons read two properties from their property set: "mono" (default false) sets the
    text in the mono face, and "outline" (default true) outlines a button that is not toggled on.

    Holds no state of its own; the typefaces come from the shared `Typefaces` instance.
*/
class MurkwellLookAndFeel : public juce::LookAndFeel_V4
{
public:
    MurkwellLookAndFeel();

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    void drawButtonBackground (juce::Graphics& g,
                               juce::Button& button,
                               const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g,
                         juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;

    void drawLinearSlider (juce::Graphics& g,
                           int x,
                           int y,
                           int width,
                           int height,
                           float sliderPos,
                           float minSliderPos,
                           float maxSliderPos,
                           juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText,
                                           juce::Point<int> screenPosition,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MurkwellLookAndFeel)
};

/** The layout of a tooltip's text: sans Regular 13 in `brightText`, wrapped by word into lines of
    balanced length no wider than 300 px.
*/
juce::TextLayout layoutTooltipText (const juce::String& text);
} // namespace mw::ui
