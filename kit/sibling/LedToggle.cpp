/*
 * Implements the lamp toggle on top of a parameter handle. An attachment repaints on every change
 * to the parameter, and a mouse release or Space/Return calls toggle, which reads the normalised
 * value and writes the opposite extreme through the handle's setValue. Painting derives everything
 * from the normalised value, `held` and the highlight amount. While lit, the fill and outline are
 * tinted toward the lamp colour, and a focus ring is drawn on top when the handle asks for one.
 */
#include "LedToggle.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "SiblingPalette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    constexpr float boxCorner = 4.0f;
    constexpr float focusCorner = 4.5f;
    constexpr float litFillShare = 0.16f;
    constexpr float litOutlineShare = 0.75f;
    constexpr float highlightOutlineShare = 0.5f;
    // The lit outline brightens toward white: 255 - (255 - c) / 1.3.
    constexpr float brightenDivisor = 1.3f;
    // The 5 px lamp sits 4.5 px in, its 9 px glow 2 px further out.
    constexpr float lampX = 4.5f;
    constexpr float lampSize = 5.0f;
    constexpr float glowX = 2.5f;
    constexpr float glowOffset = 2.0f;
    constexpr float glowSize = 9.0f;
    constexpr float lampHalf = 2.5f;
    constexpr juce::uint8 glowAlpha = 0x59;
    constexpr juce::uint8 heldRingAlpha = 0x99;
    constexpr float textLeft = 12.5f;
    constexpr float textHeight = 10.0f;
    constexpr float textKerning = 0.02f;
} // namespace

// The attachment's callback only repaints and no undo manager is passed; paint reads the parameter
// itself, so the lamp follows every change to it.
LedToggle::LedToggle (juce::RangedAudioParameter& parameterToControl, juce::String label, juce::Colour lampColour, juce::String title) :
    ParameterHandle (parameterToControl, title),
    text (std::move (label)),
    colour (lampColour),
    attachment (
        parameterToControl,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Click, Space or Return switches it.");
}

LedToggle::~LedToggle() = default;

void LedToggle::toggle()
{
    // Normalised 0.5 is the on threshold here, in isLit and in paint. For example, 0.7 counts as
    // on, so the target is 0, which is converted back to the parameter's own range before setting.
    const auto target = getParameter().getValue() >= 0.5f ? 0.0f : 1.0f;
    setValue (getParameter().convertFrom0to1 (target));
}

bool LedToggle::isLit() const
{
    // `held` keeps the lamp dark even while the parameter is on; paint then marks that case with a
    // ring.
    return getParameter().getValue() >= 0.5f && ! held;
}

void LedToggle::mouseUp (const juce::MouseEvent& e)
{
    // Acts on release inside the control, as a button does.
    if (e.mouseWasClicked() && getLocalBounds().toFloat().contains (e.position))
        toggle();
}

bool LedToggle::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();

    // With Shift, Command or Alt held, these keys return false and stay available to other key
    // handlers.
    if ((code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey) && ! mods.isShiftDown() && ! mods.isCommandDown() && ! mods.isAltDown())
    {
        toggle();
        return true;
    }

    return false;
}

void LedToggle::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto t = highlight.getHighlightAmount();
    const bool on = isLit();
    const juce::Rectangle<float> box { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) };

    g.setColour (on ? Palette::fieldFill.interpolatedWith (colour, litFillShare) : Palette::fieldFill);
    g.fillRoundedRectangle (box, boxCorner);

    const auto outlineBase = on ? Palette::fieldFill.interpolatedWith (colour, litOutlineShare) : SiblingPalette::unlitOutline;
    const auto outlineTarget = on ? raisedToward255 (colour, brightenDivisor) : Palette::dimText;
    // Only half the highlight amount is applied, so a full highlight moves the outline halfway to
    // its target.
    g.setColour (outlineBase.interpolatedWith (outlineTarget, t * highlightOutlineShare));
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    // Centres the lamp on the half-pixel-inset box: for h = 20, lampY = 8, so the lamp spans 8 to
    // 13.
    const auto lampY = h / 2.0f + 0.5f - lampHalf;
    const juce::Rectangle<float> lamp { lampX, lampY, lampSize, lampSize };

    if (on)
    {
        g.setColour (colour.withAlpha (glowAlpha));
        g.fillEllipse (glowX, lampY - glowOffset, glowSize, glowSize);
        g.setColour (colour);
    }
    else
    {
        g.setColour (Palette::unlitFill);
    }

    g.fillEllipse (lamp);

    if (held && getParameter().getValue() >= 0.5f)
    {
        g.setColour (colour.withAlpha (heldRingAlpha));
        g.drawEllipse (lamp, 1.0f);
    }

    g.setColour (on ? colour : Palette::mutedText);
    g.setFont (makeSansFont (textHeight, sansSemiBoldWeight).withExtraKerningFactor (textKerning));
    // The text starts right of the lamp, and its width is clamped at zero on narrow controls.
    g.drawText (text, juce::Rectangle<float> (textLeft, 0.5f, std::max (w - textLeft - 0.5f, 0.0f), std::max (h - 1.0f, 0.0f)), juce::Justification::centredLeft, true);

    if (shouldDrawFocusRing())
    {
        g.setColour (Palette::focus);
        // The focus ring uses the full bounds, outside the 0.5 px inset box.
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, focusCorner, 1.0f);
    }
}
} // namespace mw::ui
