/*
 * Draws a parameter's normalised value as a rounded bar that fills from the left under a caption,
 * and turns mouse, wheel and key input into parameter changes. Pointer, wheel, key and reset
 * handling go to ParameterHandle. The drag step reads the drag's start point and start value back
 * from it to compute each new value. The attachment only repaints on a parameter change, so paint
 * always reads the value from the parameter itself. The highlight amount from `highlight`
 * brightens the caption, the glow and the bar.
 */
#include "AmountBar.h"

#include "Palette.h"
#include "SiblingPalette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    // Pixels of combined drag travel that cover the whole 0 to 1 range; Shift uses the finer
    // count.
    constexpr float pixelsForFullRange = 160.0f;
    constexpr float finePixelsForFullRange = 640.0f;

    constexpr float captionHeight = 10.0f;
    // Above this highlight the caption brightens as for an emphasised bar.
    constexpr float captionHighlight = 0.3f;
    constexpr float emphasisedThickness = 3.4f;
    constexpr float plainThickness = 2.6f;
    // The bar's centre line sits 3 px above the bottom edge.
    constexpr float bottomMargin = 3.0f;
    // Below this value the bar shows as empty.
    constexpr float emptyValue = 0.002f;
    // A muted bar keeps 45 % of the colour's saturation and 62 % of its brightness.
    constexpr float mutedSaturation = 0.45f;
    constexpr float mutedBrightness = 0.62f;
    // Glow alpha unit: (0.45 t + 0.55), with t the highlight amount, times 0.35 when muted or 0.75
    // when plain, times 0.1; layer n takes n times that unit.
    constexpr float glowHighlight = 0.45f;
    constexpr float glowBase = 0.55f;
    constexpr float mutedGlow = 0.35f;
    constexpr float plainGlow = 0.75f;
    constexpr float glowScale = 0.1f;
    // Each glow layer reaches 1.2 times its spread beyond the bar's ends.
    constexpr float glowEndReach = 1.2f;
    constexpr float highlightWhite = 0.12f;
    constexpr float emptyHighlightAlpha = 0.25f;
    constexpr float focusCorner = 2.0f;
} // namespace

// The attachment's value callback only repaints; the value shown is read back from the parameter
// in paint.
AmountBar::AmountBar (juce::RangedAudioParameter& parameterToControl, juce::String barCaption, juce::Colour barColour, juce::String title) :
    ParameterHandle (parameterToControl, title),
    caption (std::move (barCaption)),
    colour (barColour),
    attachment (
        parameterToControl,
        [this] (float)
        { repaint(); },
        nullptr)
{
    setDescription ("Drag sideways or up and down. Shift for finer steps. Double-click resets.");
}

AmountBar::~AmountBar() = default;

juce::Colour AmountBar::getBarColour() const
{
    return muted ? colour.withMultipliedSaturation (mutedSaturation).withMultipliedBrightness (mutedBrightness) : colour;
}

float AmountBar::getBarThickness() const noexcept
{
    return emphasised ? emphasisedThickness : plainThickness;
}

void AmountBar::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.position);
    repaint();
}

void AmountBar::mouseDrag (const juce::MouseEvent& e)
{
    // Drags that ParameterHandle does not report as started are ignored.
    if (! isDragging())
        return;

    // Rightward and upward travel both add: 40 px right and 40 px up give moved = 80, so +0.5 of
    // the range at 1/160, or +0.125 with Shift; the sum is clamped to 0..1.
    const auto perPixel = 1.0f / (e.mods.isShiftDown() ? finePixelsForFullRange : pixelsForFullRange);
    const auto start = getDragStart();
    const auto moved = (e.position.x - start.x) + (start.y - e.position.y);
    getParameter().setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, getDragStartValue() + moved * perPixel));
}

void AmountBar::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void AmountBar::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

void AmountBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    nudgeByWheel (wheel);
}

bool AmountBar::keyPressed (const juce::KeyPress& key)
{
    return nudgeByArrowKey (key);
}

void AmountBar::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto t = highlight.getHighlightAmount();
    const auto barColour = getBarColour();

    g.setFont (makeSansFont (captionHeight, sansSemiBoldWeight));
    g.setColour (emphasised || t > captionHighlight ? Palette::labelText : Palette::dimText);
    g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, w, captionHeight), juce::Justification::centredLeft, true);

    const auto m = getBarThickness();
    // y is the bar's top edge: with h = 24 and the plain 2.6 px thickness it is 19.7, which puts
    // the centre line at 21.
    const auto y = h - bottomMargin - m / 2.0f;
    // Clamped so the filled length never exceeds the width.
    const auto v = juce::jlimit (0.0f, 1.0f, getParameter().getValue());

    g.setColour (SiblingPalette::amountTrack);
    g.fillRoundedRectangle (0.0f, y, w, m, m / 2.0f);

    if (v > emptyValue)
    {
        // At least the thickness long, so a small value still shows as a round dot rather than a
        // sliver.
        const auto length = std::max (w * v, m);
        // Unhighlighted and plain, this is 0.55 × 0.75 × 0.1 ≈ 0.041, giving layer alphas of about
        // 0.041, 0.083 and 0.124; fully highlighted it becomes 0.075.
        const auto glowUnit = (glowHighlight * t + glowBase) * (muted ? mutedGlow : plainGlow) * glowScale;

        // Three layers, widest and faintest first.
        for (int layer = 1; layer <= 3; ++layer)
        {
            // Layer 1 spreads 3 px beyond the bar on every side and layer 3 spreads 1 px; at the
            // ends each layer reaches 1.2 times further, e.g. 3.6 px for layer 1.
            const auto spread = static_cast<float> (4 - layer);
            g.setColour (barColour.withAlpha (static_cast<float> (layer) * glowUnit));
            g.fillRoundedRectangle (-glowEndReach * spread, y - spread, length + 2.0f * glowEndReach * spread, m + 2.0f * spread, m);
        }

        // The highlight mixes up to 12 % white into the bar.
        g.setColour (t > 0.0f ? barColour.interpolatedWith (juce::Colours::white, highlightWhite * t) : barColour);
        g.fillRoundedRectangle (0.0f, y, length, m, m / 2.0f);
    }
    else if (t > 0.0f)
    {
        // An empty bar under a highlight tints the whole track, so the highlight stays visible
        // with nothing filled.
        g.setColour (barColour.withAlpha (emptyHighlightAlpha * t));
        g.fillRoundedRectangle (0.0f, y, w, m, m / 2.0f);
    }

    if (shouldDrawFocusRing())
    {
        g.setColour (Palette::focus);
        // Inset by half a pixel so the 1 px outline falls on whole pixels; the max keeps a tiny
        // component from getting a negative size.
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), focusCorner, 1.0f);
    }
}
} // namespace mw::ui
