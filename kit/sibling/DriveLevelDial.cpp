/*
 * Drives two parameters from one round control: the centre cap moves the band's level through the
 * kit's position mapping, and everything outside it moves the drive's normalised value. mouseDown
 * records the target in activeParameter, and the step, reset and release paths compare against it,
 * so an action on the dragged parameter reuses the open gesture. Drive gestures go through the
 * base handle and level gestures straight to the parameter, which is why the destructor closes
 * only a level drag. paint lays out rim, body, level track and cap in units scaled to the smaller
 * side.
 */
#include "DriveLevelDial.h"

#include "BandCardHeader.h"
#include "ControlInput.h"
#include "DrawingHelpers.h"
#include "Palette.h"
#include "SiblingCallbacks.h"
#include "SiblingPalette.h"
#include "ValueFormat.h"

namespace mw::ui
{
namespace
{
    // The whole travel of either parameter takes 200 px of vertical drag; Shift makes it 4 times finer.
    constexpr float dragPixelsForFullRange = 200.0f;
    constexpr float fineDragScale = 0.25f;
    // Dial position of 0 dB, passed to the kit's level mapping; with angleFor it puts 0 dB at 12
    // o'clock.
    constexpr float unityPosition = 0.5f;
    // A level counts as above the range only past a rounding margin.
    constexpr float aboveRangeMargin = 0.0001f;

    // Geometry in units of a 96th of the dial's smaller side; the cap is a third of it.
    constexpr float unitsPerSide = 96.0f;
    // For a 96 px square dial the cap's hit radius is 32 px, which takes in both the drawn cap (36
    // px across) and the level track at radius 27.
    constexpr float capFraction = 1.0f / 3.0f;
    constexpr float rimRadius = 45.0f;
    constexpr float rimThickness = 4.5f;
    constexpr float rimGlowThickness = 10.0f;
    constexpr float rimGlowAlpha = 0.1f;
    constexpr float rimHighlightAlpha = 0.3f;
    constexpr float driveArcBase = 0.6f;
    constexpr float driveArcHighlight = 0.4f;
    constexpr float bodyInset = 22.0f;
    constexpr float bodyGlowGrowth = 6.5f;
    constexpr float bodyGlowAlpha = 0.22f;
    constexpr float bodyRingGrowth = 4.0f;
    constexpr float drivePointerThickness = 3.0f;
    constexpr float drivePointerInset = 0.02f;
    constexpr float drivePointerLength = 0.09f;
    constexpr float levelRadius = 27.0f;
    constexpr float levelTrackThickness = 5.5f;
    constexpr float levelTrackHighlightAlpha = 0.32f;
    constexpr float levelArcThickness = 2.4f;
    constexpr float levelArcBase = 0.5f;
    constexpr float levelArcHighlight = 0.5f;
    constexpr float overRangeOuter = 9.0f;
    constexpr float overRangeOuterAlpha = 0.35f;
    constexpr float overRangeInner = 5.0f;
    constexpr float overRangeInnerWhite = 0.25f;
    constexpr float capInset = 60.0f;
    constexpr float capGlowGrowth = 3.0f;
    constexpr float capGlowAlpha = 0.3f;
    constexpr float levelPointerThickness = 2.0f;
    constexpr float levelPointerInset = 0.09f;
    constexpr float levelPointerLength = 0.26f;
    // The level colour is the band colour 45 % of the way to white.
    constexpr float levelColourWhite = 0.45f;
    // Hover lights a part at most 55 % as strongly as a press does.
    constexpr float hoverShare = 0.55f;

    // The track spans 270 degrees: a value v sits at 270 v - 135 degrees from 12 o'clock.
    float angleFor (float v)
    {
        // Example: v = 0 gives -135 degrees (lower left), 0.5 gives 0 (top) and 1 gives 135 (lower
        // right).
        return juce::degreesToRadians (270.0f * v - 135.0f);
    }

    // Both tracks run from -trackEnd to trackEnd, the 0 and 1 ends of angleFor.
    const float trackEnd = juce::degreesToRadians (135.0f);

    juce::Rectangle<float> centredSquare (float cx, float cy, float side)
    {
        return { cx - side / 2.0f, cy - side / 2.0f, side, side };
    }
} // namespace

// Both attachments only repaint on change and take no undo manager; edits reach the parameters
// through this class's own calls.
DriveLevelDial::DriveLevelDial (juce::RangedAudioParameter& drive, juce::RangedAudioParameter& level, int band, juce::String title) :
    ParameterHandle (drive, title),
    levelParameter (&level),
    bandIndex (band),
    driveAttachment (
        drive,
        [this] (float)
        { repaint(); },
        nullptr),
    levelAttachment (
        level,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Drag the rim for the drive, the centre for the level. Shift for finer steps. Double-click resets.");
}

DriveLevelDial::~DriveLevelDial()
{
    // The handle ends an open drive gesture itself; a level drag is this dial's to close.
    if (activeParameter != nullptr && activeIsLevel)
        endTargetGesture (*activeParameter);
}

int DriveLevelDial::getLevelTopDb() const
{
    // An empty provider falls back, so the level scale is defined before the owner installs one.
    return levelRangeProvider != nullptr ? levelRangeProvider() : fallbackLevelViewDb;
}

float DriveLevelDial::getLevelDb() const
{
    const auto& range = levelParameter->getNormalisableRange();
    // The normalised value is clamped before conversion and then snapped, so the result lies in
    // the parameter's range and on its legal grid.
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, levelParameter->getValue())));
}

float DriveLevelDial::getLevelPosition() const
{
    return levelDbToPosition (getLevelDb(), getLevelTopDb(), unityPosition);
}

void DriveLevelDial::setLevelPosition (float position)
{
    const auto& range = levelParameter->getNormalisableRange();
    // Positions beyond the track convert to dB that the snap pulls back into the parameter's
    // range.
    const auto db = range.snapToLegalValue (levelPositionToDb (position, getLevelTopDb(), unityPosition));
    levelParameter->setValueNotifyingHost (range.convertTo0to1 (db));
}

bool DriveLevelDial::isLevelAboveRange() const
{
    // Example: with a 12 dB top, a level of 12.00005 dB is not above range, but 12.001 dB is.
    return getLevelDb() > static_cast<float> (getLevelTopDb()) + aboveRangeMargin;
}

bool DriveLevelDial::hitsLevelCap (juce::Point<float> point) const
{
    const auto m = static_cast<float> (std::min (getWidth(), getHeight()));
    const juce::Point<float> centre { static_cast<float> (getWidth()) / 2.0f, static_cast<float> (getHeight()) / 2.0f };
    return point.getDistanceFrom (centre) < m * capFraction;
}

juce::RangedAudioParameter& DriveLevelDial::targetAt (juce::Point<float> point) const
{
    return hitsLevelCap (point) ? *levelParameter : getParameter();
}

void DriveLevelDial::beginTargetGesture (juce::RangedAudioParameter& target)
{
    // The drive goes through the base handle so that it knows its own gesture is open; the level
    // is bracketed directly on its parameter.
    if (&target == &getParameter())
        beginGesture();
    else
        target.beginChangeGesture();
}

void DriveLevelDial::endTargetGesture (juce::RangedAudioParameter& target)
{
    if (&target == &getParameter())
        endGesture();
    else
        target.endChangeGesture();
}

void DriveLevelDial::stepTarget (juce::RangedAudioParameter& target, float step)
{
    // A step on the parameter a drag is holding joins that drag's gesture instead of nesting one.
    const bool ownGesture = &target != activeParameter;

    if (ownGesture)
        beginTargetGesture (target);

    // The level is floored at position 0 but not capped at 1, so a step can carry it past the view
    // top up to the parameter's maximum; the drive's normalised value is clamped to 0..1.
    if (&target == levelParameter)
        setLevelPosition (std::max (getLevelPosition() + step, 0.0f));
    else
        target.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, target.getValue() + step));

    if (ownGesture)
        endTargetGesture (target);
}

void DriveLevelDial::mouseDown (const juce::MouseEvent& e)
{
    // A second press without a release (another pointer) closes the first drag before it starts.
    if (activeParameter != nullptr)
        endTargetGesture (*activeParameter);

    auto& target = targetAt (e.position);
    activeParameter = &target;
    // activeIsLevel keeps its value after mouseUp clears activeParameter, so paint keeps sending
    // the fading press highlight to the part last dragged.
    activeIsLevel = &target == levelParameter;
    beginTargetGesture (target);
    dragStartY = e.position.y;
    // The start value is in the dragged parameter's own units: a level position, or the drive's
    // normalised 0..1.
    dragStartValue = activeIsLevel ? getLevelPosition() : getParameter().getValue();
    repaint();
}

void DriveLevelDial::mouseDrag (const juce::MouseEvent& e)
{
    if (activeParameter == nullptr)
        return;

    const auto scale = e.mods.isShiftDown() ? fineDragScale : 1.0f;
    // Upward movement raises the value: 100 px up adds 0.5, or 0.125 with Shift, to the start
    // value.
    const auto value = (dragStartY - e.position.y) * scale / dragPixelsForFullRange + dragStartValue;

    if (activeIsLevel)
        setLevelPosition (std::max (value, 0.0f));
    else
        getParameter().setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void DriveLevelDial::mouseUp (const juce::MouseEvent&)
{
    // A release with nothing active does nothing; otherwise only the gesture mouseDown opened is
    // closed.
    if (activeParameter == nullptr)
        return;

    endTargetGesture (*activeParameter);
    activeParameter = nullptr;
    repaint();
}

void DriveLevelDial::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The target is the part under the pointer, not the one a drag holds, so a double-click on the
    // cap resets the level.
    auto& target = targetAt (e.position);
    const bool ownGesture = &target != activeParameter;

    if (ownGesture)
        beginTargetGesture (target);

    // getDefaultValue is normalised, so the reset bypasses the level's position mapping and the
    // snapping in setLevelPosition.
    target.setValueNotifyingHost (target.getDefaultValue());

    if (ownGesture)
        endTargetGesture (target);
}

void DriveLevelDial::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A purely horizontal movement counts as a step down, as on the knob.
    const auto direction = wheelStepDirection (wheel);

    if (direction != 0.0f)
        stepTarget (targetAt (e.position), direction * wheelNotchStep);
}

bool DriveLevelDial::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Command shortcuts go on to the editor and the host.
    if (mods.isCommandDown())
        return false;

    // Keys the helper does not treat as arrows give 0 and fall through unhandled.
    const auto direction = arrowKeyDirection (key);

    if (direction == 0.0f)
        return false;

    // Keys ignore the pointer: Alt selects the level, and otherwise the drive is stepped.
    auto& target = mods.isAltDown() ? *levelParameter : getParameter();
    stepTarget (target, direction * (mods.isShiftDown() ? fineArrowKeyStep : arrowKeyStep));
    return true;
}

juce::Colour DriveLevelDial::bandColour() const
{
    return mw::ui::bandColour (bandIndex);
}

void DriveLevelDial::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    const auto m = std::min (w, h);
    // All geometry below is in units u of the smaller side over 96; a 192 px square dial gives u =
    // 2.
    const auto u = m / unitsPerSide;
    const auto colour = bandColour();
    const auto levelColour = colour.interpolatedWith (juce::Colours::white, levelColourWhite);

    // Hover lights the part under the pointer; the press lights the part being dragged.
    const auto hover = hoverShare * smoothStep (highlight.hover);
    const auto press = smoothStep (highlight.press);
    const bool pointerInCap = hitsLevelCap (highlight.lastMousePosition);
    // The rim glows with hover only while the pointer is outside the cap, and with the press only
    // while the drive is the target; the larger share wins. The cap takes the opposite shares.
    const auto rim = std::max (pointerInCap ? 0.0f : hover, activeIsLevel ? 0.0f : press);
    const auto cap = std::max (pointerInCap ? hover : 0.0f, activeIsLevel ? press : 0.0f);

    const juce::PathStrokeType rimStroke (rimThickness * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto rimTrackPath = makeArcPath (cx, cy, rimRadius * u, -trackEnd, trackEnd);
    g.setColour (Palette::controlTrack);
    g.strokePath (rimTrackPath, rimStroke);

    if (rim > 0.0f)
    {
        g.setColour (colour.withAlpha (rimGlowAlpha * rim));
        g.strokePath (rimTrackPath, juce::PathStrokeType (rimGlowThickness * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (colour.withAlpha (rimHighlightAlpha * rim));
        g.strokePath (rimTrackPath, rimStroke);
    }

    // The drive's normalised value is clamped so that the pointer never draws past the track end.
    const auto driveAngle = angleFor (juce::jlimit (0.0f, 1.0f, getParameter().getValue()));
    drawValueArc (g, cx, cy, rimRadius * u, 0.0f, driveAngle, colour, rimThickness * u, driveArcBase + driveArcHighlight * rim);

    // Floored at 0, so a very small dial gets an empty body instead of a negative size; a 96 px
    // dial gives a 74 px body.
    const auto bodySide = std::max (m - bodyInset * u, 0.0f);
    const auto body = centredSquare (cx, cy, bodySide);

    if (rim > 0.0f)
    {
        g.setColour (colour.withAlpha (bodyGlowAlpha * rim));
        g.fillEllipse (body.expanded (bodyGlowGrowth * u));
    }

    g.setColour (Palette::capBed);
    g.fillEllipse (body.expanded (bodyRingGrowth * u));
    drawKnobCap (g, body, driveAngle, false, drivePointerThickness * u, drivePointerInset, drivePointerLength);

    const auto levelTrackPath = makeArcPath (cx, cy, levelRadius * u, -trackEnd, trackEnd);
    const juce::PathStrokeType levelStroke (levelTrackThickness * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (Palette::levelTrack);
    g.strokePath (levelTrackPath, levelStroke);

    if (cap > 0.0f)
    {
        g.setColour (levelColour.withAlpha (levelTrackHighlightAlpha * cap));
        g.strokePath (levelTrackPath, levelStroke);
    }

    // Levels above the view top stop the arc at the track end; the dot drawn next marks them
    // instead.
    const auto levelAngle = angleFor (juce::jlimit (0.0f, 1.0f, getLevelPosition()));
    drawValueArc (g, cx, cy, levelRadius * u, 0.0f, levelAngle, levelColour, levelArcThickness * u, levelArcBase + levelArcHighlight * cap);

    if (isLevelAboveRange())
    {
        const auto mark = pointOnCircle (cx, cy, levelRadius * u, trackEnd);
        g.setColour (colour.withAlpha (overRangeOuterAlpha));
        g.fillEllipse (centredSquare (mark.x, mark.y, overRangeOuter * u));
        g.setColour (colour.interpolatedWith (juce::Colours::white, overRangeInnerWhite));
        g.fillEllipse (centredSquare (mark.x, mark.y, overRangeInner * u));
    }

    // With a 96 px dial the cap is 36 px across.
    const auto capSquare = centredSquare (cx, cy, std::max (m - capInset * u, 0.0f));

    if (cap > 0.0f)
    {
        g.setColour (levelColour.withAlpha (capGlowAlpha * cap));
        g.fillEllipse (capSquare.expanded (capGlowGrowth * u));
    }

    drawKnobCap (g, capSquare, levelAngle, true, levelPointerThickness * u, levelPointerInset, levelPointerLength);

    if (shouldDrawFocusRing())
    {
        g.setColour (Palette::focus);
        const auto side = std::max (m - 1.0f, 0.0f);
        g.drawEllipse (0.5f, 0.5f, side, side, 1.0f);
    }
}
} // namespace mw::ui
