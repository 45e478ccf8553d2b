#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
// The kit's recurring shapes. Stateless; each draws with the context it is given. Angles are in
// radians, clockwise from 12 o'clock (the framework's convention for arcs).

/** A neutral raised panel with a rounded outline and a highlight along its top edge. */
void drawCard (juce::Graphics& g, juce::Rectangle<float> area);

/** A panel tinted by a colour: the tint fades from `fillAlpha` at the top to nothing at the
    bottom over the card base, with a tinted outline and top highlight. Alphas run from 0 to 1.
*/
void drawTintedCard (juce::Graphics& g,
                     juce::Rectangle<float> area,
                     juce::Colour tint,
                     float fillAlpha,
                     float outlineAlpha,
                     float topLineAlpha);

/** The soft shadow under a card: offset downward, spreading beyond the card on every side. Draw
    it before the card.
*/
void drawDropShadow (juce::Graphics& g, juce::Rectangle<float> area);

/** A small spaced-out heading, left-aligned and centred vertically in the area. */
void drawSectionTitle (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour);

/** A circular arc between two angles (in either order) as a new sub-path. */
juce::Path makeArcPath (float centreX, float centreY, float radius, float fromAngle, float toAngle);

/** The arc of a value with a soft glow of `glow` strength (0 to 1) around it. Draws nothing when
    the angles are less than 0.01 rad apart, so a value at its origin shows no stub.
*/
void drawValueArc (juce::Graphics& g,
                   float centreX,
                   float centreY,
                   float radius,
                   float fromAngle,
                   float toAngle,
                   juce::Colour colour,
                   float thickness,
                   float glow);

/** The metal-like centre cap of a rotary control with its pointer at `angle`. The pointer runs
    inward from `pointerInset` for `pointerLength`, both as fractions of the cap's diameter.
*/
void drawKnobCap (juce::Graphics& g,
                  juce::Rectangle<float> bounds,
                  float angle,
                  bool light,
                  float pointerThickness,
                  float pointerInset,
                  float pointerLength);

/** A padlock, closed or with its shackle swung open, centred in the area; 12 by 14 units, sized
    to the largest unit that fits.
*/
void drawLockGlyph (juce::Graphics& g, juce::Rectangle<float> area, bool locked, juce::Colour colour);

/** The point at `angle` on the circle. */
juce::Point<float> pointOnCircle (float centreX, float centreY, float radius, float angle);

/** The colour moved toward opaque white: 0 keeps it, 1 gives white. */
juce::Colour blendTowardWhite (juce::Colour colour, float amount);

/** Each colour channel raised toward 255, its distance to 255 divided by `divisor` (truncated);
    the alpha is kept. A divisor of 1 keeps the colour. */
juce::Colour raisedToward255 (juce::Colour colour, float divisor);

/** An alpha from 0 to 1 as a byte, rounded; values outside the range are clamped to it. */
juce::uint8 alphaByte (float alpha);

/** The change of a normalised value per pixel of drag when `pixelsForFullRange` pixels sweep the
    whole range; Shift makes the steps four times finer.
*/
float dragStepPerPixel (const juce::MouseEvent& e, float pixelsForFullRange);
} // namespace mw::ui
