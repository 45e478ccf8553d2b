#include "StereoRadar.h"

#include "BandCardHeader.h"
#include "DrawingHelpers.h"
#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    /** 89 of 255: the dashed centre line. */
    constexpr juce::uint8 centreLineAlpha = 89;

    /** The normal geometry is a 92 by 56 design, scaled uniformly into the component less a margin of
    4 pixels across and 6 down: pivot 50 units from the top, radius 44 units. */
    constexpr float designWidth = 92.0f;
    constexpr float designHeight = 56.0f;
    constexpr float designMarginX = 4.0f;
    constexpr float designMarginY = 6.0f;
    constexpr float designPivotY = 50.0f;
    constexpr float designTop = 3.0f;
    constexpr float designRadius = 44.0f;
    /** Compact: the pivot 9 pixels above the bottom, leaving room for the L and R labels; the radius
    fills the height less 16 pixels, fits the width less 27, and is never below 8. */
    constexpr float compactPivotFromBottom = 9.0f;
    constexpr float compactHeightMargin = 16.0f;
    constexpr float compactWidthMargin = 27.0f;
    constexpr float compactMinimumRadius = 8.0f;

    /** The fan opens 45 degrees each way at full width and takes presses 6 degrees beyond its edge;
    fan and wedges are never drawn narrower than 1.5 degrees. */
    const float fanHalfAngleAtFullWidth = juce::degreesToRadians (45.0f);
    const float hitMargin = juce::degreesToRadians (6.0f);
    const float minimumDrawnAngle = juce::degreesToRadians (1.5f);

    /** Drags: 200 pixels sweep the whole range, four times as many with Shift. */
    constexpr float dragPixelsForFullRange = 200.0f;
    constexpr float fineDragFactor = 0.25f;

    juce::Path makeWedge (juce::Point<float> pivot, float radius, float fromAngle, float toAngle)
    {
        juce::Path wedge;
        wedge.startNewSubPath (pivot);
        wedge.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, fromAngle, toAngle, false);
        wedge.closeSubPath();
        return wedge;
    }

    juce::Path dashed (const juce::Path& source, float thickness, float dash, float gap)
    {
        const float pattern[] { dash, gap };
        juce::Path result;
        juce::PathStrokeType (thickness).createDashedStroke (result, source, pattern, 2);
        return result;
    }
} // namespace

StereoRadar::StereoRadar (juce::RangedAudioParameter& width, juce::RangedAudioParameter& spread, int band) :
    ParameterHandle (width, "Band " + juce::String (band + 1) + " width and spread"),
    spreadParameter (spread),
    bandIndex (band),
    widthAttachment (
        width,
        [this] (float)
        { repaint(); },
        nullptr),
    spreadAttachment (
        spread,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Centre fan: width. Outer wedges: spread. Drag up or down; double-click resets.");
    setWantsKeyboardFocus (false);
}

StereoRadar::~StereoRadar()
{
    // The editor may close in the middle of a drag; the gesture it opened must not stay open.
    endDrag();
}

StereoRadar::Geometry StereoRadar::getGeometry() const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (compact)
        return { { w / 2.0f, h - compactPivotFromBottom },
                 juce::jmax (juce::jmin (h - compactHeightMargin, (w - compactWidthMargin) / 2.0f), compactMinimumRadius) };

    const auto scale = juce::jmin ((h - designMarginY) / designHeight, (w - designMarginX) / designWidth);
    return { { w / 2.0f, designPivotY * scale + designTop }, designRadius * scale };
}

bool StereoRadar::isOverWidthFan (juce::Point<float> position) const
{
    const auto pivot = getGeometry().pivot;
    const auto angle = std::abs (std::atan2 (position.x - static_cast<float> (getWidth()) / 2.0f, pivot.y - position.y));
    return angle <= widthParameter().getValue() * fanHalfAngleAtFullWidth + hitMargin;
}

juce::RangedAudioParameter& StereoRadar::parameterAt (juce::Point<float> position) const
{
    return isOverWidthFan (position) ? widthParameter() : spreadParameter;
}

void StereoRadar::endDrag()
{
    if (auto* dragged = std::exchange (dragParameter, nullptr))
        dragged->endChangeGesture();
}

void StereoRadar::mouseDown (const juce::MouseEvent& e)
{
    // A press while a drag is open (a second pointer) closes that drag first: gestures never nest.
    endDrag();

    auto& target = parameterAt (e.position);
    dragParameter = &target;
    dragIsWidth = &target == &widthParameter();
    target.beginChangeGesture();
    dragStartY = e.position.y;
    dragStartValue = target.getValue();
    repaint();
}

void StereoRadar::mouseDrag (const juce::MouseEvent& e)
{
    if (dragParameter == nullptr)
        return;

    const auto speed = e.mods.isShiftDown() ? fineDragFactor : 1.0f;
    const auto value = dragStartValue + (dragStartY - e.position.y) * speed / dragPixelsForFullRange;
    dragParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void StereoRadar::mouseUp (const juce::MouseEvent&)
{
    if (dragParameter == nullptr)
        return;

    endDrag();
    repaint();
}

void StereoRadar::mouseDoubleClick (const juce::MouseEvent& e)
{
    auto& target = parameterAt (e.position);
    target.beginChangeGesture();
    target.setValueNotifyingHost (target.getDefaultValue());
    target.endChangeGesture();
}

juce::MouseCursor StereoRadar::getMouseCursor()
{
    return juce::MouseCursor::UpDownResizeCursor;
}

void StereoRadar::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto [pivot, radius] = getGeometry();
    const auto k = radius / designRadius;
    const auto bandColour = mw::ui::bandColour (bandIndex);

    // Box.
    const juce::Rectangle<float> box (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    constexpr float boxCorner = 8.0f;
    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (Palette::fieldOutline);
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    // Glows: hover lights the side under the mouse, a press the side it hit.
    const auto hoverGlow = 0.55f * smoothStep (highlight.hover);
    const auto pressGlow = smoothStep (highlight.press);
    const auto hoverOnFan = isOverWidthFan (highlight.lastMousePosition);
    const auto fanGlow = juce::jmax (hoverOnFan ? hoverGlow : 0.0f, dragIsWidth ? pressGlow : 0.0f);
    const auto wedgeGlow = juce::jmax (hoverOnFan ? 0.0f : hoverGlow, dragIsWidth ? 0.0f : pressGlow);

    // Grid: half circles at 15, 30 and 44 design units and spokes at 45 and 90 degrees.
    constexpr float gridThickness = 0.8f;
    const juce::PathStrokeType gridStroke (gridThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto halfPi = juce::MathConstants<float>::halfPi;
    juce::Path grid;

    for (const auto ringRadius : { 15.0f * k, 30.0f * k, 44.0f * k })
        grid.addCentredArc (pivot.x, pivot.y, ringRadius, ringRadius, 0.0f, -halfPi, halfPi, true);

    for (const auto spoke : { -halfPi, -halfPi / 2.0f, halfPi / 2.0f, halfPi })
    {
        grid.startNewSubPath (pivot);
        grid.lineTo (pointOnCircle (pivot.x, pivot.y, radius, spoke));
    }

    g.setColour (Palette::gridLine);
    g.strokePath (grid, gridStroke);

    // Fan: a faint fill under a dashed outline. Every alpha below is a resting level plus what a
    // full glow adds to it.
    const auto fanAngle = widthParameter().getValue() * fanHalfAngleAtFullWidth;
    const auto drawnFanAngle = juce::jmax (fanAngle, minimumDrawnAngle);
    const auto fan = makeWedge (pivot, radius, -drawnFanAngle, drawnFanAngle);
    g.setColour (Palette::pointerWhite.withAlpha (alphaByte (0.1f + 0.12f * fanGlow)));
    g.fillPath (fan);
    g.setColour (Palette::pointerWhite.withAlpha (alphaByte (0.55f + 0.4f * fanGlow)));
    g.fillPath (dashed (fan, 0.9f, 3.0f * k, 2.0f * k));

    // Spread wedges: a full spread opens them to the horizontal whatever the width.
    const auto spreadAngle = juce::jmax (spreadParameter.getValue() * (halfPi - fanAngle), minimumDrawnAngle);
    auto wedges = makeWedge (pivot, radius, fanAngle, fanAngle + spreadAngle);
    wedges.addPath (makeWedge (pivot, radius, -(fanAngle + spreadAngle), -fanAngle));
    g.setColour (bandColour.withAlpha (alphaByte (0.22f + 0.18f * wedgeGlow)));
    g.fillPath (wedges);
    g.setColour (bandColour.withAlpha (alphaByte (0.18f + 0.17f * wedgeGlow)));
    g.strokePath (wedges, juce::PathStrokeType (3.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (bandColour);
    g.strokePath (wedges, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Centre line, dashed 2 on 3 pixels, and the pivot.
    juce::Path centreLine;
    centreLine.startNewSubPath (pivot);
    centreLine.lineTo (pivot.x, pivot.y - radius);
    g.setColour (Palette::pointerWhite.withAlpha (centreLineAlpha));
    g.fillPath (dashed (centreLine, gridThickness, 2.0f, 3.0f));

    constexpr float pivotDot = 4.0f;
    g.setColour (Palette::pointerWhite);
    g.fillEllipse (juce::Rectangle<float> (pivotDot, pivotDot).withCentre (pivot));

    // L and R in the bottom corners.
    g.setColour (Palette::dimText);
    g.setFont (makeSansFont (10.0f, sansSemiBoldWeight));
    g.drawText ("L", juce::Rectangle<float> (4.0f, h - 12.0f, 10.0f, 11.0f), juce::Justification::centredLeft, false);
    g.drawText ("R", juce::Rectangle<float> (w - 14.0f, h - 12.0f, 10.0f, 11.0f), juce::Justification::centredRight, false);
}
} // namespace mw::ui
