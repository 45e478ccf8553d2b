/*
 * Paints the header's three custom buttons, each drawing its own content over the look and feel's
 * usual background. IconButton builds its arrow or triangle from the button's size alone.
 * PresetNameButton splits its width between a fitted name and a right-aligned counter, and its two
 * area getters compute the same boxes that painting uses. LockMenuButton calls getLockCount on
 * each paint and lays out glyph, count and chevron from left to right in the width that is left.
 */
#include "PresetBarButtons.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "Typefaces.h"

namespace
{
// Draws the look and feel's ordinary button background in the button's buttonColourId colour, so
// these buttons keep the hover and pressed shading of plain text buttons under their own content.
void drawStandardBackground (juce::Button& button, juce::Graphics& g, bool highlighted, bool down)
{
    button.getLookAndFeel().drawButtonBackground (g, button, button.findColour (juce::TextButton::buttonColourId), highlighted, down);
}
} // namespace

//==============================================================================
IconButton::IconButton (int kindToDraw) :
    kind (kindToDraw)
{
    // Only the four Kind values have a drawing; in a release build any other kind reaches the
    // triangle branch and is drawn like previous.
    jassert (kind >= undo && kind <= next);
}

void IconButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Proportions of the radius r of the largest centred square: the icon spans 0.42 r either side
    // of the centre, the arrow head is 0.17 r wide each way, and the undo arc sits 0.35 of its own
    // radius below the centre so arc and head together look centred.
    constexpr float iconExtent = 0.42f;
    constexpr float arcDrop = 0.35f;
    constexpr float arrowHeadHalfWidth = 0.17f;
    constexpr float arrowHeadRise = 0.2f;
    constexpr float arrowHeadDrop = 1.3f;
    constexpr float arcThickness = 1.6f;
    constexpr float triangleBackOffset = 0.6f;
    constexpr float triangleHalfHeight = 0.5f;
    constexpr float disabledAlpha = 0.35f;

    drawStandardBackground (*this, g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    // Worked example, a 24 x 20 button: r = 10 and s = 4.2, so the icon reaches about 4.2 px
    // either side of the centre whatever the aspect ratio.
    const auto r = juce::jmin (w, h) / 2.0f;
    const auto s = iconExtent * r;

    auto colour = findColour (juce::TextButton::textColourOffId);

    if (! isEnabled())
        colour = colour.withMultipliedAlpha (disabledAlpha);

    g.setColour (colour);

    if (kind == undo || kind == redo)
    {
        const auto y0 = cy + arcDrop * s;
        juce::Path arc;
        // JUCE measures arc angles clockwise from twelve o'clock, so -halfPi to halfPi is the
        // upper half circle from nine to three o'clock, with both ends at height y0.
        arc.addCentredArc (cx, y0, s, s, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
        g.strokePath (arc, juce::PathStrokeType (arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        const auto a = arrowHeadHalfWidth * r;
        // The head sits on the arc's left end for undo and on its right end for redo. With r = 10,
        // a = 1.7, so the head is 3.4 px wide, its base is 0.34 px above the arc end and its tip
        // is 2.21 px below it, pointing down.
        const auto x = kind == undo ? cx - s : cx + s;
        juce::Path head;
        head.addTriangle (x - a, y0 - arrowHeadRise * a, x + a, y0 - arrowHeadRise * a, x, y0 + arrowHeadDrop * a);
        g.fillPath (head);
        return;
    }

    // The sign of d flips the triangle: for next the tip is at cx + d, right of centre, with the
    // flat back at cx - 0.6 d; previous mirrors it. With r = 10 the triangle is 10 px tall and
    // 6.72 px wide.
    const auto d = kind == next ? iconExtent * r : -iconExtent * r;
    juce::Path triangle;
    triangle.addTriangle (cx - triangleBackOffset * d,
                          cy - triangleHalfHeight * r,
                          cx - triangleBackOffset * d,
                          cy + triangleHalfHeight * r,
                          cx + d,
                          cy);
    g.fillPath (triangle);
}

//==============================================================================
namespace
{
// The name and the counter sit 10 px in from either edge; an empty counter still takes 2 px, and
// the name ends 6 px before the counter's box.
constexpr int nameButtonPadding = 10;
constexpr int counterSlack = 2;
constexpr int nameToCounterGap = 6;
constexpr float counterFontHeight = 10.0f;
constexpr float nameFontHeight = 13.0f;
constexpr float disabledNameAlpha = 0.5f;

// The width left after 10 px of padding on both sides; it is 0, never negative, for a button
// narrower than 20 px.
int innerWidth (const juce::Component& button) { return juce::jmax (button.getWidth() - 2 * nameButtonPadding, 0); }

int counterWidth (const juce::String& counter, int iw)
{
    const auto font = mw::ui::makeMonoFont (counterFontHeight);
    // Worked example: a counter measuring 29.3 px becomes ceil 30 plus 2 = 32 px. It is capped at
    // the inner width, so on a tiny button the counter takes all of it and the name gets none.
    return juce::jmin (static_cast<int> (std::ceil (font.getStringWidthFloat (counter))) + counterSlack, iw);
}
} // namespace

PresetNameButton::PresetNameButton() = default;

juce::Rectangle<float> PresetNameButton::getCounterArea() const
{
    const auto iw = innerWidth (*this);
    const auto cw = counterWidth (counterText, iw);
    // Right-aligned to the inner edge: on a 200 px button with a 32 px counter, iw = 180 and the
    // box spans x 158 to 190, ending 10 px before the right side.
    return { static_cast<float> (iw - cw + nameButtonPadding), 0.0f, static_cast<float> (cw), static_cast<float> (juce::jmax (getHeight(), 0)) };
}

juce::Rectangle<int> PresetNameButton::getNameArea() const
{
    const auto iw = innerWidth (*this);
    const auto cw = counterWidth (counterText, iw);
    // In the 200 px example the name gets 180 - 32 - 6 = 142 px, up to x 152. An empty counter
    // still costs 2 + 6 px.
    return { nameButtonPadding, 0, juce::jmax (iw - cw - nameToCounterGap, 0), juce::jmax (getHeight(), 0) };
}

void PresetNameButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawStandardBackground (*this, g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (mw::ui::Palette::dimText);
    g.setFont (mw::ui::makeMonoFont (counterFontHeight));
    g.drawText (counterText, getCounterArea(), juce::Justification::centredRight, false);

    auto nameColour = mw::ui::Palette::brightText;

    if (! isEnabled())
        nameColour = nameColour.withMultipliedAlpha (disabledNameAlpha);

    g.setColour (nameColour);
    g.setFont (mw::ui::makeSansFont (nameFontHeight));
    // One line with a minimum horizontal scale of 1.0, so the fitted text may shorten the name but
    // never compress it.
    g.drawFittedText (getButtonText(), getNameArea(), juce::Justification::centredLeft, 1, 1.0f);
}

//==============================================================================
LockMenuButton::LockMenuButton() = default;

void LockMenuButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Half-pixel offsets put the 1 px outline on whole pixels. The glyph column starts 7.5 px in
    // and is at most 12 px wide, the count takes at most 14 px and the chevron at most 8 px.
    constexpr float corner = 6.0f;
    constexpr float activeHighlightBrightening = 0.15f;
    constexpr float outlineAlpha = 0.6f;
    constexpr float edgeInset = 0.5f;
    constexpr float horizontalPadding = 14.0f;
    constexpr float glyphColumn = 12.0f;
    constexpr float glyphLeft = 7.5f;
    constexpr float glyphWidth = 11.0f;
    constexpr float glyphHeight = 13.0f;
    constexpr float countColumn = 14.0f;
    constexpr float countInset = 3.0f;
    constexpr float countFontHeight = 11.0f;
    constexpr float chevronColumn = 8.0f;
    constexpr float chevronHalfWidth = 3.0f;
    constexpr float chevronHalfHeight = 1.5f;
    constexpr float chevronThickness = 1.3f;

    const auto n = getLockCount != nullptr ? getLockCount() : 0;
    const bool active = n >= 1;
    const auto w = juce::jmax (static_cast<float> (getWidth()) - 1.0f, 0.0f);
    // One pixel is taken off each size so that the 1 px outline, drawn from 0.5 px, stays inside
    // the right and bottom edges.
    const auto h = juce::jmax (static_cast<float> (getHeight()) - 1.0f, 0.0f);

    if (active)
    {
        const juce::Rectangle<float> box { edgeInset, edgeInset, w, h };
        g.setColour (shouldDrawButtonAsHighlighted ? mw::ui::Palette::lockedFill.brighter (activeHighlightBrightening) : mw::ui::Palette::lockedFill);
        g.fillRoundedRectangle (box, corner);
        g.setColour (mw::ui::Palette::accent.withAlpha (outlineAlpha));
        g.drawRoundedRectangle (box, corner, 1.0f);
    }
    else
    {
        drawStandardBackground (*this, g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    }

    const auto c = active ? mw::ui::Palette::accent : mw::ui::Palette::labelText;

    // Columns are taken from rem from left to right. On a 60 px button w = 59, rem starts at 45,
    // the glyph takes 12, and that leaves 33 with x at 19.5.
    auto rem = juce::jmax (w - horizontalPadding, 0.0f);
    const auto gw = juce::jmin (rem, glyphColumn);
    mw::ui::drawLockGlyph (g, { (gw - glyphWidth) / 2.0f + glyphLeft, (h - glyphHeight) / 2.0f + edgeInset, glyphWidth, glyphHeight }, active, c);
    auto x = gw + glyphLeft;
    rem -= gw;

    if (active)
    {
        const auto tw = juce::jmin (rem, countColumn);
        g.setColour (c);
        g.setFont (mw::ui::makeMonoFont (countFontHeight, true));
        // The count box starts 3 px into its column of at most 14 px. With rem = 33 it spans x
        // 22.5 to 33.5 and leaves rem = 19.
        g.drawText (juce::String (n), juce::Rectangle<float> (x + countInset, edgeInset, juce::jmax (tw - countInset, 0.0f), h), juce::Justification::centredLeft, false);
        x += tw;
        rem -= tw;
    }

    const auto cw = juce::jmin (rem, chevronColumn);
    // The chevron is centred in the last column of at most 8 px at the right end of what remains.
    // In the 60 px example x + rem - 4 = 48.5 both with a count (33.5 + 19 - 4) and without one
    // (19.5 + 33 - 4), so it does not move when a lock turns on.
    const auto chevronX = x + rem - cw / 2.0f;
    const auto chevronY = h / 2.0f + edgeInset;
    juce::Path chevron;
    chevron.startNewSubPath (chevronX - chevronHalfWidth, chevronY - chevronHalfHeight);
    chevron.lineTo (chevronX, chevronY + chevronHalfHeight);
    chevron.lineTo (chevronX + chevronHalfWidth, chevronY - chevronHalfHeight);
    g.setColour (c);
    g.strokePath (chevron, juce::PathStrokeType (chevronThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
