/*
 * Shows a parameter as a bar rising in a rounded slot and changes it by vertical drag, up and down
 * keys and double-click. The attachment only repaints on parameter changes, since paint reads the
 * normalised value directly; the highlight amount tints the outline and strengthens the glow and
 * bar.
 */
#include "VerticalFader.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "SiblingPalette.h"

namespace mw::ui
{
namespace
{
    constexpr float dragPixelsForFullRange = 160.0f;
    constexpr float fineDragScale = 0.25f;
    constexpr float keyStep = 0.01f;
    constexpr float fineKeyStep = 0.002f;

    constexpr float slotCorner = 5.0f;
    constexpr float outlineTint = 0.35f;
    // The bar runs 3 px inside the slot at top and bottom, 4 px at the sides.
    constexpr float barMargin = 3.0f;
    constexpr float barSideInset = 4.0f;
    constexpr float barCorner = 2.0f;
    // Below half a pixel the bar would only smear the slot's floor.
    constexpr float minimumBarHeight = 0.5f;
    constexpr float glowReach = 2.5f;
    constexpr float glowCorner = 3.0f;
    constexpr float glowBaseAlpha = 0.18f;
    constexpr float glowHighlightAlpha = 0.22f;
    constexpr float brightenPerHighlight = 0.2f;

} // namespace

VerticalFader::VerticalFader (juce::RangedAudioParameter& parameterToControl, juce::Colour barColour, juce::String title) :
    ParameterHandle (parameterToControl, title),
    colour (barColour),
    attachment (
        parameterToControl,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Drag up or down. Shift for finer steps. Double-click resets.");
}

VerticalFader::~VerticalFader() = default;

void VerticalFader::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.position);
}

void VerticalFader::mouseDrag (const juce::MouseEvent& e)
{
    if (! isDragging())
        return;

    const auto scale = e.mods.isShiftDown() ? fineDragScale : 1.0f;
    // Measured from the drag's start, so each event sets an absolute value. Example: 40 px up from
    // 0.5 gives 0.5 + 40 / 160 = 0.75, or 0.5625 with Shift; the result is clamped to 0..1.
    const auto value = (getDragStart().y - e.position.y) * scale / dragPixelsForFullRange + getDragStartValue();
    getParameter().setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

void VerticalFader::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void VerticalFader::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

bool VerticalFader::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false hands command shortcuts back to the caller.
    if (mods.isCommandDown())
        return false;

    const auto code = key.getKeyCode();

    // Only up and down are handled; every other key, left and right included, is passed on.
    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
        return false;

    // Steps in normalised units: up from 0.5 gives 0.51, or 0.502 with Shift; the result is
    // clamped, mapped into the parameter's range and snapped to a legal value before setValue.
    const auto step = (mods.isShiftDown() ? fineKeyStep : keyStep) * (code == juce::KeyPress::upKey ? 1.0f : -1.0f);
    const auto& range = getParameter().getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, getParameter().getValue() + step);
    setValue (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
    return true;
}

void VerticalFader::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto k = highlight.getHighlightAmount();

    g.setColour (Palette::recessFill);
    g.fillRoundedRectangle (1.0f, 0.0f, std::max (w - 2.0f, 0.0f), h, slotCorner);

    g.setColour (Palette::controlTrack.interpolatedWith (colour, outlineTint * k));
    g.drawRoundedRectangle (1.5f, 0.5f, std::max (w - 3.0f, 0.0f), std::max (h - 1.0f, 0.0f), slotCorner, 1.0f);

    // The bar spans the slot less 3 px at top and bottom: in a 100 px tall fader a value of 0.5
    // gives 47 px, with its top at y 50.
    const auto bar = juce::jlimit (0.0f, 1.0f, getParameter().getValue()) * (h - 2.0f * barMargin);
    const auto top = h - barMargin - bar;

    if (bar > minimumBarHeight)
    {
        // The glow reaches 2.5 px past both ends of the bar and is drawn first, so the bar covers
        // its middle.
        g.setColour (colour.withAlpha (glowBaseAlpha + glowHighlightAlpha * k));
        g.fillRoundedRectangle (1.5f, top - glowReach, std::max (w - 3.0f, 0.0f), std::max (bar + 2.0f * glowReach, 0.0f), glowCorner);

        g.setColour (raisedToward255 (colour, 1.0f + brightenPerHighlight * k));
        g.fillRoundedRectangle (barSideInset, top, std::max (w - 2.0f * barSideInset, 0.0f), bar, barCorner);
    }

    if (shouldDrawFocusRing())
    {
        g.setColour (Palette::focus);
        g.drawRoundedRectangle (1.0f, 0.0f, std::max (w - 2.0f, 0.0f), h, slotCorner, 1.0f);
    }
}
} // namespace mw::ui
