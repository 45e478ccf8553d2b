/*
 * Draws a round selector and turns clicks, Alt-clicks and keys into changes of two parameters.
 * partAt maps a pointer to a part using its distance from the centre, in units of a 35th of the
 * smaller side, and its angle. clickPart and keyPressed decide the new routing, and setRouting
 * writes it to the switch and the choice. Every paint reads the routing from the parameters again,
 * and both attachments repaint when either parameter changes. Besides the public flags, the only
 * state kept here is hoveredPart, which mouseMove and mouseExit update.
 */
#include "RoutingSelector.h"

#include "Palette.h"
#include "Segmented.h"
#include "SiblingPalette.h"
#include "Typefaces.h"

#include <cmath>

namespace mw::ui
{
namespace
{
    // Geometry in units of a 35th of the smaller side.
    constexpr float unitsPerSide = 35.0f;
    // The hit radius of the centre, larger than the drawn centre disc of 6.5 units. Between 7.1
    // and ringInner (7.9) is a dead band where a click hits nothing.
    constexpr float centreRadius = 7.1f;
    constexpr float ringInner = 7.9f;
    // Hits count from 7.9 to 18 units, a little wider than the segments drawn between segmentInner
    // (8.5) and segmentOuter (17).
    constexpr float ringOuter = 18.0f;
    constexpr float segmentInner = 8.5f;
    constexpr float segmentOuter = 17.0f;
    // Half the 0.8-unit gap between neighbouring segments.
    constexpr float halfGap = 0.4f;
    constexpr float glowThickness = 1.6f;
    constexpr float labelHeight = 6.0f;
    constexpr float labelWidth = 12.0f;
    constexpr float labelDistance = 12.75f;
    constexpr float centreDiameter = 13.0f;
    constexpr float glyphRadius = 3.1f;
    constexpr float glyphArcStart = 1.0472f; // 60 degrees
    constexpr float glyphArcEnd = 6.24828f; // 358 degrees
    constexpr float glyphTip = 6.63225f; // 20 degrees past 12 o'clock, once round
    constexpr float glyphHeadLength = 1.9f;
    constexpr float glyphHeadHalfWidth = 1.3f;
    constexpr float glyphStroke = 0.75f;

    constexpr juce::uint8 glowAlpha = 0x4c;
    constexpr float litFillShare = 0.55f;
    constexpr float dimShare = 0.14f;

    /** A ring sector between two angles in degrees clockwise from 3 o'clock. */
    juce::Path makeSector (float cx, float cy, float u, float fromDegrees, float toDegrees)
    {
        // The framework's arcs start at 12 o'clock: 90 degrees earlier.
        const auto a = juce::degreesToRadians (fromDegrees + 90.0f);
        const auto b = juce::degreesToRadians (toDegrees + 90.0f);
        // Each trim is the angle that half the gap spans at that radius, so the gap stays 0.8
        // units wide at both edges. At the outer edge asin(0.4/17) is about 0.0235 rad; at the
        // inner edge asin(0.4/8.5) is about 0.047 rad.
        const auto outerTrim = std::asin (halfGap / segmentOuter);
        const auto innerTrim = std::asin (halfGap / segmentInner);

        juce::Path p;
        // The outer arc runs clockwise from a to b and starts a new sub-path. The inner arc then
        // runs back from b to a, and closing joins them into one sector. The right S sector's end
        // angle of 405 goes past a full turn, and the arc follows it.
        p.addCentredArc (cx, cy, segmentOuter * u, segmentOuter * u, 0.0f, a + outerTrim, b - outerTrim, true);
        p.addCentredArc (cx, cy, segmentInner * u, segmentInner * u, 0.0f, b - innerTrim, a + innerTrim, false);
        p.closeSubPath();
        return p;
    }
} // namespace

// Neither attachment has an undo manager. Both only repaint, because paint reads the routing from
// the parameters.
RoutingSelector::RoutingSelector (juce::RangedAudioParameter& routingSwitch, juce::RangedAudioParameter& choice, juce::Colour accent, juce::String title) :
    ParameterHandle (routingSwitch, title),
    choiceParameter (choice),
    colour (accent),
    switchAttachment (
        routingSwitch,
        [this] (float)
        { repaint(); },
        nullptr),
    choiceAttachment (
        choice,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setTooltip ("Routing: M = the band, S = its spread, PRE = before the saturation. Centre: the second page of controls. Left / right arrows: routing; Space or Return: the second page.");
}

RoutingSelector::~RoutingSelector() = default;

int RoutingSelector::getRouting() const
{
    // A normalised switch below 0.5 means PRE whatever the choice holds. setRouting (pre) leaves
    // the choice as it was.
    if (getParameter().getValue() < 0.5f)
        return pre;

    const auto& range = choiceParameter.getNormalisableRange();
    // The normalised choice is clamped, converted to its plain value and rounded. For a plain
    // range of 0 to 2, a normalised 0.5 gives 1, which is S alone.
    const auto choice = juce::roundToInt (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, choiceParameter.getValue())));

    if (choice == 1)
        return sOnly;

    // Any other rounded choice, 0 included, reads as M alone.
    return choice == 2 ? mAndS : mOnly;
}

void RoutingSelector::setRouting (int routing)
{
    setValue (routing != pre ? 1.0f : 0.0f);

    if (routing != pre)
    {
        // The choice for each routing: S alone is 1, M and S is 2, and anything else that is not
        // PRE is 0.
        const auto choice = routing == sOnly ? 1.0f : (routing == mAndS ? 2.0f : 0.0f);
        // The choice change is wrapped in its own begin and end gesture, separate from the switch
        // change above.
        choiceParameter.beginChangeGesture();
        choiceParameter.setValueNotifyingHost (choiceParameter.convertTo0to1 (choice));
        choiceParameter.endChangeGesture();
    }

    repaint();
}

int RoutingSelector::partAt (juce::Point<float> point) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto u = std::min (w, h) / unitsPerSide;

    // A zero-sized component would otherwise divide by zero below.
    if (u <= 0.0f)
        return noPart;

    const auto dx = point.x - w / 2.0f;
    const auto dy = point.y - h / 2.0f;
    // The distance in units. In a 70 by 70 component u is 2, so a point 20 px from the centre
    // gives d = 10, which lies in the ring.
    const auto d = std::hypot (dx, dy) / u;

    if (d <= centreRadius)
        return centrePart;

    // This covers both the dead band around the centre and anything beyond the ring.
    if (d < ringInner || d > ringOuter)
        return noPart;

    // Degrees clockwise from 3 o'clock (y grows downward), in 0..360.
    auto g = juce::radiansToDegrees (std::atan2 (dy, dx));

    if (g < 0.0f)
        g += 360.0f;

    // Each boundary angle belongs to the part that starts there. 45 and 225 are PRE and M, while
    // 135 and 315 fall to S.
    if (g >= 45.0f && g < 135.0f)
        return prePart;

    if (g >= 225.0f && g < 315.0f)
        return mPart;

    // S is the two remaining quarters, 315 to 45 on the right and 135 to 225 on the left.
    return sPart;
}

void RoutingSelector::clickPart (int part)
{
    const auto r = getRouting();

    switch (part)
    {
        case prePart:
            setRouting (pre);
            break;
        case mPart:
            // M toggles while S stays as it is. S alone becomes M and S, M and S becomes S alone,
            // and M alone or PRE gives M alone, so M cannot switch off when it is the only one on.
            setRouting (r == sOnly ? mAndS : (r == mAndS ? sOnly : mOnly));
            break;
        case sPart:
            // The mirror image of M. M alone becomes M and S, M and S becomes M alone, and S alone
            // or PRE gives S alone.
            setRouting (r == mOnly ? mAndS : (r == mAndS ? mOnly : sOnly));
            break;
        case centrePart:
            if (centreAction != nullptr)
                centreAction();
            break;
        default:
            break;
    }
}

void RoutingSelector::mouseMove (const juce::MouseEvent& e)
{
    const auto part = partAt (e.position);

    // Repainting only on a change of part means moves within one part draw nothing.
    if (part != hoveredPart)
    {
        hoveredPart = part;
        repaint();
    }
}

void RoutingSelector::mouseExit (const juce::MouseEvent&)
{
    if (hoveredPart != noPart)
    {
        hoveredPart = noPart;
        repaint();
    }
}

void RoutingSelector::mouseUp (const juce::MouseEvent& e)
{
    // A click is a press and release without a drag, acted on at the release.
    if (! e.mouseWasClicked())
        return;

    const auto part = partAt (e.position);

    // Alt-clicking M or S sets that side alone instead of toggling it. Alt-clicking PRE or the
    // centre acts like a plain click.
    if (e.mods.isAltDown() && part == mPart)
        setRouting (mOnly);
    else if (e.mods.isAltDown() && part == sPart)
        setRouting (sOnly);
    else
        clickPart (part);
}

bool RoutingSelector::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    // Space and Return are taken only without Shift, Command or Alt. They are consumed even when
    // there is no centre action.
    if ((code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey) && ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        if (centreAction != nullptr)
            centreAction();

        return true;
    }

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
    {
        // The arrows step through the routing values 0 to 3 and wrap, ignoring modifiers.
        setRouting ((getRouting() + 1) % 4);
        return true;
    }

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
    {
        // Adding 3 steps back by one without a negative remainder. From PRE (0), (0 + 3) % 4 = 3
        // gives M and S.
        setRouting ((getRouting() + 3) % 4);
        return true;
    }

    return false;
}

void RoutingSelector::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto u = std::min (w, h) / unitsPerSide;
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto r = getRouting();
    const bool focused = shouldDrawFocusRing();
    // Disabled takes precedence over muted.
    const auto accent = disabled ? SiblingPalette::disabledAccent : (muted ? mutedShade (colour) : colour);
    const auto dim = Palette::fieldFill.interpolatedWith (accent, dimShare);
    // Strokes never thinner than 0.8 and 1.2 px on small selectors.
    const auto thin = std::max (0.45f * u, 0.8f);
    const auto thick = std::max (0.65f * u, 1.2f);

    const bool preLit = r == pre;
    const bool mLit = r == mOnly || r == mAndS;
    const bool sLit = r == sOnly || r == mAndS;
    // The S segments turn orange only while they are lit and the selector is enabled.
    const auto sColour = alert && sLit && ! disabled ? Palette::warningOrange : accent;

    struct Segment
    {
        float from, to;
        bool lit;
        juce::Colour colour;
        int part;
    };

    // S appears twice, once for each side. The right sector runs from 315 past a full turn to 405.
    const Segment segments[] = { { 135.0f, 225.0f, sLit, sColour, sPart },
                                 { 315.0f, 405.0f, sLit, sColour, sPart },
                                 { 225.0f, 315.0f, mLit, accent, mPart },
                                 { 45.0f, 135.0f, preLit, accent, prePart } };

    for (const auto& segment : segments)
    {
        const auto path = makeSector (cx, cy, u, segment.from, segment.to);

        // The glow is a wide, translucent stroke drawn before the fill. The fill covers its inner
        // half, so only the outer half shows.
        if (segment.lit && ! disabled)
        {
            g.setColour (segment.colour.withAlpha (glowAlpha));
            g.strokePath (path, juce::PathStrokeType (glowThickness * u, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }

        if (segment.lit)
            g.setColour (Palette::fieldFill.interpolatedWith (segment.colour, litFillShare));
        else
            g.setColour (r == pre && segment.part != prePart ? dim : SiblingPalette::unlitSegment);

        g.fillPath (path);

        // Keyboard focus outlines every segment at once, not just one.
        const bool outlined = hoveredPart == segment.part || focused;
        g.setColour (outlined ? Palette::steelBlue : (segment.lit ? segment.colour : SiblingPalette::unlitOutline));
        g.strokePath (path, juce::PathStrokeType (outlined ? thick : thin, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setFont (makeSansFont (labelHeight * u, sansSemiBoldWeight));
    const auto drawLabel = [&] (const juce::String& text, float x, float y, bool lit)
    {
        // Lit labels use the window background colour, which stands out against the lit fill.
        g.setColour (lit ? Palette::windowBackground : SiblingPalette::unlitLabel);
        g.drawText (text, juce::Rectangle<float> (labelWidth * u, labelHeight * u).withCentre ({ x, y }), juce::Justification::centred, false);
    };

    // labelDistance (12.75) is the midpoint of the segments' 8.5 to 17 unit band, so each label
    // sits in the middle of its sector. The y axis grows downward, so M is above the centre and
    // PRE below it.
    drawLabel ("S", cx - labelDistance * u, cy, sLit);
    drawLabel ("S", cx + labelDistance * u, cy, sLit);
    drawLabel ("M", cx, cy - labelDistance * u, mLit);
    drawLabel ("PRE", cx, cy + labelDistance * u, preLit);

    const auto centre = juce::Rectangle<float> (centreDiameter * u, centreDiameter * u).withCentre ({ cx, cy });
    const bool centreHighlighted = hoveredPart == centrePart || focused;

    // The centre glow follows the same order as the segments: the ring is drawn before the fill,
    // which covers its inner half.
    if (centreOn && ! disabled)
    {
        g.setColour (accent.withAlpha (glowAlpha));
        g.drawEllipse (centre, glowThickness * u);
    }

    g.setColour (centreOn ? accent : Palette::fieldFill);
    g.fillEllipse (centre);
    g.setColour (centreHighlighted ? Palette::steelBlue : (centreOn ? accent : SiblingPalette::unlitOutline));
    g.drawEllipse (centre, centreHighlighted ? thick : thin);

    // The circular arrow of the second page.
    const auto glyphColour = centreOn ? Palette::windowBackground : (centreHighlighted ? Palette::brightText : Palette::labelText);
    g.setColour (glyphColour);

    juce::Path arc;
    // These angles are clockwise from 12 o'clock, the framework's arc convention, not the 3
    // o'clock convention makeSector takes.
    arc.addCentredArc (cx, cy, glyphRadius * u, glyphRadius * u, 0.0f, glyphArcStart, glyphArcEnd, true);
    g.strokePath (arc, juce::PathStrokeType (std::max (glyphStroke * u, 1.0f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The tip is the point on the glyph circle at glyphTip, measured clockwise from 12 o'clock: x
    // goes with the sine and y with minus the cosine.
    const auto tip = juce::Point<float> (cx + glyphRadius * u * std::sin (glyphTip), cy - glyphRadius * u * std::cos (glyphTip));
    // The clockwise tangent, and the normal across it.
    const juce::Point<float> tangent { std::cos (glyphTip), std::sin (glyphTip) };
    const juce::Point<float> normal { -tangent.y, tangent.x };
    const auto base = tip - tangent * (glyphHeadLength * u);
    const auto left = base + normal * (glyphHeadHalfWidth * u);
    const auto right = base - normal * (glyphHeadHalfWidth * u);

    juce::Path head;
    head.addTriangle (tip, left, right);
    g.fillPath (head);
}
} // namespace mw::ui
