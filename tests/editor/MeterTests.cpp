/*
 * Drives three editor meters through their public calls only. The stereo scope turns sample pairs
 * into side/mid points scaled by a gain that follows the block peak. The correlation meter eases
 * towards each reading and holds its lowest mark. The strip meter's decibel bars are updated
 * against timestamps the caller supplies in milliseconds. Some tests read state back through
 * getters; the paint tests render a component into a cleared software image and sort pixels by
 * loose colour thresholds, so they check placement and hue rather than exact colours.
 */
#include "CorrelationMeter.h"
#include "StereoScope.h"
#include "StripMeter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using qm::ui::CorrelationMeter;
using qm::ui::StereoScope;
using qm::ui::StripMeter;

namespace
{
using Block = std::array<float, StereoScope::numPoints>;

// Every sample equals value, so the block's peak is exactly |value|. Pushing it steers the scope's
// gain target to a known number, which the settling loops below rely on.
Block constantBlock (float value)
{
    Block block;
    block.fill (value);
    return block;
}

// A slow sine at 0.05 rad a sample reaches its full amplitude about 31 samples in (pi / 2 / 0.05).
// The block needs at least that many points for its peak to equal amplitude within the tolerances
// below.
Block sineBlock (float amplitude)
{
    Block block;

    for (size_t i = 0; i < block.size(); ++i)
        block[i] = amplitude * std::sin (0.05f * static_cast<float> (i));

    return block;
}
} // namespace

TEST (StereoScope, GainFollowsThePeakFallingAtOnceAndRisingGradually)
{
    // One scenario per row: the gain the scope is settled to, the peak of the next block, and the
    // gain that single push must leave.
    struct Row
    {
        float peak;
        float gainBefore;
        float expectedGain;
    };

    // 0.7 / peak is the target, limited to 0.25..16; a higher target is approached by 15 % a push.
    for (const auto& row : { Row { 1.0f, 1.0f, 0.7f },
                             Row { 0.01f, 16.0f, 16.0f }, // asks for 70, held at 16
                             Row { 4.0f, 1.0f, 0.25f },
                             Row { 0.5f, 1.0f, 1.0f + (1.4f - 1.0f) * 0.15f },
                             Row { 0.0f, 1.0f, 1.0f } }) // silence keeps the gain
    {
        // A fresh scope for each row, so no row's gain carries into the next.
        StereoScope scope;
        scope.setSize (104, 63);

        // Bring the gain to gainBefore: pushes with a peak of 0.7 / gain converge on it.
        const auto settle = constantBlock (0.7f / row.gainBefore);

        // Each push moves a rising gain 15 % of the remaining gap. Starting from the gain of 1,
        // the 16 row ends 15 * 0.85^200, about 1e-13, short of its target. Falling targets are
        // reached on the first push.
        for (int push = 0; push < 200; ++push)
            scope.pushSamples (settle.data(), settle.data());

        // ASSERT rather than EXPECT: if settling failed, the single-push check below would mean
        // nothing, so the row stops here.
        ASSERT_NEAR (scope.getGain(), row.gainBefore, 1.0e-5f);

        const auto block = sineBlock (row.peak);
        // Worked rows: peak 0.5 gives target 1.4, above the settled 1.0, so the gain rises by 0.15
        // * 0.4 to 1.06. Peak 4 gives 0.175, which is clamped up to 0.25 and taken at once.
        scope.pushSamples (block.data(), block.data());
        EXPECT_NEAR (scope.getGain(), row.expectedGain, 2.0e-3f) << "peak " << row.peak;
    }
}

TEST (StereoScope, AfterALoudBurstTheGainClimbsBackByFifteenPercentOfTheGap)
{
    StereoScope scope;
    const auto quiet = constantBlock (0.35f); // target 2
    const auto loud = constantBlock (1.4f); // target 0.5

    // The loud block's target of 0.5 lies below the starting gain, so the first push lands on it
    // exactly.
    scope.pushSamples (loud.data(), loud.data());
    ASSERT_NEAR (scope.getGain(), 0.5f, 1.0e-6f);

    auto expected = 0.5f;

    for (int push = 0; push < 5; ++push)
    {
        scope.pushSamples (quiet.data(), quiet.data());
        // The gap to 2 shrinks by 15 % each push: 0.5, 0.725, 0.916, and so on, never
        // overshooting.
        expected += (2.0f - expected) * 0.15f;
        EXPECT_NEAR (scope.getGain(), expected, 1.0e-5f);
    }
}

TEST (StereoScope, PointsAreSideAcrossAndMidUp)
{
    // Each expected point is side = (left - right) / sqrt 2 across and mid = (left + right) / sqrt
    // 2 up. For example, left only at 0.5 gives 0.5 / 1.4142 = 0.35355 on both axes.
    struct Row
    {
        const char* signal;
        float left, right;
        float side, mid; // unscaled, before the gain
    };

    for (const auto& row : { Row { "mono", 0.5f, 0.5f, 0.0f, 0.7071f },
                             Row { "left only", 0.5f, 0.0f, 0.35355f, 0.35355f },
                             Row { "inverted", 0.5f, -0.5f, 0.7071f, 0.0f } })
    {
        StereoScope scope;
        const auto left = constantBlock (row.left), right = constantBlock (row.right);
        scope.pushSamples (left.data(), right.data());

        ASSERT_EQ (scope.getNumPoints(), StereoScope::numPoints);
        // Read after the push, because the push itself sets the gain the points are scaled by.
        const auto gain = scope.getGain();

        // Every point of a constant block is the same, so a stride of 97 checks a spread of
        // indices rather than all of them.
        for (int i = 0; i < StereoScope::numPoints; i += 97)
        {
            EXPECT_NEAR (scope.getPoint (i).x, row.side * gain, 1.0e-4f) << row.signal;
            EXPECT_NEAR (scope.getPoint (i).y, row.mid * gain, 1.0e-4f) << row.signal;
        }
    }
}

TEST (StereoScope, NonFinitePairsAreSkippedAndLeaveTheGainFinite)
{
    StereoScope scope;
    auto left = constantBlock (0.5f);
    auto right = constantBlock (0.5f);
    // Three pairs are spoiled in different channels, with NaN and both infinities. A pair is
    // therefore dropped when either of its samples is not finite.
    left[3] = std::numeric_limits<float>::quiet_NaN();
    right[10] = std::numeric_limits<float>::infinity();
    left[20] = -std::numeric_limits<float>::infinity();

    scope.pushSamples (left.data(), right.data());

    EXPECT_TRUE (std::isfinite (scope.getGain()));
    // The target is 0.7 / 0.5 from the finite pairs only; the gain rises 15 % of the way from 1.
    EXPECT_NEAR (scope.getGain(), 1.06f, 1.0e-5f);
    // One point per finite pair, so the three spoiled pairs leave numPoints - 3.
    EXPECT_EQ (scope.getNumPoints(), StereoScope::numPoints - 3);

    for (int i = 0; i < scope.getNumPoints(); ++i)
        ASSERT_TRUE (std::isfinite (scope.getPoint (i).x) && std::isfinite (scope.getPoint (i).y)) << i;

    // A whole block of NaN is silence to the gain.
    const auto bad = constantBlock (std::numeric_limits<float>::quiet_NaN());
    // With no finite pair the scope has no points and no peak. The gain stays at 1.06 instead of
    // being pulled towards a huge or NaN target.
    scope.pushSamples (bad.data(), bad.data());
    EXPECT_NEAR (scope.getGain(), 1.06f, 1.0e-5f);
    EXPECT_EQ (scope.getNumPoints(), 0);
}

TEST (StereoScope, MonoDrawsAVerticalLineOnTheMidAxis)
{
    StereoScope scope;
    scope.setSize (104, 63);
    const auto block = sineBlock (0.5f);
    scope.pushSamples (block.data(), block.data());

    // The final true clears the image to transparent, so any pixel that passes isDot was drawn by
    // the scope.
    juce::Image image (juce::Image::ARGB, 104, 63, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        scope.paintEntireComponent (g, false);
    }

    // A dot is bluish green: blue above 0x60 and green at least 0x30 above red, so only pixels in
    // the dots' hue are counted.
    const auto isDot = [&] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return c.getBlue() > 0x60 && c.getGreen() > c.getRed() + 0x30;
    };

    // The dots lie on the vertical axis at x = 52, and nowhere else.
    int onAxis = 0, offAxis = 0;

    // With identical channels every point has side 0, so x sits at 104 / 2 = 52. One pixel either
    // side is allowed for anti-aliasing.
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 104; ++x)
            if (isDot (x, y))
                (std::abs (x - 52) <= 1 ? onAxis : offAxis)++;

    EXPECT_GT (onAxis, 20);
    EXPECT_EQ (offAxis, 0);
}

TEST (CorrelationMeter, SmoothsAQuarterOfTheWayAndHoldsTheLowMark)
{
    CorrelationMeter meter;
    // The meter starts at +1, so the first tick lands at 1 + (-0.5 - 1) * 0.25 = 0.625.
    auto expected = 1.0f;

    // A drop to -0.5: the value moves a quarter of the gap per tick, the low mark follows at once.
    for (int tick = 0; tick < 10; ++tick)
    {
        meter.setCorrelation (-0.5f);
        expected += (-0.5f - expected) * 0.25f;
        ASSERT_NEAR (meter.getValue(), expected, 1.0e-6f);
        // While the value falls, the low mark tracks it on the same tick.
        ASSERT_FLOAT_EQ (meter.getHeldLow(), meter.getValue());
    }

    // Back to +1: the low mark stays at the lowest value for 45 ticks, then jumps to the value.
    const auto lowest = meter.getHeldLow();

    // For holdTicks ticks the value climbs back towards +1 but the mark stays put. On the next
    // tick the mark jumps to the current value, which by then is above the held low.
    for (int tick = 0; tick < CorrelationMeter::holdTicks; ++tick)
    {
        meter.setCorrelation (1.0f);
        ASSERT_FLOAT_EQ (meter.getHeldLow(), lowest) << "tick " << tick;
    }

    meter.setCorrelation (1.0f);
    EXPECT_FLOAT_EQ (meter.getHeldLow(), meter.getValue());
    EXPECT_GT (meter.getHeldLow(), lowest);
}

TEST (CorrelationMeter, ValueText)
{
    struct Row
    {
        float value;
        const char* text;
    };

    // The sign is always printed, zero included, and values are rounded to two decimals: 0.456
    // shows as +0.46.
    for (const auto& row : { Row { 1.0f, "+1.00" }, Row { 0.0f, "+0.00" }, Row { -0.5f, "-0.50" }, Row { 0.456f, "+0.46" } })
        EXPECT_EQ (CorrelationMeter::formatValue (row.value), row.text);
}

TEST (CorrelationMeter, NegativeValuesPaintOrange)
{
    CorrelationMeter meter;
    meter.compact = true;
    meter.setSize (104, 13);

    // After 40 ticks at -1 the value sits 2 * 0.75^40, about 2e-5, above -1, so the bar is
    // effectively full length.
    for (int tick = 0; tick < 40; ++tick)
        meter.setCorrelation (-1.0f);

    juce::Image image (juce::Image::ARGB, 104, 13, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
    }

    // The bar runs left from the centre in orange; right of the centre the track stays dark.
    int orangeLeft = 0, orangeRight = 0;

    for (int x = 0; x < 104; ++x)
    {
        // Row 6 is the vertical middle of the 13-pixel strip.
        const auto c = image.getPixelAt (x, 6);

        // Orange means strong red, mid green and little blue. Pixels with x below 45 fall in the
        // left part of the 104-pixel strip, where the bar for a negative value is drawn.
        if (c.getRed() > 0xc0 && c.getGreen() > 0x60 && c.getGreen() < 0xa0 && c.getBlue() < 0x70)
            (x < 45 ? orangeLeft : orangeRight)++;
    }

    EXPECT_GT (orangeLeft, 10);
    EXPECT_GT (orangeRight, 0); // the value text
}

TEST (StripMeter, BarsRiseAtOnceAndFallAtTwentyFourDecibelsASecond)
{
    struct Row
    {
        const char* what;
        float peak;
        juce::uint32 afterMs;
        float expectedDb;
    };

    // One meter serves all rows, so each row's expected level follows from the level the previous
    // row left.
    StripMeter meter ("IN", "Input");
    juce::uint32 now = 1000;

    // A 2.0 peak is 20 * log10 2 = 6.02 dB and 8.0 is 18 dB; both show at the +6 ceiling. 100 ms
    // of silence lowers the bar by 24 dB/s * 0.1 s = 2.4 dB. After 5000 ms the fall is capped at
    // 12 dB, not 120. A peak of 0.25 is -12.041 dB, above the -8.4 - 12 the bar could fall to, so
    // it is taken.
    for (const auto& row : { Row { "full scale shows 0 dB", 1.0f, 33, 0.0f },
                             Row { "twice full scale about +6 dB", 2.0f, 33, 6.0f },
                             Row { "above twice still +6 dB", 8.0f, 33, 6.0f },
                             Row { "silence falls 24 dB a second", 0.0f, 100, 6.0f - 2.4f },
                             Row { "a long pause falls at most 12 dB", 0.0f, 5000, 6.0f - 2.4f - 12.0f },
                             Row { "a quieter peak above the fall is shown", 0.25f, 500, -12.041f },
                             Row { "a non-numeric peak is silence", std::numeric_limits<float>::quiet_NaN(), 100, -12.041f - 2.4f },
                             Row { "a negative peak is silence", -1.0f, 100, -12.041f - 4.8f } })
    {
        // Timestamps accumulate, so afterMs is the gap since the previous row's update.
        now += row.afterMs;
        meter.setLevelsAt (row.peak, row.peak, now);
        EXPECT_NEAR (meter.getLeftLevel(), row.expectedDb, 0.02f) << row.what;
        EXPECT_NEAR (meter.getRightLevel(), row.expectedDb, 0.02f) << row.what;
    }
}

TEST (StripMeter, FromPlusSixToSilenceTakesTwoAndAHalfSeconds)
{
    StripMeter meter ("OUT", "Output");
    juce::uint32 now = 5000;
    // The right channel starts silent and reads floorDb at once, with no fall to wait for.
    meter.setLevelsAt (2.0f, 0.0f, now);
    EXPECT_NEAR (meter.getLeftLevel(), 6.0f, 0.01f);
    EXPECT_FLOAT_EQ (meter.getRightLevel(), StripMeter::floorDb);

    // 24 steps of 100 ms fall 2.4 dB each, 57.6 dB in all, from +6 to -51.6 dB.
    for (int tick = 0; tick < 24; ++tick)
        meter.setLevelsAt (0.0f, 0.0f, now += 100);

    EXPECT_NEAR (meter.getLeftLevel(), 6.0f - 57.6f, 0.01f);

    // The 25th step, 2.5 s after the peak, leaves the bar exactly at floorDb.
    meter.setLevelsAt (0.0f, 0.0f, now += 100);
    EXPECT_FLOAT_EQ (meter.getLeftLevel(), StripMeter::floorDb);
}

TEST (StripMeter, FirstUpdateStepsOneTick)
{
    StripMeter meter ("IN", "Input");
    meter.setLevelsAt (1.0f, 1.0f, 7000);
    // The first update rises at once; the next one, at the same moment, has no time to fall.
    meter.setLevelsAt (0.0f, 0.0f, 7000);
    // Zero elapsed milliseconds allow zero fall, so the bar stays at the 0 dB the first update
    // set.
    EXPECT_FLOAT_EQ (meter.getLeftLevel(), 0.0f);
}

TEST (StripMeter, PaintsGreenUpToZeroDecibelsAndRedAbove)
{
    StripMeter meter ("IN", "Input");
    meter.setSize (14, 80);
    // The left peak of 2.0 fills its bar to +6 dB. The right peak of 0.5 is 20 * log10 0.5 = -6.02
    // dB.
    meter.setLevelsAt (2.0f, 0.5f, 100);

    juce::Image image (juce::Image::ARGB, 14, 80, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        meter.paintEntireComponent (g, false);
    }

    // Body 10 x 68, inner height 64 from y 2 to 66; 0 dB at 66 - 57.6 = 8.4.
    const auto isRed = [] (juce::Colour c)
    { return c.getRed() > 0xc0 && c.getGreen() < 0x80; };
    const auto isGreen = [] (juce::Colour c)
    { return c.getGreen() > 0x90 && c.getRed() < 0x60; };

    // Column 5 is in the left bar. Above the 0 dB line at y 8.4 it is red; far below that line it
    // is green.
    EXPECT_TRUE (isRed (image.getPixelAt (5, 5)));
    EXPECT_TRUE (isGreen (image.getPixelAt (5, 40)));
    // The right bar at -6 dB: 48 / 60 of 64 = 51.2 high, top at 14.8.
    EXPECT_TRUE (isGreen (image.getPixelAt (8, 17)));
    // Column 8 is in the right bar. At y 12 it is above the bar's top, and at y 5 it is not red,
    // because a -6 dB bar never reaches the region above 0 dB.
    EXPECT_FALSE (isGreen (image.getPixelAt (8, 12)));
    EXPECT_FALSE (isRed (image.getPixelAt (8, 5)));
}
