/*
 * Draws the smoothed stereo correlation as a bar that grows left or right from the track's centre,
 * with a low mark and the figure, in either a one-line compact layout or a full layout with a
 * title and a -1, 0, +1 scale. setCorrelation advances the smoothing and the hold by one step and
 * repaints, and paint picks the layout from the compact flag. Below zero, both the bar and the
 * figure switch to the warning colour; the mark switches whenever the held low is below zero.
 */
#include "CorrelationMeter.h"

#include "Palette.h"
#include "Typefaces.h"

namespace qm::ui
{
namespace
{
    /** Fraction of the distance to the new figure covered per tick. */
    constexpr float smoothing = 0.25f;

    using mw::ui::Palette;

    const juce::Colour valueColour = Palette::brightText;
    /** A negative figure: parts of the signal cancel in mono. */
    const juce::Colour negativeColour = Palette::warningOrange;
    const juce::Colour scaleColour = Palette::mutedText;
    const juce::Colour markColour = Palette::dimText;
    const juce::Colour trackColour = Palette::fieldFill;
    /** The bar from the centre: 0xd9 of 255 in the compact layout, 0xbf in the full one. */
    constexpr juce::uint8 compactBarAlpha = 0xd9, fullBarAlpha = 0xbf;

    /** Position of a correlation -1..+1 across a track that starts at x0 and is `width` wide. */
    float positionOf (float correlation, float x0, float width)
    {
        // Maps -1 to x0, 0 to the middle and +1 to x0 + width: with x0 = 10 and width 100, a
        // correlation of 0.5 lands at 85.
        return x0 + (correlation + 1.0f) / 2.0f * width;
    }
} // namespace

CorrelationMeter::CorrelationMeter()
{
    setTitle ("Stereo correlation");
    setTooltip ("Stereo correlation of the output: +1 mono, 0 fully wide, below 0 parts that cancel in mono "
                "(the bar's low mark holds a moment)");
}

CorrelationMeter::~CorrelationMeter() = default;

void CorrelationMeter::setCorrelation (float correlation)
{
    // One-pole smoothing: stepping from 1.0 towards -1.0, the shown value is 0.5 after one call
    // and 0.125 after two.
    value += (correlation - value) * smoothing;

    // The mark drops to any lower value at once and restarts the hold. Otherwise it waits out
    // holdTicks calls, then takes the current value, which may be higher, and the hold starts
    // again. holdCount starts at 0, so the first call sets the mark.
    if (held > value || holdCount <= 0)
    {
        held = value;
        holdCount = holdTicks;
    }
    else
    {
        --holdCount;
    }

    repaint();
}

juce::String CorrelationMeter::formatValue (float v)
{
    return (v >= 0.0f ? "+" : "") + juce::String (v, 2);
}

void CorrelationMeter::paint (juce::Graphics& g)
{
    if (compact)
        paintCompact (g);
    else
        paintFull (g);
}

void CorrelationMeter::paintCompact (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto font = mw::ui::makeMonoFont (8.5f);
    g.setFont (font);

    // The label and value columns are sized from the font's own widths, and the track takes what
    // is left between them.
    const auto lw = font.getStringWidthFloat ("-1") + 4.0f;
    const auto vw = font.getStringWidthFloat ("+0.00") + 2.0f;

    g.setColour (scaleColour);
    g.drawText ("-1", juce::Rectangle<float> (0.0f, 0.0f, lw, h), juce::Justification::centredLeft, false);

    const auto negative = value < 0.0f;
    g.setColour (negative ? negativeColour : valueColour);
    g.drawText (formatValue (value), juce::Rectangle<float> (w - vw, 0.0f, vw, h), juce::Justification::centredRight, false);

    // The track sits 4 px high around the vertical centre and stops 4 px short of the value
    // column.
    const auto x0 = lw, y0 = h / 2.0f - 2.0f, tw = w - lw - vw - 4.0f;
    constexpr float trackHeight = 4.0f, corner = 2.0f;
    g.setColour (trackColour);
    g.fillRoundedRectangle (x0, y0, tw, trackHeight, corner);

    const auto xc = x0 + tw / 2.0f, xv = positionOf (value, x0, tw);
    g.setColour ((negative ? negativeColour : Palette::cyan).withAlpha (compactBarAlpha));
    // The bar runs from the centre to the value in either direction; std::min and std::abs keep
    // its width positive for negative correlations.
    g.fillRoundedRectangle (std::min (xv, xc), y0, std::abs (xv - xc), trackHeight, corner);

    g.setColour (Palette::outline);
    g.fillRect (xc - 0.5f, y0 - 2.0f, 1.0f, 8.0f);

    // The mark keeps the warning colour while the held low is negative, even after the current
    // value has recovered.
    g.setColour (held < 0.0f ? negativeColour : markColour);
    g.fillRect (positionOf (held, x0, tw) - 0.75f, y0 - 1.0f, 1.5f, 6.0f);
}

void CorrelationMeter::paintFull (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    // The track is inset 2 px on each side; the width is clamped at zero for a meter narrower than
    // 4 px.
    const auto tw = std::max (w - 4.0f, 0.0f), xc = tw / 2.0f + 2.0f;
    const auto negative = value < 0.0f;

    g.setColour (trackColour);
    g.fillRoundedRectangle (2.0f, 14.0f, tw, 8.0f, 3.0f);
    g.setColour (Palette::fieldOutline);
    g.drawRoundedRectangle (2.0f, 14.0f, tw, 8.0f, 3.0f, 1.0f);

    g.setColour (Palette::separator);
    // The centre tick is rounded to a whole pixel, so the 1 px line falls on a single column.
    g.fillRect (static_cast<float> (juce::roundToInt (xc)), 12.0f, 1.0f, 12.0f);

    const auto xv = positionOf (value, 2.0f, tw);
    g.setColour ((negative ? negativeColour : Palette::steelBlue).withAlpha (fullBarAlpha));
    g.fillRect (std::min (xv, xc), 15.0f, std::abs (xv - xc), 6.0f);

    g.setColour (held < 0.0f ? negativeColour : markColour);
    g.fillRect (positionOf (held, 2.0f, tw) - 0.75f, 13.0f, 1.5f, 10.0f);

    g.setFont (mw::ui::makeSansFont (10.0f, mw::ui::sansSemiBoldWeight).withExtraKerningFactor (0.06f));
    g.setColour (scaleColour);
    g.drawText ("CORRELATION", juce::Rectangle<float> (0.0f, 0.0f, w, 12.0f), juce::Justification::centredLeft, false);

    g.setFont (mw::ui::makeMonoFont (10.0f));
    g.setColour (markColour);
    g.drawText (formatValue (value), juce::Rectangle<float> (0.0f, 0.0f, w, 12.0f), juce::Justification::centredRight, false);

    g.setColour (scaleColour);
    g.drawText ("-1", juce::Rectangle<float> (2.0f, 24.0f, 20.0f, 11.0f), juce::Justification::centredLeft, false);
    g.drawText ("0", juce::Rectangle<float> (xc - 10.0f, 24.0f, 20.0f, 11.0f), juce::Justification::centred, false);
    // The "+1" label sits right-aligned in a 20 px box that ends at the track's right edge, tw +
    // 2.
    g.drawText ("+1", juce::Rectangle<float> (tw + 2.0f - 20.0f, 24.0f, 20.0f, 11.0f), juce::Justification::centredRight, false);
}
} // namespace qm::ui
