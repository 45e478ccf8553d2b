#include "GradientMeter.h"

#include "Palette.h"
#include "Typefaces.h"

#include <cmath>
#include <functional>

namespace mw::ui
{
namespace
{
    constexpr float boxCorner = 6.0f;
    constexpr float barWidth = 4.0f;
    constexpr float barGap = 6.0f;
    // Shares of the track height, from the bottom: green up to here, yellow here.
    constexpr double greenUpTo = 0.62;
    constexpr double yellowAt = 0.8;
    // Nothing is lit below this share.
    constexpr float emptyFraction = 0.002f;
    // The bars keep 6 px from the top edge; the 10 px caption sits in the bottom 14 px.
    constexpr float topMargin = 6.0f;
    constexpr float captionHeight = 10.0f;
    constexpr float captionArea = 14.0f;
    constexpr float captionGap = 2.0f;
} // namespace

GradientMeter::GradientMeter (juce::String meterCaption) :
    caption (std::move (meterCaption))
{
    setInterceptsMouseClicks (false, false);
}

void GradientMeter::setLevels (float leftDb, float rightDb)
{
    const auto safe = [] (float db)
    { return std::isnan (db) ? floorDb : db; };

    leftDb = safe (leftDb);
    rightDb = safe (rightDb);

    const std::equal_to<float> same;

    if (same (leftDb, leftLevel) && same (rightDb, rightLevel))
        return;

    leftLevel = leftDb;
    rightLevel = rightDb;
    repaint();
}

float GradientMeter::fractionFor (float levelDb) noexcept
{
    if (std::isnan (levelDb))
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, (levelDb - floorDb) / (ceilingDb - floorDb));
}

juce::Rectangle<float> GradientMeter::getTrackBounds (int channel) const
{
    // The pair (two bars and the gap between them) is centred on the meter.
    const auto pairLeft = static_cast<float> (getWidth()) / 2.0f - (2.0f * barWidth + barGap) / 2.0f;
    const auto x = pairLeft + static_cast<float> (channel) * (barWidth + barGap);
    const auto bottom = static_cast<float> (getHeight()) - (caption.isEmpty() ? topMargin : captionArea + captionGap);
    return { x, topMargin, barWidth, std::max (bottom - topMargin, 0.0f) };
}

void GradientMeter::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const juce::Rectangle<float> box { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) };

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (Palette::fieldOutline);
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    const float levels[] = { leftLevel, rightLevel };

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto track = getTrackBounds (channel);
        g.setColour (Palette::fieldFill);
        g.fillRect (track);

        const auto f = fractionFor (levels[channel]);

        if (f <= emptyFraction || track.isEmpty())
            continue;

        // The gradient spans the whole track from its bottom (green) to its top (red), through the
        // yellow of the second band.
        juce::ColourGradient gradient (Palette::ledGreen, track.getX(), track.getBottom(), Palette::meterRed, track.getX(), track.getY(), false);
        gradient.addColour (greenUpTo, Palette::ledGreen);
        gradient.addColour (yellowAt, Palette::bandColours[1]);
        g.setGradientFill (gradient);
        g.fillRect (track.withTop (track.getBottom() - f * track.getHeight()));
    }

    if (caption.isNotEmpty())
    {
        g.setColour (Palette::dimText);
        g.setFont (makeSansFont (captionHeight, sansSemiBoldWeight));
        g.drawText (caption, juce::Rectangle<float> (0.0f, h - captionArea, w, captionHeight), juce::Justification::centred, true);
    }
}
} // namespace mw::ui
