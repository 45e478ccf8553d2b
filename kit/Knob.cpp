/*
 * Implements the rotary knob. Drag, wheel, arrow-key and double-click input go through
 * ParameterHandle's helpers, and each is refused while readOnly is set. paint draws the track, the
 * optional tints, the value arc, the cap and the focus ring from the parameter's normalised value
 * at paint time. The highlight fade's filter, set in the constructor, keeps a read-only knob from
 * glowing, and paint also ignores the highlight while read-only.
 */
#include "Knob.h"

#include "DrawingHelpers.h"
#include "Palette.h"

namespace mw::ui
{
namespace
{
    // 200 pixels of vertical drag sweep the whole range; Shift makes the drag four times finer.
    constexpr float dragPixelsForFullRange = 200.0f;
    // A drag with Shift moves a quarter as far per pixel, so a full sweep takes 800 pixels.
    constexpr float fineDragScale = 0.25f;

    // The track spans 270 degrees, from 135 degrees left of the top to 135 degrees right of it.
    constexpr float trackHalfSweep = juce::MathConstants<float>::pi * 0.75f;
    constexpr float readOnlyOpacity = 0.35f;
    constexpr float highlightArcAlpha = 0.28f;
    constexpr float highlightCapAlpha = 0.22f;
    constexpr float baseGlow = 0.6f;
    constexpr float highlightGlow = 0.4f;
    // The cap sits inside the arc, inset by 0.13 of the knob plus the stroke; its glow disc
    // reaches 2.5 pixels beyond it.
    constexpr float capInsetPerSize = 0.13f;
    constexpr float capGlowGrowth = 2.5f;
    constexpr float pointerThickness = 2.0f;
    constexpr float pointerInset = 0.09f;
    constexpr float pointerLength = 0.22f;

} // namespace

// The attachment's callback only repaints, because paint reads the value straight from the
// parameter; the nullptr means no undo manager.
Knob::Knob (juce::RangedAudioParameter& parameterToControl, juce::String title, juce::Colour arcColour, bool isBipolar) :
    ParameterHandle (parameterToControl, title),
    colour (arcColour),
    bipolar (isBipolar),
    attachment (
        parameterToControl,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Drag up or down. Shift for finer steps. Double-click resets.");
    // Rejecting every event while read-only keeps the hover and press levels at rest.
    highlight.filter = [this] (const juce::MouseEvent&)
    { return ! readOnly; };
}

Knob::~Knob() = default;

float Knob::strokeThicknessFor (float size) noexcept
{
    // Larger knobs get a heavier arc: 56 pixels and up, 44 and up, and smaller.
    if (size >= 56.0f)
        return 3.5f;

    if (size >= 44.0f)
        return 3.0f;

    return 2.5f;
}

void Knob::mouseDown (const juce::MouseEvent& e)
{
    if (readOnly)
        return;

    // The drag's start point and start value come from here, and mouseDrag measures from them.
    beginDrag (e.position);
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging())
        return;

    const auto scale = e.mods.isShiftDown() ? fineDragScale : 1.0f;
    // Example: 50 pixels up from a start value of 0.4 gives 0.4 + 50 / 200 = 0.65, or 0.4625 with
    // Shift. Measuring from the drag's start rather than from the last event means a drag past
    // either end loses nothing when it comes back.
    const auto value = getDragStartValue() + (getDragStart().y - e.position.y) * scale / dragPixelsForFullRange;
    getParameter().setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void Knob::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void Knob::mouseDoubleClick (const juce::MouseEvent&)
{
    if (readOnly)
        return;

    resetToDefault();
}

void Knob::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! readOnly)
        nudgeByWheel (wheel);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    // Returns false while read-only, so the key press passes on to other components.
    return ! readOnly && nudgeByArrowKey (key);
}

juce::MouseCursor Knob::getMouseCursor()
{
    return readOnly ? juce::MouseCursor::NormalCursor : juce::MouseCursor::UpDownResizeCursor;
}

void Knob::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto m = std::min (w, h);
    const auto thickness = strokeThicknessFor (m);
    const auto cx = w / 2.0f;
    const auto cy = h / 2.0f;
    // The radius is inset by half the stroke so the stroke stays inside the square, plus half a
    // pixel. Example: m = 60 gives a thickness of 3.5 and a radius of 30 - 1.75 - 0.5 = 27.75.
    const auto radius = m / 2.0f - thickness / 2.0f - 0.5f;
    const auto normalised = juce::jlimit (0.0f, 1.0f, getParameter().getValue());
    // Maps 0..1 onto -0.75π..0.75π radians: 0.5 gives 0, the top of the track, where a bipolar arc
    // starts.
    const auto angle = normalised * 2.0f * trackHalfSweep - trackHalfSweep;

    // A transparency layer dims everything drawn below, whatever colour each stroke sets.
    if (readOnly)
        g.beginTransparencyLayer (readOnlyOpacity);

    const auto track = makeArcPath (cx, cy, radius, -trackHalfSweep, trackHalfSweep);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    g.setColour (Palette::controlTrack);
    g.strokePath (track, stroke);

    // A read-only knob gets no ring tint, only the grey track.
    if (ringAlpha > 0.0f && ! readOnly)
    {
        g.setColour (colour.withAlpha (alphaByte (ringAlpha)));
        g.strokePath (track, stroke);
    }

    const auto hl = readOnly ? 0.0f : highlight.getHighlightAmount();

    if (hl > 0.0f)
    {
        g.setColour (colour.withAlpha (alphaByte (highlightArcAlpha * hl)));
        g.strokePath (track, stroke);
    }

    // While read-only no value arc is drawn; the value still shows through the cap's pointer.
    if (! readOnly)
        drawValueArc (g, cx, cy, radius, bipolar ? 0.0f : -trackHalfSweep, angle, colour, thickness, baseGlow + highlightGlow * hl);

    // Example: m = 60 gives an inset of 0.13 × 60 + 3.5 = 11.3 and a cap side of 60 - 22.6 = 37.4.
    // The max keeps the side at 0 on tiny knobs.
    const auto inset = capInsetPerSize * m + thickness;
    const auto side = std::max (m - 2.0f * inset, 0.0f);
    const juce::Rectangle<float> cap ((w - m) / 2.0f + inset, (h - m) / 2.0f + inset, side, side);

    if (hl > 0.0f)
    {
        g.setColour (colour.withAlpha (alphaByte (highlightCapAlpha * hl)));
        g.fillEllipse (cap.getX() - capGlowGrowth, cap.getY() - capGlowGrowth, std::max (side + 2.0f * capGlowGrowth, 0.0f), std::max (side + 2.0f * capGlowGrowth, 0.0f));
    }

    drawKnobCap (g, cap, angle, true, pointerThickness, pointerInset, pointerLength);

    if (shouldDrawFocusRing())
    {
        g.setColour (Palette::focus);
        g.drawEllipse ((w - m) / 2.0f + 1.0f, (h - m) / 2.0f + 1.0f, std::max (m - 2.0f, 0.0f), std::max (m - 2.0f, 0.0f), 1.0f);
    }

    // This pairs with the beginTransparencyLayer above; both test readOnly, which paint does not
    // change in between.
    if (readOnly)
        g.endTransparencyLayer();
}
} // namespace mw::ui
