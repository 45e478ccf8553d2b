#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** A chain link of 12 by 6 units centred on (centreX, centreY), stroked in the current colour:
    two bows joined by a bar. The path alone, for painters that stroke it themselves.
*/
juce::Path makeLinkGlyphPath (float centreX, float centreY, float scale);

/** The link glyph stroked in the current colour, its line thickening with the scale. */
void drawLinkGlyph (juce::Graphics& g, float centreX, float centreY, float scale);

/** A switch bound to an on/off parameter: a click flips it and sets the parameter to 1 or 0 as
    one complete change gesture; a value of 0.5 or more shows as on.

    Styles: 0 a round toggle filled with `colour` while on; 1 a button with `text` and, while on,
    `secondText`; 2 a pill with a lamp (green while on, red while on and `alert`); 3 as 1 with the
    link glyph before the text; 4 the link glyph alone; 5 a box showing `onText` while on, else
    `text`. A disabled toggle draws its text at half alpha. Takes no keyboard focus.

    The button itself is the tooltip client (juce::Button is one already). Message thread only.
*/
class ParamToggle : public juce::Button
{
public:
    enum Style
    {
        roundToggle = 0,
        buttonWithTexts = 1,
        pillWithLamp = 2,
        buttonWithGlyph = 3,
        linkGlyph = 4,
        boxWithText = 5
    };

    ParamToggle (juce::RangedAudioParameter& parameter, juce::String text, juce::String title, int style, juce::Colour colour);
    ~ParamToggle() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::String text;
    /** Styles 1 and 3: a second text shown while on. */
    juce::String secondText;
    /** Style 5: the text shown while on. */
    juce::String onText;
    int style;
    juce::Colour colour;
    /** Style 2: the lamp shows red instead of green while on. */
    bool alert = false;
    /** Style 5: the text in a dimmer grey. */
    bool dimmed = false;

private:
    void paintTextContent (juce::Graphics& g, juce::Colour contentColour, float boxWidth, float boxHeight);

    juce::ButtonParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamToggle)
};
} // namespace mw::ui
