/*
 * Turns each pushed block of stereo samples into gain-scaled (side, mid) points and draws them
 * over a half-disc grid. pushSamples first moves the gain towards 0.7 / peak of the block's finite
 * samples. It then stores one point per finite pair, so count can be below numPoints. paint only
 * reads points, count and the component size. The points already carry the gain, so a resize
 * redraws them without a new push.
 */
#include "StereoScope.h"

#include "Palette.h"
#include "Typefaces.h"

#include <cmath>

namespace qm::ui
{
namespace
{
    // 1 / sqrt (2): rotates (l, r) by 45 degrees into (side, mid) without changing magnitudes. It
    // also places the 45-degree guide lines.
    constexpr float halfSqrt2 = 0.7071f;
    /** The block peak lands at 70 % of the radius. */
    constexpr float targetPeakRadius = 0.7f;
    constexpr float minimumGain = 0.25f, maximumGain = 16.0f;
    /** Below this peak a block counts as silence and keeps the gain. */
    constexpr float silencePeak = 0.00001f;
    /** Fraction of the gap to a higher gain closed per push. */
    constexpr float gainRise = 0.15f;
    constexpr float dotSize = 1.5f;
    /** 0x8c of 255: the dots, so that dense parts of the cloud read brighter. */
    constexpr juce::uint8 dotAlpha = 0x8c;

    using mw::ui::Palette;
} // namespace

StereoScope::StereoScope()
{
    setTitle ("Stereo scope");
    setTooltip ("The output, mid up and side across: mono is a vertical line, a wide sound a wide cloud; "
                "dots that lean towards the sides at the bottom cancel in mono");
    setInterceptsMouseClicks (false, false);
}

StereoScope::~StereoScope() = default;

void StereoScope::pushSamples (const float* left, const float* right)
{
    float peak = 0.0f;

    for (int i = 0; i < numPoints; ++i)
        if (std::isfinite (left[i]) && std::isfinite (right[i]))
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });

    // With gain 1 and a peak of 0.35, the target is 2.0 and the gain rises to 1.15 on this push. A
    // peak of 1.4 gives a target of 0.5, which is taken at once. Near-silence keeps the current
    // gain.
    const auto target = peak > silencePeak ? juce::jlimit (minimumGain, maximumGain, targetPeakRadius / peak) : gain;
    gain = target < gain ? target : gain + (target - gain) * gainRise;

    // Slots at or past count keep older points but are never read.
    count = 0;

    for (int i = 0; i < numPoints; ++i)
    {
        const auto l = left[i], r = right[i];

        if (std::isfinite (l) && std::isfinite (r))
            points[static_cast<size_t> (count++)] = { (l - r) * halfSqrt2 * gain, (l + r) * halfSqrt2 * gain };
    }

    repaint();
}

void StereoScope::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto cx = w / 2.0f, b = h - 2.0f;
    const auto r = std::min (h, w / 2.0f) - 3.0f;
    constexpr float corner = 4.0f;

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    g.setColour (Palette::fieldOutline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, corner, 1.0f);

    g.setColour (Palette::headerLine);
    juce::Path arc;
    arc.addCentredArc (cx, b, r, r, 0.0f, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.strokePath (arc, juce::PathStrokeType (1.0f));
    g.drawLine (cx - halfSqrt2 * r, b - halfSqrt2 * r, cx, b, 1.0f);
    g.drawLine (cx + halfSqrt2 * r, b - halfSqrt2 * r, cx, b, 1.0f);

    g.setColour (Palette::separator);
    g.fillRect (static_cast<float> (juce::roundToInt (cx)), b - r, 1.0f, r);

    g.setFont (mw::ui::makeMonoFont (9.0f));
    g.setColour (Palette::mutedText);
    g.drawText ("L", juce::Rectangle<float> (4.0f, 2.0f, 12.0f, 10.0f), juce::Justification::centredLeft, false);
    g.drawText ("R", juce::Rectangle<float> (w - 16.0f, 2.0f, 12.0f, 10.0f), juce::Justification::centredRight, false);
    g.drawText ("M", juce::Rectangle<float> (cx + 3.0f, 2.0f, 12.0f, 10.0f), juce::Justification::centredLeft, false);

    g.setColour (Palette::cyan.withAlpha (dotAlpha));

    for (int i = 0; i < count; ++i)
    {
        auto p = points[static_cast<size_t> (i)];

        // Dots below the baseline (the out-of-phase half) fold up into the disc.
        if (p.y < 0.0f)
            p = -p;

        // Positive side (left louder) is subtracted, so it lands left, under the "L" label.
        const auto px = cx - p.x * r, py = b - p.y * r;

        // Folded points have y >= 0, so py never exceeds the baseline. Only the left, right and
        // top edges need a check.
        if (px < 0.0f || px > w || py < 0.0f)
            continue;

        g.fillRect (px - dotSize / 2.0f, py - dotSize / 2.0f, dotSize, dotSize);
    }
}
} // namespace qm::ui
