/*
 * Converts linear peaks to clamped dB, applies the fall ballistics and paints two bars.
 * setLevelsAt takes the time since the previous call (33 ms on the first call, at most 0.5 s). It
 * lets each bar jump straight up to a higher level but fall no faster than 24 dB per second over
 * that time, and it repaints only when a bar moved. paint maps each level linearly from floorDb to
 * ceilingDb, green up to the 0 dB line and red above it.
 */
#include "StripMeter.h"

#include "Palette.h"
#include "Typefaces.h"

#include <cmath>

namespace qm::ui
{
namespace
{
    constexpr float fallDbPerSecond = 24.0f;
    /** One step never spans more than this, so a meter hidden for a while falls at most 12 dB. */
    constexpr float longestStepSeconds = 0.5f;
    /** The step assumed for the first update: one editor tick. */
    constexpr float firstStepSeconds = 0.033f;
    /** 0xd9 of 255: the green part of a bar. */
    constexpr juce::uint8 greenAlpha = 0xd9;

    using mw::ui::Palette;

    float peakToDb (float peak)
    {
        // Zero, negative and NaN peaks go to the floor (NaN fails peak > 0). +infinity goes to the
        // ceiling. This also keeps log10 away from zero.
        if (! (peak > 0.0f) || ! std::isfinite (peak))
            return peak > 0.0f ? StripMeter::ceilingDb : StripMeter::floorDb;

        // For example, a peak of 0.5 gives -6.02 dB, and a peak of 4.0 gives 12.04 dB, clamped to
        // +6.
        return juce::jlimit (StripMeter::floorDb, StripMeter::ceilingDb, 20.0f * std::log10 (peak));
    }
} // namespace

StripMeter::StripMeter (const juce::String& captionText, const juce::String& name) :
    caption (captionText)
{
    setTitle (name + " level");
    setTooltip (name + " level: peak, left and right (red above 0 dBFS)");
}

StripMeter::~StripMeter() = default;

void StripMeter::setLevels (float leftPeak, float rightPeak)
{
    setLevelsAt (leftPeak, rightPeak, juce::Time::getMillisecondCounter());
}

void StripMeter::setLevelsAt (float leftPeak, float rightPeak, juce::uint32 nowMs)
{
    // The unsigned subtraction still gives the right interval across a counter wrap. Two calls 100
    // ms apart give dt = 0.1 s and let a bar fall 2.4 dB.
    const auto dt = lastUpdate == 0 ? firstStepSeconds
                                    : juce::jlimit (0.0f, longestStepSeconds, static_cast<float> (nowMs - lastUpdate) * 0.001f);
    lastUpdate = nowMs;

    const auto fall = fallDbPerSecond * dt;
    const float peaks[2] { leftPeak, rightPeak };
    auto changed = false;

    for (int i = 0; i < 2; ++i)
    {
        auto target = peakToDb (peaks[i]);

        // A bar at -10 dB with a new peak at -30 dB falls only to about -10.79 dB over a 33 ms
        // step.
        if (target < levels[i])
            target = std::max (levels[i] - fall, target);

        if (! juce::approximatelyEqual (target, levels[i]))
        {
            levels[i] = target;
            changed = true;
        }
    }

    if (changed)
        repaint();
}

void StripMeter::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto bw = std::max (w - 4.0f, 0.0f), bh = std::max (h - 12.0f, 0.0f);
    constexpr float corner = 2.5f;

    g.setColour (Palette::recessFill);
    g.fillRoundedRectangle (2.0f, 0.0f, bw, bh, corner);
    g.setColour (Palette::fieldOutline);
    g.drawRoundedRectangle (2.5f, 0.5f, bw - 1.0f, bh - 1.0f, corner, 1.0f);

    const auto iw = std::max (bw - 4.0f, 0.0f), ih = std::max (bh - 4.0f, 0.0f);
    const auto yb = ih + 2.0f;
    // 0 dB sits at 54 / 60 of the way up the -54..+6 dB scale.
    const auto y0 = yb - 0.9f * ih;
    const auto barWidth = (iw - 1.0f) / 2.0f;

    for (int i = 0; i < 2; ++i)
    {
        const auto f = (levels[i] - floorDb) / (ceilingDb - floorDb);

        if (f <= 0.0f)
            continue;

        const auto yt = yb - ih * f;
        const auto x = 4.0f + static_cast<float> (i) * (barWidth + 1.0f);
        // The green part stops at the 0 dB line; only a bar reaching above it gets the red
        // segment.
        const auto greenTop = std::max (yt, y0);

        g.setColour (Palette::ledGreen.withAlpha (greenAlpha));
        g.fillRect (x, greenTop, barWidth, yb - greenTop);

        if (yt < y0)
        {
            g.setColour (Palette::meterRed);
            g.fillRect (x, yt, barWidth, y0 - yt);
        }
    }

    g.setColour (Palette::separator);
    // Drawn after the bars, so the 0 dB mark stays visible over them.
    g.fillRect (4.0f, y0, iw, 1.0f);

    g.setFont (mw::ui::makeSansFont (8.0f, mw::ui::sansSemiBoldWeight).withExtraKerningFactor (0.06f));
    g.setColour (Palette::dimText);
    g.drawText (caption, juce::Rectangle<float> (0.0f, h - 11.0f, w, 11.0f), juce::Justification::centred, false);
}
} // namespace qm::ui
