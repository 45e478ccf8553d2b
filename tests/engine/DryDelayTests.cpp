#include "DryDelay.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{
/** One call: how many samples, and how far back it reads them. */
struct Call
{
    int length;
    int delay;
};

struct DelayCase
{
    const char* name;
    int maximumDelay;
    std::vector<Call> calls;
};

std::ostream& operator<< (std::ostream& stream, const DelayCase& value)
{
    return stream << value.name;
}

class DryDelayCalls : public ::testing::TestWithParam<DelayCase>
{
};

/** Channel 1 carries the negated samples of channel 0, so that a mixed-up channel shows. */
float sampleAt (int channel, int index)
{
    const auto value = static_cast<float> (index + 1);
    return channel == 0 ? value : -value;
}

// Every call against the whole input history: sample t of a call that reads d back is input t - d,
// silence before the first sample, in both channels, whatever the calls' lengths and delays.
TEST_P (DryDelayCalls, ReadsEachSampleItsDelayLater)
{
    const auto& param = GetParam();
    qm::DryDelay delay;
    delay.prepare (param.maximumDelay);

    int written = 0;

    for (const auto& call : param.calls)
    {
        std::vector<float> input[2], output[2];

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < call.length; ++i)
                input[channel].push_back (sampleAt (channel, written + i));

            output[channel].assign (input[channel].size(), 99.0f);
        }

        const float* inputs[] { input[0].data(), input[1].data() };
        float* outputs[] { output[0].data(), output[1].data() };
        delay.process (inputs, outputs, call.length, call.delay);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < call.length; ++i)
            {
                const auto source = written + i - call.delay;
                ASSERT_EQ (output[channel][static_cast<size_t> (i)], source >= 0 ? sampleAt (channel, source) : 0.0f)
                    << "channel " << channel << ", sample " << written + i << ", delay " << call.delay;
            }

        written += call.length;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Table,
    DryDelayCalls,
    ::testing::Values (DelayCase { "NoDelayPassesTheInput", 100, { { 64, 0 }, { 500, 0 } } },
                       DelayCase { "LongestDelayAcrossCallsOfAnyLength", 100, { { 1, 100 }, { 77, 100 }, { 300, 100 }, { 5, 100 } } },
                       // The processor's chunks may be longer than its rings (a 4096-sample ring for
                       // 2544 samples of latency at 48 kHz, host blocks of 8192).
                       DelayCase { "CallsLongerThanTheRings", 2544, { { 8192, 2544 }, { 8192, 2304 }, { 3, 240 } } },
                       // A quality switch changes the delay between chunks: the reads move to the
                       // history at the new distance at once.
                       DelayCase { "ChangedDelayReadsTheHistory", 300, { { 400, 0 }, { 100, 300 }, { 50, 17 }, { 200, 300 } } }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

TEST (DryDelay, ResetSilencesWhatWasWritten)
{
    constexpr int length = 64, lag = 40;
    qm::DryDelay delay;
    delay.prepare (lag);

    std::vector<float> ones (length, 1.0f), left (length), right (length);
    const float* inputs[] { ones.data(), ones.data() };
    float* outputs[] { left.data(), right.data() };

    delay.process (inputs, outputs, length, lag);
    delay.reset();
    delay.process (inputs, outputs, length, lag);

    for (int i = 0; i < length; ++i)
    {
        const auto expected = i < lag ? 0.0f : 1.0f;
        ASSERT_EQ (left[static_cast<size_t> (i)], expected) << i;
        ASSERT_EQ (right[static_cast<size_t> (i)], expected) << i;
    }
}

// Longer than the rings hold is a caller's mistake; it reads a fixed distance back within them,
// at least the prepared maximum, and never outside them.
TEST (DryDelay, DelayBeyondTheRingsReadsWithinThem)
{
    constexpr int maximumDelay = 20, length = 200;
    qm::DryDelay delay;
    delay.prepare (maximumDelay);

    std::vector<float> impulse (length, 0.0f), left (length), right (length);
    impulse[0] = 1.0f;
    const float* inputs[] { impulse.data(), impulse.data() };
    float* outputs[] { left.data(), right.data() };
    delay.process (inputs, outputs, length, 1 << 20);

    std::vector<int> echoes;

    for (int i = 0; i < length; ++i)
        if (left[static_cast<size_t> (i)] != 0.0f)
            echoes.push_back (i);

    ASSERT_EQ (echoes.size(), 1u);
    EXPECT_GE (echoes[0], maximumDelay);
    EXPECT_EQ (left, right);
}
} // namespace
