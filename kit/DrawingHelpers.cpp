#include "DrawingHelpers.h"

#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    constexpr float cardCorner = 10.0f;
    /** 0x38 of 255: a plain card's top highlight. */
    constexpr juce::uint8 cardTopLineAlpha = 0x38;

    // The top highlight of a card: one pixel row just inside the top edge, kept 7 px clear of the
    // rounded corners.
    void drawCardTopLine (juce::Graphics& g, juce::Rectangle<float> area)
    {
        constexpr float cornerClearance = 7.0f;

        const auto left = area.getX() + cornerClearance;
        const auto right = area.getRight() - cornerClearance;

        if (right > left)
            g.drawHorizontalLine (juce::roundToInt (area.getY() + 1.0f), left, right);
    }

    // Half a pixel inside the area, so that a 1 px outline stays within it.
    juce::Rectangle<float> outlineBounds (juce::Rectangle<float> area)
    {
        return { area.getX() + 0.5f,
                 area.getY() + 0.5f,
                 juce::jmax (0.0f, area.getWidth() - 1.0f),
                 juce::jmax (0.0f, area.getHeight() - 1.0f) };
    }
} // namespace

void drawCard (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient::vertical (Palette::cardTop, area.getY(), Palette::cardBottom, area.getBottom()));
    g.fillRoundedRectangle (area, cardCorner);

    g.setColour (Palette::softOutline);
    g.drawRoundedRectangle (outlineBounds (area), cardCorner, 1.0f);

    g.setColour (Palette::softWhite.withAlpha (cardTopLineAlpha));
    drawCardTopLine (g, area);
}

void drawTintedCard (juce::Graphics& g,
                     juce::Rectangle<float> area,
                     juce::Colour tint,
                     float fillAlpha,
                     float outlineAlpha,
                     float topLineAlpha)
{
    // Just past the middle the tint has all but gone: 0x05 of alpha, fading to nothing at the bottom.
    constexpr double tailPosition = 0.55;
    constexpr juce::uint8 tailAlpha = 0x05;

    g.setColour (Palette::cardBase);
    g.fillRoundedRectangle (area, cardCorner);

    auto gradient = juce::ColourGradient::vertical (tint.withAlpha (fillAlpha), area.getY(), tint.withAlpha (0.0f), area.getBottom());
    gradient.addColour (tailPosition, tint.withAlpha (tailAlpha));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (area, cardCorner);

    g.setColour (tint.withAlpha (outlineAlpha));
    g.drawRoundedRectangle (outlineBounds (area), cardCorner, 1.0f);

    g.setColour (tint.withAlpha (topLineAlpha));
    drawCardTopLine (g, area);
}

void drawDropShadow (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The shadow starts 2 px inside the card, so its soft edge begins under the card's outline.
    constexpr int inset = 2;
    constexpr juce::uint8 shadowAlpha = 0x66;
    constexpr int shadowRadius = 14;
    constexpr int shadowDrop = 6;

    const juce::Rectangle<int> rounded (juce::roundToInt (area.getX()),
                                        juce::roundToInt (area.getY()),
                                        juce::roundToInt (area.getWidth()),
                                        juce::roundToInt (area.getHeight()));

    const juce::DropShadow shadow (juce::Colours::black.withAlpha (shadowAlpha), shadowRadius, { 0, shadowDrop });
    shadow.drawForRectangle (g, rounded.reduced (inset));
}

void drawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
{
    constexpr float titleHeight = 11.0f;
    constexpr float titleKerning = 0.14f;

    g.setColour (colour);
    g.setFont (makeSansFont (titleHeight, sansSemiBoldWeight).withExtraKerningFactor (titleKerning));
    g.drawText (text, area, juce::Justification::centredLeft, false);
}

juce::Path makeArcPath (float centreX, float centreY, float radius, float fromAngle, float toAngle)
{
    juce::Path path;
    path.addCentredArc (centreX, centreY, radius, radius, 0.0f, juce::jmin (fromAngle, toAngle), juce::jmax (fromAngle, toAngle), true);
    return path;
}

void drawValueArc (juce::Graphics& g,
                   float centreX,
                   float centreY,
                   float radius,
                   float fromAngle,
                   float toAngle,
                   juce::Colour colour,
                   float thickness,
                   float glow)
{
    // Below 0.01 rad (about half a degree) the round caps alone would draw a dot.
    constexpr float minimumSweep = 0.01f;
    // The glow is two wider, fainter strokes under the arc.
    constexpr float outerGlowWidening = 7.0f;
    constexpr float outerGlowAlpha = 0.1f;
    constexpr float innerGlowWidening = 3.0f;
    constexpr float innerGlowAlpha = 0.22f;

    if (std::abs (toAngle - fromAngle) < minimumSweep)
        return;

    const auto path = makeArcPath (centreX, centreY, radius, fromAngle, toAngle);
    const auto stroke = [&] (float width, juce::Colour strokeColour)
    {
        g.setColour (strokeColour);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    stroke (thickness + outerGlowWidening, colour.withAlpha (glow * outerGlowAlpha));
    stroke (thickness + innerGlowWidening, colour.withAlpha (glow * innerGlowAlpha));
    stroke (thickness, colour);
}

void drawKnobCap (juce::Graphics& g,
                  juce::Rectangle<float> bounds,
                  float angle,
                  bool light,
                  float pointerThickness,
                  float pointerInset,
                  float pointerLength)
{
    // The cap is lit from the upper left: a shadow falls 0.08 of its height below it, and the
    // highlight of its body sits at 0.35 of its width and 0.28 of its height.
    constexpr float shadowDropPerHeight = 0.08f;
    constexpr juce::uint8 shadowAlpha = 0x8c;
    constexpr float highlightX = 0.35f;
    constexpr float highlightY = 0.28f;
    constexpr double bodyMidStop = 0.5;
    constexpr float rimThickness = 0.8f;
    // 0.3 and 0.2 of full alpha.
    constexpr juce::uint8 lightRimAlpha = 76;
    constexpr juce::uint8 darkRimAlpha = 51;
    /** 0xe6 of 255: the pointer, nearly opaque. */
    constexpr juce::uint8 pointerAlpha = 0xe6;

    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    g.fillEllipse (x - 1.0f, y + shadowDropPerHeight * h - 1.0f, juce::jmax (0.0f, w + 2.0f), juce::jmax (0.0f, h + 2.0f));

    const auto& shades = light ? Palette::lightCap : Palette::darkCap;
    juce::ColourGradient body (shades.centre, x + highlightX * w, y + highlightY * h, shades.edge, x + w, y + h, true);
    body.addColour (bodyMidStop, shades.middle);
    g.setGradientFill (body);
    g.fillEllipse (bounds);

    g.setColour (juce::Colours::white.withAlpha (light ? lightRimAlpha : darkRimAlpha));
    g.drawEllipse (x + 0.5f, y + 0.5f, w - 1.0f, h - 1.0f, rimThickness);

    const auto centre = bounds.getCentre();
    const auto radius = w / 2.0f;
    const auto outer = pointOnCircle (centre.x, centre.y, (1.0f - 2.0f * pointerInset) * radius, angle);
    const auto inner = pointOnCircle (centre.x, centre.y, (1.0f - 2.0f * (pointerInset + pointerLength)) * radius, angle);

    g.setColour (Palette::pointerWhite.withAlpha (pointerAlpha));
    g.drawLine ({ outer, inner }, pointerThickness);
}

void drawLockGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool locked, juce::Colour colour)
{
    // Designed on a grid of 12 by 14 units: a shackle of radius 3 whose legs stand from 4.3 to 6.5
    // units down, over a body 10 wide and 7.5 high starting 6 units down.
    constexpr float gridWidth = 12.0f;
    constexpr float gridHeight = 14.0f;
    constexpr float shackleRadius = 3.0f;
    constexpr float shackleCentreY = 4.3f;
    constexpr float shackleFootY = 6.5f;
    constexpr float shackleThickness = 1.6f;
    constexpr float openShackleEnd = 0.9599311f; // 55 degrees
    constexpr float bodyHalfWidth = 5.0f;
    constexpr float bodyTop = 6.0f;
    constexpr float bodyHeight = 7.5f;
    constexpr float bodyCorner = 1.6f;

    const auto unit = juce::jmin (area.getHeight() / gridHeight, area.getWidth() / gridWidth);
    const auto centreX = area.getCentreX();
    const auto top = area.getCentreY() - gridHeight / 2.0f * unit;

    juce::Path shackle;
    shackle.startNewSubPath (centreX - shackleRadius * unit, top + shackleFootY * unit);
    shackle.lineTo (centreX - shackleRadius * unit, top + shackleCentreY * unit);
    shackle.addCentredArc (centreX,
                           top + shackleCentreY * unit,
                           shackleRadius * unit,
                           shackleRadius * unit,
                           0.0f,
                           -juce::MathConstants<float>::halfPi,
                           locked ? juce::MathConstants<float>::halfPi : openShackleEnd,
                           false);

    if (locked)
        shackle.lineTo (centreX + shackleRadius * unit, top + shackleFootY * unit);

    g.setColour (colour);
    g.strokePath (shackle, juce::PathStrokeType (shackleThickness * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillRoundedRectangle (centreX - bodyHalfWidth * unit, top + bodyTop * unit, 2.0f * bodyHalfWidth * unit, bodyHeight * unit, bodyCorner * unit);
}

juce::Point<float> pointOnCircle (float centreX, float centreY, float radius, float angle)
{
    return { centreX + radius * std::sin (angle), centreY - radius * std::cos (angle) };
}

juce::Colour blendTowardWhite (juce::Colour colour, float amount)
{
    return colour.interpolatedWith (juce::Colours::white, amount);
}

juce::Colour raisedToward255 (juce::Colour colour, float divisor)
{
    const auto raise = [divisor] (juce::uint8 channel)
    { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (channel)) / divisor); };
    return juce::Colour (raise (colour.getRed()), raise (colour.getGreen()), raise (colour.getBlue()), colour.getAlpha());
}

juce::uint8 alphaByte (float alpha)
{
    return static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
}

float dragStepPerPixel (const juce::MouseEvent& e, float pixelsForFullRange)
{
    constexpr float fineStep = 0.25f;

    // A drag length below one pixel would make one pixel of movement sweep past the whole range.
    jassert (pixelsForFullRange >= 1.0f);
    return (e.mods.isShiftDown() ? fineStep : 1.0f) / juce::jmax (1.0f, pixelsForFullRange);
}
} // namespace mw::ui
