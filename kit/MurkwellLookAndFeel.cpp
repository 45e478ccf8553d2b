/*
 * Implements the kit's look-and-feel on top of LookAndFeel_V4. The constructor points the
 * framework's colour IDs at the palette, and getTypefaceForFont swaps in the kit's loaded faces by
 * family and style. The draw overrides paint text buttons, popup menus, linear sliders and
 * tooltips in the palette's colours and the kit's fonts. getTooltipBounds and drawTooltip both lay
 * the text out through layoutTooltipText, so the box that is sized and the text that is drawn
 * agree; no method keeps anything between calls.
 */
#include "MurkwellLookAndFeel.h"

#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    // Half a pixel in from the edges, so that a 1 px outline covers whole pixels.
    juce::Rectangle<float> insetByHalfPixel (int width, int height)
    {
        // jmax holds the size at zero for a 0 by 0 component instead of going negative; a 20 px
        // wide button gives a rectangle 19 px wide, from 0.5 to 19.5.
        return { 0.5f, 0.5f, juce::jmax (0.0f, static_cast<float> (width) - 1.0f), juce::jmax (0.0f, static_cast<float> (height) - 1.0f) };
    }

    // Only these four styles get the zero-anchored fill in drawLinearSlider; the two- and
    // three-value styles fill from the track's left end.
    bool isLinear (juce::Slider::SliderStyle style)
    {
        return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearVertical
               || style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
    }
} // namespace

MurkwellLookAndFeel::MurkwellLookAndFeel()
{
    // The framework's own components look up these IDs, so labels, buttons, menus, text editors
    // and carets take the palette's colours from here.
    setColour (juce::ResizableWindow::backgroundColourId, Palette::windowBackground);
    setColour (juce::Label::textColourId, Palette::labelText);
    setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
    setColour (juce::TextButton::buttonOnColourId, Palette::buttonOn);
    setColour (juce::TextButton::textColourOffId, Palette::labelText);
    setColour (juce::TextButton::textColourOnId, Palette::windowBackground);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::PopupMenu::backgroundColourId, Palette::buttonFill);
    setColour (juce::PopupMenu::textColourId, Palette::labelText);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::outline);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::brightText);
    setColour (juce::Slider::textBoxTextColourId, Palette::brightText);
    setColour (juce::TextEditor::backgroundColourId, Palette::editorFill);
    setColour (juce::TextEditor::textColourId, Palette::brightText);
    setColour (juce::TextEditor::outlineColourId, Palette::outline);
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::focus);
    setColour (juce::CaretComponent::caretColourId, Palette::brightText);
}

juce::Typeface::Ptr MurkwellLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto* typefaces = Typefaces::getInstance();

    if (typefaces != nullptr)
    {
        const auto& family = font.getTypefaceName();
        const auto& style = font.getTypefaceStyle();
        juce::Typeface::Ptr kitTypeface;

        // Mono takes Regular only for that exact style name and Medium for any other; sans falls
        // back to Regular for styles other than SemiBold and Medium; the framework's default sans
        // name maps bold to SemiBold, so components asking for the default font get the kit's sans
        // faces.
        if (family == monoFamilyName)
            kitTypeface = style == "Regular" ? typefaces->monoRegular : typefaces->monoMedium;
        else if (family == sansFamilyName)
            kitTypeface = style == "SemiBold" ? typefaces->sansSemiBold
                          : style == "Medium" ? typefaces->sansMedium
                                              : typefaces->sansRegular;
        else if (family == juce::Font::getDefaultSansSerifFontName())
            kitTypeface = font.isBold() ? typefaces->sansSemiBold : typefaces->sansRegular;

        // A kit face that failed to load leaves the font to the framework's own rule.
        if (kitTypeface != nullptr)
            return kitTypeface;
    }

    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
void MurkwellLookAndFeel::drawButtonBackground (juce::Graphics& g,
                                                juce::Button& button,
                                                const juce::Colour&,
                                                bool shouldDrawButtonAsHighlighted,
                                                bool shouldDrawButtonAsDown)
{
    // Corners round by 0.3 of the height, but never more than 6 px, so tall buttons stay boxes.
    constexpr float cornerPerHeight = 0.3f;
    constexpr float maximumCorner = 6.0f;
    constexpr float downBrightening = 0.25f;
    constexpr float hoverBrightening = 0.12f;
    constexpr float focusRingThickness = 1.5f;

    const auto bounds = insetByHalfPixel (button.getWidth(), button.getHeight());
    // The corner uses the height less the 1 px inset: a 20 px button gets 19 × 0.3 = 5.7 px, while
    // a 30 px button's 8.7 px is capped to 6.
    const auto corner = juce::jmin (juce::jmax (0.0f, static_cast<float> (button.getHeight()) - 1.0f) * cornerPerHeight, maximumCorner);
    const auto isOn = button.getToggleState();

    // The colour the framework passes in is not used; the fill comes from the button's own colour
    // IDs, so an override set on a single button still applies.
    auto colour = button.findColour (isOn ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);

    // A button toggled on keeps its fill under press and hover; otherwise a press brightens by
    // 0.25 and takes precedence over hover's 0.12.
    if (! isOn)
    {
        if (shouldDrawButtonAsDown)
            colour = colour.brighter (downBrightening);
        else if (shouldDrawButtonAsHighlighted)
            colour = colour.brighter (hoverBrightening);
    }

    g.setColour (colour);
    g.fillRoundedRectangle (bounds, corner);

    // A toggled-on button never gets the outline, whatever its "outline" property says.
    if (! isOn && static_cast<bool> (button.getProperties().getWithDefault ("outline", true)))
    {
        g.setColour (Palette::outline);
        g.drawRoundedRectangle (bounds, corner, 1.0f);
    }

    // Only the button's own focus counts, not a child's; the 1.5 px ring is drawn last, over any
    // outline.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (Palette::focus);
        g.drawRoundedRectangle (bounds, corner, focusRingThickness);
    }
}

juce::Font MurkwellLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // Text fills 0.55 of the button's height up to 13 px; the mono face runs 1 px smaller, as its
    // wider letters look larger at the same height.
    constexpr float textPerHeight = 0.55f;
    constexpr float maximumTextHeight = 13.0f;
    constexpr float monoReduction = 1.0f;

    // A 20 px button gets 11 px text (10 px in mono); from a height of about 24 px the 13 px cap
    // holds, 12 px in mono.
    const auto size = juce::jmin (static_cast<float> (buttonHeight) * textPerHeight, maximumTextHeight);

    if (static_cast<bool> (button.getProperties().getWithDefault ("mono", false)))
        return makeMonoFont (size - monoReduction, false);

    return makeSansFont (size, sansMediumWeight);
}

void MurkwellLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    constexpr int sideInset = 2;

    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    // A fully opaque colour, alpha 255, becomes 128 after rounding 127.5; jmin keeps the value
    // inside the byte range before the cast.
    if (! button.isEnabled())
    {
        constexpr float disabledAlphaFactor = 0.5f;
        colour = colour.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (colour.getAlpha() * disabledAlphaFactor))));
    }

    // Taking the font from getTextButtonFont makes the "mono" property apply here too;
    // drawFittedText squeezes the text onto one line within a 2 px inset on each side.
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(),
                      juce::Rectangle<int> (sideInset, 0, button.getWidth() - 2 * sideInset, button.getHeight()),
                      juce::Justification::centred,
                      1);
}

//==============================================================================
void MurkwellLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::buttonFill);
    g.setColour (Palette::popupOutline);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font MurkwellLookAndFeel::getPopupMenuFont()
{
    constexpr float popupTextHeight = 15.0f;
    return makeSansFont (popupTextHeight, sansRegularWeight);
}

//==============================================================================
void MurkwellLookAndFeel::drawLinearSlider (juce::Graphics& g,
                                            int x,
                                            int y,
                                            int width,
                                            int height,
                                            float sliderPos,
                                            float,
                                            float,
                                            juce::Slider::SliderStyle style,
                                            juce::Slider& slider)
{
    constexpr float trackHeight = 4.0f;
    constexpr float trackCorner = 2.0f;
    constexpr juce::uint8 enabledAlpha = 255;
    constexpr juce::uint8 disabledAlpha = 102; // 0.4 of full
    constexpr float thumbDiameter = 14.0f;
    constexpr float thumbRingDiameter = 12.0f;
    constexpr float thumbRingThickness = 2.0f;
    constexpr float focusCorner = 4.0f;
    constexpr float focusRingThickness = 1.5f;

    const auto left = static_cast<float> (x);
    const auto centreY = static_cast<float> (y) + static_cast<float> (height) / 2.0f;
    const auto trackTop = centreY - trackHeight / 2.0f;

    g.setColour (Palette::outline);
    g.fillRoundedRectangle (left, trackTop, static_cast<float> (width), trackHeight, trackCorner);

    // The slider's thumb colour ID supplies the accent, so each slider can tint its fill and ring;
    // a disabled slider draws both at alpha 102.
    const auto accent = slider.findColour (juce::Slider::thumbColourId)
                            .withAlpha (slider.isEnabled() ? enabledAlpha : disabledAlpha);

    // A range across zero fills from zero, so a bipolar value shows its sign.
    auto fillStart = left;

    // For a range of −12 to 12 and a value of 6, the fill starts at the pixel of 0 and runs right
    // to sliderPos; at −6 it runs left, since the rectangle starts at the smaller of the two and
    // spans their distance. A range that only reaches zero, such as 0 to 10, fills from the left
    // end.
    if (isLinear (style) && slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
        fillStart = static_cast<float> (slider.getPositionOfValue (0.0));

    g.setColour (accent);
    g.fillRoundedRectangle (juce::jmin (fillStart, sliderPos), trackTop, std::abs (sliderPos - fillStart), trackHeight, trackCorner);

    const juce::Point<float> thumbCentre { sliderPos, centreY };
    g.setColour (Palette::editorFill);
    // The 14 px disc in the editor fill covers the track under the thumb before the 12 px accent
    // ring goes on top.
    g.fillEllipse (juce::Rectangle<float> (thumbDiameter, thumbDiameter).withCentre (thumbCentre));
    g.setColour (accent);
    g.drawEllipse (juce::Rectangle<float> (thumbRingDiameter, thumbRingDiameter).withCentre (thumbCentre), thumbRingThickness);

    // Passing true also counts focus held by a child, such as the slider's text box; the ring is
    // drawn half a pixel inside the given area.
    if (slider.hasKeyboardFocus (true))
    {
        g.setColour (Palette::focus);
        g.drawRoundedRectangle (left + 0.5f, static_cast<float> (y) + 0.5f, static_cast<float> (width) - 1.0f, static_cast<float> (height) - 1.0f, focusCorner, focusRingThickness);
    }
}

//==============================================================================
juce::TextLayout layoutTooltipText (const juce::String& text)
{
    constexpr float tooltipTextHeight = 13.0f;
    constexpr float maximumTooltipWidth = 300.0f;

    // Both tooltip methods call this, so the box that getTooltipBounds sizes and the text that
    // drawTooltip draws wrap the same way.
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setLineSpacing (0.0f);
    attributed.append (text, makeSansFont (tooltipTextHeight, sansRegularWeight), Palette::brightText);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, maximumTooltipWidth);
    return layout;
}

juce::Rectangle<int> MurkwellLookAndFeel::getTooltipBounds (const juce::String& tipText,
                                                            juce::Point<int> screenPosition,
                                                            juce::Rectangle<int> parentArea)
{
    // The box pads the text by 9 px left and right and 6 px top and bottom. It opens 18 px right of
    // and below the mouse, or, past the middle of the parent area, 12 px left of the mouse and
    // 8 px above it, so the pointer never covers it.
    constexpr int horizontalPadding = 18;
    constexpr int verticalPadding = 12;
    constexpr int offsetAfterMouse = 18;
    constexpr int gapLeftOfMouse = 12;
    constexpr int gapAboveMouse = 20;

    const auto layout = layoutTooltipText (tipText);
    const auto textWidth = static_cast<int> (std::ceil (layout.getWidth()));
    const auto textHeight = static_cast<int> (std::ceil (layout.getHeight()));
    // A text layout of 120 by 30 px gives a box of 138 by 42.
    const auto boxWidth = textWidth + horizontalPadding;
    const auto boxHeight = textHeight + verticalPadding;

    // With the mouse at (100, 100) in an 800 by 600 area at the origin, both tests fail and the
    // box opens at (118, 118). At (600, 500) it opens left of the mouse, at 600 − box width − 12,
    // and above it, at 500 − 30 − 20 = 450 for a 30 px text height.
    const auto x = screenPosition.x > parentArea.getX() + parentArea.getWidth() / 2
                       ? screenPosition.x - boxWidth - gapLeftOfMouse
                       : screenPosition.x + offsetAfterMouse;
    const auto y = screenPosition.y > parentArea.getY() + parentArea.getHeight() / 2
                       ? screenPosition.y - textHeight - gapAboveMouse
                       : screenPosition.y + offsetAfterMouse;

    // constrainedWithin moves the box back inside the parent area, and shrinks it only when it is
    // larger than that area.
    return juce::Rectangle<int> (x, y, boxWidth, boxHeight).constrainedWithin (parentArea);
}

void MurkwellLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    constexpr float corner = 5.0f;
    constexpr float outlineBrightening = 0.3f;
    constexpr int textLeft = 9;
    constexpr int textTop = 6;

    // Filling the whole component first paints the corners outside the rounded box in the window
    // background.
    g.fillAll (Palette::windowBackground);

    const auto box = insetByHalfPixel (width, height);
    g.setColour (Palette::buttonFill);
    g.fillRoundedRectangle (box, corner);
    g.setColour (Palette::popupOutline.brighter (outlineBrightening));
    g.drawRoundedRectangle (box, corner, 1.0f);

    // The text area is inset 9 and 6 px on each side, the same 18 and 12 px that getTooltipBounds
    // added, so the layout gets back the width it was measured at.
    layoutTooltipText (text).draw (g,
                                   juce::Rectangle<int> (textLeft,
                                                         textTop,
                                                         juce::jmax (0, width - 2 * textLeft),
                                                         juce::jmax (0, height - 2 * textTop))
                                       .toFloat());
}
} // namespace mw::ui
