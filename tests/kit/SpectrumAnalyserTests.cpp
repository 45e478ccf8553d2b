#include "SpectrumAnalyser.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr float stripWidth = 380.0f;
constexpr int blockSize = 1600; // one editor tick of audio at 48 kHz

/** The inverse of the analyser's axis: the frequency at pixel x of an axis `width` wide. */
float axisFrequency (float x, float width)
{
    return 20.0f * std::exp (std::log (1100.0f) * std::clamp (x / width, 0.0f, 1.0f));
}

/** The display point whose centre frequency lies closest to `hz`. */
size_t pointNearest (float hz, size_t pointCount, float width = stripWidth)
{
    size_t best = 0;

    for (size_t i = 1; i < pointCount; ++i)
        if (std::abs (std::log (axisFrequency (2.0f * static_cast<float> (i), width) / hz))
            < std::abs (std::log (axisFrequency (2.0f * static_cast<float> (best), width) / hz)))
            best = i;

    return best;
}

/** An analyser on a ring of its own, with helpers that play the audio thread. */
struct AnalyserRig
{
    AnalyserRig() { ring->active = true; }

    /** Writes `count` samples of a full-scale sine (the same on both channels) into the ring,
        continuing its phase from the previous call. */
    void writeSine (float hz, int count = blockSize)
    {
        std::vector<float> block (static_cast<size_t> (count));

        for (auto& sample : block)
            sample = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * static_cast<double> (sinePhaseSamples++) / sampleRate));

        ring->write (block.data(), block.data(), count);
    }

    /** Writes the sine before each of `updates` updates, as a running feed would. */
    void runSine (float hz, int updates)
    {
        for (int i = 0; i < updates; ++i)
        {
            writeSine (hz);
            analyser.update (stripWidth, sampleRate);
        }
    }

    std::unique_ptr<qm::ScopeBuffer> ring = std::make_unique<qm::ScopeBuffer>();
    mw::ui::SpectrumAnalyser analyser { *ring };
    long sinePhaseSamples = 0;
};

struct SpectrumAnalyserTest : ::testing::Test, AnalyserRig
{
};

TEST_F (SpectrumAnalyserTest, PlacesOnePointEveryTwoPixelsAndNeverFewerThanTwo)
{
    struct Case
    {
        float width;
        size_t points;
    };

    for (const auto& c : { Case { 380.0f, 191 }, Case { 381.0f, 191 }, Case { 1.0f, 2 }, Case { 0.0f, 2 }, Case { -40.0f, 2 } })
    {
        analyser.update (c.width, sampleRate);
        EXPECT_EQ (analyser.getLevels().size(), c.points) << "width " << c.width;
    }

    // At width 0 both points lie at the area's left edge: the path never runs past its right edge.
    analyser.update (0.0f, sampleRate);
    const auto bounds = analyser.createPath ({ 5.0f, 0.0f, 0.0f, 40.0f }, false).getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 5.0f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 0.0f);
}

TEST_F (SpectrumAnalyserTest, RestsAtTheFloorAlongTheBottomBeforeAnyAudio)
{
    for (int i = 0; i < 3; ++i)
        analyser.update (stripWidth, sampleRate);

    for (auto level : analyser.getLevels())
        EXPECT_EQ (level, mw::ui::SpectrumAnalyser::floorDb);

    const juce::Rectangle<float> area (0.0f, 10.0f, stripWidth, 38.0f);
    const auto line = analyser.createPath (area, false).getBounds();
    EXPECT_FLOAT_EQ (line.getY(), area.getBottom() - 1.0f);
    EXPECT_FLOAT_EQ (line.getHeight(), 0.0f);
    EXPECT_FLOAT_EQ (line.getRight(), stripWidth);
}

TEST_F (SpectrumAnalyserTest, NoPathBeforeTheFirstUpdate)
{
    EXPECT_TRUE (analyser.createPath ({ 0.0f, 0.0f, 100.0f, 40.0f }, true).isEmpty());
}

TEST_F (SpectrumAnalyserTest, ReadsAFullScaleSineAtItsFrequencyWithTheTilt)
{
    // 0 dB at 1 kHz; +3 dB one octave up. The tolerance covers the Hann window's scalloping loss
    // (at most 1.42 dB between two bins).
    struct Case
    {
        float hz;
        float expectedDb;
    };

    for (const auto& c : { Case { 1000.0f, 0.0f }, Case { 2000.0f, 3.0f }, Case { 4000.0f, 6.0f } })
    {
        SCOPED_TRACE (c.hz);
        AnalyserRig fresh;
        fresh.runSine (c.hz, 10);

        const auto& levels = fresh.analyser.getLevels();
        const auto at = pointNearest (c.hz, levels.size());
        EXPECT_NEAR (levels[at], c.expectedDb, 1.5f);

        // A pure tone stays a narrow peak: two octaves away the Hann window leaves nothing visible.
        EXPECT_LT (levels[pointNearest (c.hz / 4.0f, levels.size())], -60.0f);
        EXPECT_LT (levels[pointNearest (c.hz * 4.0f, levels.size())], -60.0f);
    }
}

TEST_F (SpectrumAnalyserTest, ATonePeaksWhereTheGivenAxisPutsIt)
{
    using Axis = mw::ui::SpectrumAnalyser::FrequencyAxis;

    struct Case
    {
        const char* what;
        std::optional<Axis> axis;
        Axis expectedAxis;
    };

    const Case cases[] = {
        { "the crossover axis when none is given", std::nullopt, { 20.0f, 22000.0f } },
        { "a display's 20 Hz to 20 kHz", Axis { 20.0f, 20000.0f }, { 20.0f, 20000.0f } },
        { "a narrow axis", Axis { 100.0f, 2000.0f }, { 100.0f, 2000.0f } },
        { "an axis that cannot be drawn reads as the crossover axis", Axis { 0.0f, 2000.0f }, { 20.0f, 22000.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AnalyserRig rig;

        for (int update = 0; update < 10; ++update)
        {
            rig.writeSine (1000.0f);

            if (c.axis.has_value())
                rig.analyser.update (stripWidth, sampleRate, *c.axis);
            else
                rig.analyser.update (stripWidth, sampleRate);
        }

        const auto& levels = rig.analyser.getLevels();
        const auto peak = std::max_element (levels.begin(), levels.end()) - levels.begin();
        const auto expectedX = stripWidth * std::log (1000.0f / c.expectedAxis.lowHz) / std::log (c.expectedAxis.highHz / c.expectedAxis.lowHz);
        EXPECT_NEAR (2.0f * static_cast<float> (peak), expectedX, 2.0f);
    }
}

TEST_F (SpectrumAnalyserTest, DrawsLevelsAboveMinusSixDecibelsAtTheTop)
{
    runSine (2000.0f, 10);

    const juce::Rectangle<float> area (0.0f, 10.0f, stripWidth, 38.0f);
    const auto line = analyser.createPath (area, false);
    EXPECT_FLOAT_EQ (line.getBounds().getY(), area.getY() + 1.0f);
    EXPECT_FLOAT_EQ (line.getBounds().getBottom(), area.getBottom() - 1.0f);

    // The closed path adds the bottom edge, for filling.
    const auto fill = analyser.createPath (area, true).getBounds();
    EXPECT_FLOAT_EQ (fill.getBottom(), area.getBottom());
    EXPECT_FLOAT_EQ (fill.getX(), 0.0f);
    EXPECT_FLOAT_EQ (fill.getRight(), stripWidth);
}

TEST_F (SpectrumAnalyserTest, RisesBySixtyPercentOfTheDistancePerUpdate)
{
    // A steady tone that fills the whole window gives the same target on every analysis; a long
    // run of such a tone settles on it.
    AnalyserRig settled;
    settled.writeSine (1000.0f, mw::ui::SpectrumAnalyser::fftSize);
    settled.runSine (1000.0f, 40);
    const auto at = pointNearest (1000.0f, settled.analyser.getLevels().size());
    const auto target = settled.analyser.getLevels()[at];

    auto expected = mw::ui::SpectrumAnalyser::floorDb;
    writeSine (1000.0f, mw::ui::SpectrumAnalyser::fftSize - blockSize);

    for (int update = 0; update < 3; ++update)
    {
        runSine (1000.0f, 1);
        expected += (target - expected) * 0.6f;
        EXPECT_NEAR (analyser.getLevels()[at], expected, 0.05f) << "update " << update;
    }
}

TEST_F (SpectrumAnalyserTest, FallsByExactlyTwoDecibelsPerUpdateWithoutNewSamples)
{
    runSine (1000.0f, 10);
    auto previous = analyser.getLevels();
    const auto at = pointNearest (1000.0f, previous.size());
    ASSERT_GT (previous[at], -10.0f);

    for (int update = 0; update < 50; ++update)
    {
        analyser.update (stripWidth, sampleRate);
        const auto& levels = analyser.getLevels();

        for (size_t i = 0; i < levels.size(); ++i)
            ASSERT_EQ (levels[i], std::max (previous[i] - 2.0f, mw::ui::SpectrumAnalyser::floorDb)) << "point " << i << ", update " << update;

        previous = levels;
    }

    EXPECT_EQ (previous[at], mw::ui::SpectrumAnalyser::floorDb);
}

TEST_F (SpectrumAnalyserTest, SilenceFallsToTheFloorLikeAStoppedFeed)
{
    runSine (1000.0f, 10);
    const std::vector<float> silence (blockSize, 0.0f);

    for (int update = 0; update < 60; ++update)
    {
        ring->write (silence.data(), silence.data(), blockSize);
        analyser.update (stripWidth, sampleRate);
    }

    for (auto level : analyser.getLevels())
        EXPECT_EQ (level, mw::ui::SpectrumAnalyser::floorDb);
}

TEST_F (SpectrumAnalyserTest, WindowIsASymmetricHannWindowThatIsZeroAtBothEnds)
{
    const auto& window = analyser.getWindow();
    ASSERT_EQ (window.size(), mw::ui::SpectrumAnalyser::fftSize);

    EXPECT_NEAR (window[0], 0.0f, 1.0e-7f);
    EXPECT_NEAR (window[window.size() - 1], 0.0f, 1.0e-7f);

    for (int k = 0; k < window.size(); ++k)
        ASSERT_NEAR (window[k], window[window.size() - 1 - k], 1.0e-6f) << "coefficient " << k;

    // The peak lies between the two middle coefficients, both just below 1.
    EXPECT_NEAR (window[2047], 1.0f, 1.0e-6f);
    EXPECT_NEAR (window[1023], 0.5f, 1.0e-3f);
}

TEST_F (SpectrumAnalyserTest, ABadBlockLeavesNoNonFiniteLevelAndTheCurveRecovers)
{
    // The ring is written before the audio path's guard, so it can hold anything; a finite sample
    // near the float limit overflows the transform.
    struct Case
    {
        const char* name;
        float badSample;
    };

    for (const auto& c : { Case { "NaN", std::numeric_limits<float>::quiet_NaN() },
                           Case { "infinity", std::numeric_limits<float>::infinity() },
                           Case { "minus infinity", -std::numeric_limits<float>::infinity() },
                           Case { "float limit", std::numeric_limits<float>::max() } })
    {
        SCOPED_TRACE (c.name);
        AnalyserRig rig;
        rig.runSine (1000.0f, 10);

        std::vector<float> bad (blockSize, 0.25f);
        bad[10] = c.badSample;
        rig.ring->write (bad.data(), bad.data(), blockSize);
        rig.analyser.update (stripWidth, sampleRate);

        for (auto level : rig.analyser.getLevels())
            ASSERT_TRUE (std::isfinite (level));

        // Once the bad block has left the analysed window the tone reads as before.
        rig.runSine (1000.0f, 10);
        const auto& levels = rig.analyser.getLevels();
        EXPECT_NEAR (levels[pointNearest (1000.0f, levels.size())], 0.0f, 1.5f);
    }
}

TEST_F (SpectrumAnalyserTest, ReadsAcrossTheWrapOfTheRingCounter)
{
    // The counter is 32 bits and wraps; the newest samples still lie behind it.
    ring->writePos = std::numeric_limits<int>::max() - 100;
    ring->readerPos = ring->writePos;
    runSine (1000.0f, 10);

    EXPECT_LT (ring->writePos.load(), 0);
    const auto& levels = analyser.getLevels();
    EXPECT_NEAR (levels[pointNearest (1000.0f, levels.size())], 0.0f, 1.5f);
}

TEST_F (SpectrumAnalyserTest, AllocatesNothingAfterTheFirstUpdateAtAGivenWidth)
{
    writeSine (1000.0f);
    analyser.update (stripWidth, sampleRate);
    juce::Path path;
    analyser.fillPath (path, { 0.0f, 10.0f, stripWidth, 38.0f }, true);

    long allocations = 0;
    {
        qm::ScopedAllocationCounter counter;

        for (int i = 0; i < 5; ++i)
        {
            ring->writePos = qm::advanceRingCounter (ring->writePos, blockSize);
            analyser.update (stripWidth, sampleRate);
            analyser.update (stripWidth, sampleRate);
            analyser.fillPath (path, { 0.0f, 10.0f, stripWidth, 38.0f }, i % 2 == 0);
        }

        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace
