#include "LevelDial.h"

#include "BandCardHeader.h"
#include "ControlInput.h"
#include "DrawingHelpers.h"
#include "HighlightFade.h"
#include "Palette.h"
#include "ValueFormat.h"

namespace qm::ui
{
namespace
{
    /** 0 dB sits half way along the travel, straight up. */
    constexpr float unityPosition = 0.5f;
    /** The view's top when no provider says otherwise. */
    constexpr int defaultTopDb = 12;
    /** A level counts as above the view's top only beyond this margin, so a level set exactly at
        the top never lights the dot through rounding. */
    constexpr float overTopMargin = 0.0001f;

    // 200 px of drag sweep the whole travel, 1000 px with Shift; the wheel and keys step as the
    // kit's dials do.
    constexpr float dragStep = 0.005f, fineDragStep = 0.001f;

    // The track spans 270 degrees, 135 degrees either side of straight up.
    constexpr float trackHalfSweep = juce::MathConstants<float>::pi * 0.75f;

    // Paint geometry, in units of a 96th of the dial's smaller side.
    constexpr float unitsPerSide = 96.0f;
    constexpr float trackRadius = 41.0f, trackThickness = 6.0f, arcThickness = 3.0f;
    constexpr float overDotHalo = 10.0f, overDotCore = 5.5f;
    constexpr float capInset = 17.0f, capGlowGrowth = 5.0f, capBedGrowth = 3.0f;
    constexpr float pointerThickness = 2.4f, pointerInset = 0.06f, pointerLength = 0.22f;

    /** The arc and glows: the band colour 45 % of the way to white. */
    constexpr float arcWhiteBlend = 0.45f;
    /** The dot's core: the band colour a quarter of the way to white over a halo at 0x59 alpha. */
    constexpr float overDotWhiteBlend = 0.25f;
    constexpr juce::uint8 overDotHaloAlpha = 0x59;
    constexpr float trackHighlightAlpha = 0.3f, capHighlightAlpha = 0.26f;
    /** The value arc's glow: half at rest, full when fully lit. */
    constexpr float restGlow = 0.5f;

    juce::uint8 alphaByte (float alpha)
    {
        return static_cast<juce::uint8> (juce::roundToInt (juce::jlimit (0.0f, 1.0f, alpha) * 255.0f));
    }
} // namespace

LevelDial::LevelDial (juce::RangedAudioParameter& level, int band) :
    ParameterHandle (level, "Band " + juce::String (band + 1) + " level"),
    bandIndex (band),
    attachment (
        level,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Band level. Drag up or down; double-click resets. Arrow keys step.");
}

LevelDial::~LevelDial() = default;

int LevelDial::getTopDb() const
{
    return std::max (rangeProvider != nullptr ? rangeProvider() : defaultTopDb, 1);
}

float LevelDial::getPosition() const
{
    return mw::ui::levelDbToPosition (getValue(), getTopDb(), unityPosition);
}

void LevelDial::setPosition (float position)
{
    auto& level = getParameter();
    const auto& range = level.getNormalisableRange();
    const auto db = mw::ui::levelPositionToDb (std::max (position, 0.0f), getTopDb(), unityPosition);
    level.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (db)));
}

void LevelDial::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.position);
    dragStartPosition = getPosition();
}

void LevelDial::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging())
        return;

    const auto step = e.mods.isShiftDown() ? fineDragStep : dragStep;
    setPosition (dragStartPosition + (getDragStart().y - e.position.y) * step);
}

void LevelDial::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LevelDial::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

void LevelDial::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    const auto direction = mw::ui::wheelStepDirection (wheel);

    if (direction != 0.0f)
        stepPosition (direction * mw::ui::wheelNotchStep);
}

bool LevelDial::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Command shortcuts go on to the editor frame (undo, redo) and the host.
    if (mods.isCommandDown() || mods.isCtrlDown())
        return false;

    const auto direction = mw::ui::arrowKeyDirection (key);

    if (direction == 0.0f)
        return false;

    stepPosition (direction * (mods.isShiftDown() ? mw::ui::fineArrowKeyStep : mw::ui::arrowKeyStep));
    return true;
}

void LevelDial::stepPosition (float delta)
{
    beginGesture();
    setPosition (getPosition() + delta);
    endGesture();
}

juce::MouseCursor LevelDial::getMouseCursor()
{
    return juce::MouseCursor::UpDownResizeCursor;
}

void LevelDial::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto m = std::min (w, h);
    const auto u = m / unitsPerSide;
    const auto cx = w / 2.0f, cy = h / 2.0f;
    const auto radius = trackRadius * u;
    const auto colour = mw::ui::bandColour (bandIndex);
    const auto arcColour = colour.interpolatedWith (juce::Colours::white, arcWhiteBlend);
    const auto t = mw::ui::highlightAmount (highlight.hover, highlight.press);
    const auto angle = juce::jlimit (0.0f, 1.0f, getPosition()) * 2.0f * trackHalfSweep - trackHalfSweep;

    const auto track = mw::ui::makeArcPath (cx, cy, radius, -trackHalfSweep, trackHalfSweep);
    const juce::PathStrokeType stroke (trackThickness * u, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    g.setColour (mw::ui::Palette::levelTrack);
    g.strokePath (track, stroke);

    if (ringAlpha > 0.0f)
    {
        g.setColour (arcColour.withAlpha (alphaByte (ringAlpha)));
        g.strokePath (track, stroke);
    }

    if (t > 0.0f)
    {
        g.setColour (arcColour.withAlpha (alphaByte (t * trackHighlightAlpha)));
        g.strokePath (track, stroke);
    }

    mw::ui::drawValueArc (g, cx, cy, radius, 0.0f, angle, arcColour, arcThickness * u, restGlow + (1.0f - restGlow) * t);

    if (getValue() > static_cast<float> (getTopDb()) + overTopMargin)
    {
        const auto end = mw::ui::pointOnCircle (cx, cy, radius, trackHalfSweep);
        g.setColour (colour.withAlpha (overDotHaloAlpha));
        g.fillEllipse (juce::Rectangle<float> (overDotHalo * u, overDotHalo * u).withCentre (end));
        g.setColour (colour.interpolatedWith (juce::Colours::white, overDotWhiteBlend));
        g.fillEllipse (juce::Rectangle<float> (overDotCore * u, overDotCore * u).withCentre (end));
    }

    const juce::Rectangle<float> square ((w - m) / 2.0f, (h - m) / 2.0f, m, m);
    const auto capDiameter = std::max (m - 2.0f * capInset * u, 0.0f);
    const juce::Rectangle<float> cap (square.getX() + capInset * u, square.getY() + capInset * u, capDiameter, capDiameter);

    if (t > 0.0f)
    {
        g.setColour (arcColour.withAlpha (alphaByte (t * capHighlightAlpha)));
        g.fillEllipse (cap.expanded (capGlowGrowth * u));
    }

    g.setColour (mw::ui::Palette::capBed);
    g.fillEllipse (cap.expanded (capBedGrowth * u));
    mw::ui::drawKnobCap (g, cap, angle, true, pointerThickness * u, pointerInset, pointerLength);

    if (shouldDrawFocusRing())
    {
        g.setColour (mw::ui::Palette::focus);
        g.drawEllipse (square.reduced (0.5f), 1.0f);
    }
}
} // namespace qm::ui
