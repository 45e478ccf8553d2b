/*
 * Unit tests for the mw::ui drawing helpers: circle geometry, colour blending, drag step size, arc
 * paths and value arcs, tinted cards, drop shadows, the lock glyph, the knob cap and section
 * titles. Each drawing test paints into a fresh image through drawInto and probes chosen pixels
 * whose expected values are worked out from the helper's geometry. A transparent background makes
 * alpha zero mean untouched; tests that compare colours pass the product's background instead.
 */
#include "DrawingHelpers.h"
#include "ImageTestHelpers.h"
#include "MouseEvents.h"
#include "Palette.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

using mw::ui::Palette;

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Draws into a new image filled with background, so any pixel whose alpha or colour differs from
// that fill was touched by draw.
template <typename Draw>
juce::Image drawInto (int width, int height, Draw&& draw, juce::Colour background = juce::Colours::transparentBlack)
{
    auto image = kittest::makeImage (width, height, background);
    juce::Graphics g (image);
    draw (g);
    return image;
}
} // namespace

// The expected points show the mapping x = cx + r sin a, y = cy - r cos a: angle 0 gives (50, 30)
// above the centre, pi / 2 gives (70, 50) to its right.
TEST (DrawingHelpers, PointOnCircleMeasuresClockwiseFromTwelve)
{
    struct Row
    {
        float angle;
        juce::Point<float> expected;
    };

    for (const auto& row : { Row { 0.0f, { 50.0f, 30.0f } },
                             Row { pi / 2.0f, { 70.0f, 50.0f } },
                             Row { pi, { 50.0f, 70.0f } },
                             Row { -pi / 2.0f, { 30.0f, 50.0f } } })
    {
        const auto point = mw::ui::pointOnCircle (50.0f, 50.0f, 20.0f, row.angle);
        EXPECT_NEAR (point.x, row.expected.x, 1.0e-4f) << row.angle;
        EXPECT_NEAR (point.y, row.expected.y, 1.0e-4f) << row.angle;
    }
}

// Amount 0 keeps the colour and 1 gives pure white; black at 0.5 must land within one step of 0x80
// grey.
TEST (DrawingHelpers, BlendTowardWhite)
{
    EXPECT_EQ (mw::ui::blendTowardWhite (Palette::cyan, 0.0f), Palette::cyan);
    EXPECT_EQ (mw::ui::blendTowardWhite (Palette::cyan, 1.0f), juce::Colours::white);
    EXPECT_TRUE (kittest::coloursNear (mw::ui::blendTowardWhite (juce::Colours::black, 0.5f), juce::Colour (0xff808080), 1));
}

// 200 px of drag for the full range gives 1 / 200 = 0.005 per pixel, and shift divides it by four
// to 0.00125.
TEST (DrawingHelpers, ShiftMakesDragStepsFourTimesFiner)
{
    juce::Component component;
    const auto mouseEvent = [&] (juce::ModifierKeys modifiers)
    { return testsupport::makeMouseEvent (component, {}, modifiers); };

    EXPECT_FLOAT_EQ (mw::ui::dragStepPerPixel (mouseEvent ({}), 200.0f), 0.005f);
    EXPECT_FLOAT_EQ (mw::ui::dragStepPerPixel (mouseEvent (juce::ModifierKeys::shiftModifier), 200.0f), 0.00125f);
}

//==============================================================================
TEST (DrawingHelpers, ArcPathRunsTheSameWayForSwappedAngles)
{
    // Passing the same two angles in either order must give the same arc, the same start point
    // included.
    const auto forward = mw::ui::makeArcPath (50.0f, 50.0f, 30.0f, -2.0f, 1.0f);
    const auto backward = mw::ui::makeArcPath (50.0f, 50.0f, 30.0f, 1.0f, -2.0f);

    EXPECT_EQ (forward.getBounds(), backward.getBounds());
    EXPECT_EQ (forward.getPointAlongPath (0.0f), backward.getPointAlongPath (0.0f));
    // The sweep is 1 - (-2) = 3 rad, and 3 rad at radius 30 is an arc 90 px long.
    EXPECT_NEAR (forward.getLength(), 90.0f, 0.5f) << "3 rad at radius 30";
}

TEST (DrawingHelpers, ValueArcDrawsNothingForAnEmptySweep)
{
    const auto draw = [] (float from, float to)
    {
        return drawInto (100, 100, [=] (juce::Graphics& g)
                         { mw::ui::drawValueArc (g, 50.0f, 50.0f, 30.0f, from, to, Palette::cyan, 3.0f, 1.0f); });
    };

    // Equal angles draw nothing, and neither does a sweep of 0.009 rad, about 0.27 px of arc at
    // radius 30.
    EXPECT_EQ (kittest::maximumAlpha (draw (0.7f, 0.7f), { 0, 0, 100, 100 }), 0);
    EXPECT_EQ (kittest::maximumAlpha (draw (0.7f, 0.709f), { 0, 0, 100, 100 }), 0);
    // Swapped angles must produce identical pixels, not merely the same path.
    EXPECT_TRUE (kittest::samePixels (draw (-2.0f, 1.0f), draw (1.0f, -2.0f)));
}

TEST (DrawingHelpers, ValueArcGlowsAroundItsStroke)
{
    // An arc from 12 o'clock to 3 o'clock: its middle lies up and to the right at 45 degrees.
    const auto image = drawInto (100, 100, [] (juce::Graphics& g)
                                 { mw::ui::drawValueArc (g, 50.0f, 50.0f, 30.0f, 0.0f, pi / 2.0f, Palette::cyan, 4.0f, 1.0f); });

    // onArc is the middle of the sweep on the stroke; inGlow lies 4 px further out, beyond the 4
    // px stroke's half-width of 2; opposite is on the circle but outside the sweep.
    const auto onArc = mw::ui::pointOnCircle (50.0f, 50.0f, 30.0f, pi / 4.0f).roundToInt();
    const auto inGlow = mw::ui::pointOnCircle (50.0f, 50.0f, 34.0f, pi / 4.0f).roundToInt();
    const auto opposite = mw::ui::pointOnCircle (50.0f, 50.0f, 30.0f, -3.0f * pi / 4.0f).roundToInt();

    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (onArc.x, onArc.y), Palette::cyan, 1));
    // Beyond the stroke only the two glow layers remain: 0.1 of the colour's alpha, and 0.22 of it
    // inside 1.5 px further out.
    const auto glowAlpha = image.getPixelAt (inGlow.x, inGlow.y).getAlpha();
    // The window accepts the glow layers, 0.1 and 0.22 of 255 being about 26 and 56, while
    // rejecting both an empty pixel and the opaque stroke.
    EXPECT_GT (glowAlpha, 15);
    EXPECT_LT (glowAlpha, 90);
    EXPECT_EQ (image.getPixelAt (opposite.x, opposite.y).getAlpha(), 0);
}

//==============================================================================
TEST (DrawingHelpers, TintedCardCarriesItsTint)
{
    const juce::Rectangle<float> card (10.0f, 10.0f, 200.0f, 120.0f);
    const auto tint = Palette::bandColours[2];
    const auto image = drawInto (
        220, 140, [&] (juce::Graphics& g)
        { mw::ui::drawTintedCard (g, card, tint, 0.16f, 0.32f, 0.4f); },
        Palette::contentBackground);

    // The expected fill at a given tint strength: the card base moved toward the tint by alpha.
    const auto cardBaseWithTint = [&] (float alpha)
    { return Palette::cardBase.interpolatedWith (tint, alpha); };

    // The top line, 1 px below the top edge, over the card's tinted top.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (110, 11), cardBaseWithTint (0.16f).interpolatedWith (tint, 0.4f), 3));
    // The tint fades out toward the bottom: at 80 % of the height it is almost gone.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (110, 106), Palette::cardBase, 2));
    // 20 px below the top of the 120 px card the tint is still strong, at roughly 0.7 of its full
    // 0.16.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (110, 30), cardBaseWithTint (0.16f * 0.7f), 4));
    // The outline runs along the left edge in the tint at 0.32.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (10, 70), cardBaseWithTint (0.02f).interpolatedWith (tint, 0.32f), 4));
    // The rounded corner leaves the background showing.
    EXPECT_EQ (image.getPixelAt (10, 10), Palette::contentBackground);
}

// A top-line alpha of 1 and 0 giving the same pixels means no top line was drawn: so a card 14 px
// wide gets none, and one 15 px wide does.
TEST (DrawingHelpers, NarrowCardHasNoTopLine)
{
    const auto draw = [] (float width, float topLineAlpha)
    {
        return drawInto (40, 60, [=] (juce::Graphics& g)
                         { mw::ui::drawTintedCard (g, { 5.0f, 5.0f, width, 50.0f }, juce::Colours::white, 0.1f, 0.3f, topLineAlpha); });
    };

    EXPECT_TRUE (kittest::samePixels (draw (14.0f, 1.0f), draw (14.0f, 0.0f)));
    EXPECT_FALSE (kittest::samePixels (draw (15.0f, 1.0f), draw (15.0f, 0.0f)));
}

// A card drawn at (10, 10) size 40 must leave the 10 px border empty on all four sides, and a
// tinted card of zero size must draw nothing there either.
TEST (DrawingHelpers, CardsStayInsideTheirArea)
{
    const auto image = drawInto (60, 60, [] (juce::Graphics& g)
                                 {
                                     mw::ui::drawCard (g, { 10.0f, 10.0f, 40.0f, 40.0f });
                                     mw::ui::drawTintedCard (g, { 10.0f, 10.0f, 0.0f, 0.0f }, Palette::cyan, 1.0f, 1.0f, 1.0f); });

    EXPECT_EQ (kittest::maximumAlpha (image, { 0, 0, 60, 10 }), 0);
    EXPECT_EQ (kittest::maximumAlpha (image, { 0, 50, 60, 10 }), 0);
    EXPECT_EQ (kittest::maximumAlpha (image, { 0, 0, 10, 60 }), 0);
    EXPECT_EQ (kittest::maximumAlpha (image, { 50, 0, 10, 60 }), 0);
    // The middle of the plain card is fully opaque.
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 255);
}

TEST (DrawingHelpers, DropShadowFallsBelowAndAroundTheCard)
{
    // The card covers x 40..240, y 40..140. The shadow starts 2 px inside it, drops 6 px and
    // spreads 14 px further out.
    const juce::Rectangle<float> card (40.0f, 40.0f, 200.0f, 100.0f);
    const auto image = drawInto (
        300, 200, [&] (juce::Graphics& g)
        {
                                     mw::ui::drawDropShadow (g, card);
                                     mw::ui::drawTintedCard (g, card, Palette::cyan, 0.1f, 0.3f, 0.35f); },
        Palette::contentBackground);

    // How much darker a pixel is than the background; positive only where the shadow falls.
    const auto darkness = [&] (int x, int y)
    { return Palette::contentBackground.getPerceivedBrightness() - image.getPixelAt (x, y).getPerceivedBrightness(); };

    // 143 lies 3 px below the card and 152 lies 12 px below it, so the shadow must be present just
    // under the edge and weaken further down.
    EXPECT_GT (darkness (140, 143), 0.01f) << "under the bottom edge";
    EXPECT_GT (darkness (140, 143), darkness (140, 152)) << "fading with distance";
    EXPECT_GT (darkness (37, 90), 0.0f) << "left of the card";
    EXPECT_GT (darkness (243, 90), 0.0f) << "right of the card";

    // From the numbers above, the shadow starts at x 42..238, y 42..138, drops to y 48..144 and
    // spreads to about x 28..252, y 34..158; each clear probe lies just outside that.
    for (const auto& clear : { juce::Point<int> (140, 162), juce::Point<int> (25, 90), juce::Point<int> (255, 90), juce::Point<int> (140, 32) })
        EXPECT_EQ (image.getPixelAt (clear.x, clear.y), Palette::contentBackground) << clear.toString();
}

//==============================================================================
TEST (DrawingHelpers, LockGlyphBodyInAFourteenPixelSquare)
{
    // u = 1: the body is 10 by 7.5 at (x + 2, y + 6).
    const auto image = drawInto (40, 40, [] (juce::Graphics& g)
                                 { mw::ui::drawLockGlyph (g, { 10.0f, 10.0f, 14.0f, 14.0f }, true, Palette::accent); });

    // The body spans x 12..22 and y 16..23.5, so at y 19 pixels 12 and 17 are inside while 11 and
    // pixel 22, which starts at the right edge, are outside.
    EXPECT_EQ (image.getPixelAt (17, 19), Palette::accent);
    EXPECT_EQ (image.getPixelAt (12, 19), Palette::accent);
    EXPECT_EQ (image.getPixelAt (11, 19).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (22, 19).getAlpha(), 0);
    // Nothing may spill below the area, which ends at y 24.
    EXPECT_EQ (kittest::maximumAlpha (image, { 0, 24, 40, 16 }), 0) << "below the area";
}

TEST (DrawingHelpers, LockGlyphKeepsItsUnitInAWideArea)
{
    // 24 by 14: the unit stays 1 and the glyph is centred, its body from x + 7 to x + 17.
    const auto image = drawInto (40, 40, [] (juce::Graphics& g)
                                 { mw::ui::drawLockGlyph (g, { 0.0f, 0.0f, 24.0f, 14.0f }, false, Palette::labelText); });

    // A 14 px glyph centred in 24 px is offset by 5, so its body spans x 7..17: pixels 7 and 16
    // are inside, 6 and 17 outside.
    EXPECT_EQ (image.getPixelAt (7, 10), Palette::labelText);
    EXPECT_EQ (image.getPixelAt (16, 10), Palette::labelText);
    EXPECT_EQ (image.getPixelAt (6, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (17, 10).getAlpha(), 0);
}

TEST (DrawingHelpers, OpenLockSwingsItsShackleAway)
{
    // u = 4, centre x 24, top 0: the shackle's legs stand at x 12 and 36 from y 17.2 to 26.
    const auto draw = [] (bool locked)
    {
        return drawInto (48, 56, [=] (juce::Graphics& g)
                         { mw::ui::drawLockGlyph (g, { 0.0f, 0.0f, 48.0f, 56.0f }, locked, juce::Colours::white); });
    };

    const auto closed = draw (true);
    const auto open = draw (false);

    // Both locks share the left leg and the top of the shackle; only the right leg differs.
    for (const auto* image : { &closed, &open })
    {
        EXPECT_EQ (image->getPixelAt (12, 20).getAlpha(), 255) << "left leg";
        EXPECT_EQ (image->getPixelAt (24, 5).getAlpha(), 255) << "top of the shackle";
    }

    EXPECT_EQ (closed.getPixelAt (36, 20).getAlpha(), 255) << "right leg of the closed lock";
    // The open shackle has no right leg at the closed one's position, but ink appears near (33,
    // 11) where its arc stops.
    EXPECT_EQ (open.getPixelAt (36, 20).getAlpha(), 0) << "the open shackle ends at 55 degrees";
    EXPECT_GT (open.getPixelAt (33, 11).getAlpha(), 100) << "where the open shackle ends";
}

//==============================================================================
TEST (DrawingHelpers, KnobCapPointsAtItsAngle)
{
    // Pointer from 0.1 of the diameter inside the rim for 0.25 of it: radius 40 down to radius 15.
    const auto draw = [] (float angle)
    {
        return drawInto (110, 112, [=] (juce::Graphics& g)
                         { mw::ui::drawKnobCap (g, { 5.0f, 5.0f, 100.0f, 100.0f }, angle, true, 3.0f, 0.1f, 0.25f); });
    };

    // The cap is centred at (55, 55) with diameter 100, so the pointer runs from radius 50 - 10 =
    // 40 in to 40 - 25 = 15. At angle 0 it points up: (55, 30) is at radius 25 on the pointer,
    // (55, 80) is opposite it, and (55, 12) is at radius 43, past the pointer's outer end but
    // still on the cap.
    const auto up = draw (0.0f);
    const auto onPointer = up.getPixelAt (55, 30);
    EXPECT_GT (onPointer.getPerceivedBrightness(), 0.85f);
    EXPECT_TRUE (kittest::coloursNear (onPointer, Palette::pointerWhite, 40));
    EXPECT_LT (up.getPixelAt (55, 80).getPerceivedBrightness(), 0.6f) << "the body opposite the pointer";
    EXPECT_LT (up.getPixelAt (55, 12).getPerceivedBrightness(), up.getPixelAt (55, 30).getPerceivedBrightness()) << "the pointer stops short of the rim";

    // Turned to 3 o'clock the pointer lies right of the centre.
    const auto right = draw (pi / 2.0f);
    // Turned a quarter clockwise, the pointer covers (80, 55), radius 25 to the right, and leaves
    // (55, 30).
    EXPECT_GT (right.getPixelAt (80, 55).getPerceivedBrightness(), 0.85f);
    EXPECT_LT (right.getPixelAt (55, 30).getPerceivedBrightness(), 0.7f);

    // The shadow shows below the body: the cap sits 0.08 of its height above it.
    EXPECT_NEAR (up.getPixelAt (55, 109).getAlpha(), 0x8c, 2);
}

//==============================================================================
TEST (DrawingHelpers, SectionTitleIsSpacedOutLeftAndCentred)
{
    // Nine letters, so eight gaps between them carry the extra spacing.
    const juce::String title ("CROSSOVER");
    const auto image = drawInto (300, 40, [&] (juce::Graphics& g)
                                 { mw::ui::drawSectionTitle (g, title, { 10.0f, 10.0f, 280.0f, 20.0f }, Palette::cyan); });

    // The box starts inverted so that the first inked pixel sets all four bounds; the loops then
    // find the full extent of the drawn title.
    int left = image.getWidth(), right = 0, top = image.getHeight(), bottom = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (image, image.getBounds()), Palette::cyan, 2));
    EXPECT_LE (left, 12) << "left-aligned";
    // The area spans y 10..30, so a centred line of type sits around y 20.
    EXPECT_NEAR ((top + bottom) / 2.0, 20.0, 2.0) << "centred vertically";
    EXPECT_LE (bottom - top, 11) << "11 px type";

    // 0.14 of the height between letters: wider than the plain SemiBold setting.
    const auto plainWidth = mw::ui::makeSansFont (11.0f, mw::ui::sansSemiBoldWeight).getStringWidthFloat (title);
    // The drawn title must be wider than the unspaced string plus 0.1 * 11 px for each of the 8
    // gaps (8.8 px), a margin below the stated 0.14.
    EXPECT_GT (static_cast<float> (right - left), plainWidth + 0.1f * 11.0f * static_cast<float> (title.length() - 1));
}
