#include "PartitionedHilbert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
constexpr int numSignals = PartitionedHilbert::numSignals;
/** Long enough for several trips round the ring of partitions at the longest FIR below. */
constexpr int signalLength = 3000;
/** Double rounding of the frequency-domain sums, far below a float sample's resolution. */
constexpr double tolerance = 1.0e-12;

/** Odd-offset taps of the shape the spread uses (decaying like 1 / offset), random in sign. */
std::vector<double> makeCoefficients (int halfLength, juce::Random& random)
{
    std::vector<double> coefficients ((size_t) (halfLength + 1) / 2);

    for (size_t k = 0; k < coefficients.size(); ++k)
        coefficients[k] = (random.nextDouble() - 0.5) * 2.0 / (double) (2 * k + 1);

    return coefficients;
}

/** The FIR summed directly: +c[k] at lag D - (2k + 1), -c[k] at lag D + 2k + 1. */
std::vector<double> directFir (const std::vector<double>& input, const std::vector<double>& coefficients, int halfLength)
{
    std::vector<double> output (input.size(), 0.0);
    const auto at = [&input] (long index)
    { return index >= 0 ? input[(size_t) index] : 0.0; };

    for (size_t n = 0; n < input.size(); ++n)
        for (size_t k = 0; k < coefficients.size(); ++k)
        {
            const long offset = 2 * (long) k + 1;
            output[n] += coefficients[k] * (at ((long) n - halfLength + offset) - at ((long) n - halfLength - offset));
        }

    return output;
}

std::vector<double> makeNoise (juce::Random& random)
{
    std::vector<double> samples (signalLength);

    for (auto& sample : samples)
        sample = random.nextDouble() * 2.0 - 1.0;

    return samples;
}

struct ConvolutionCase
{
    const char* name;
    /** D: 8 needs no frequency-domain partition, 40 one (8 kHz), 240 several (48 kHz), 480 (96 kHz). */
    int halfLength;
    /** Blocks cycle through these sizes; 0 ends the list. */
    int blockSizes[4];
};

std::ostream& operator<< (std::ostream& stream, const ConvolutionCase& value)
{
    return stream << value.name;
}

const ConvolutionCase convolutionTable[] {
    { "ShortFirOddBlocks", 8, { 37, 1, 0, 0 } },
    { "OnePartition", 40, { 64, 0, 0, 0 } },
    { "SeveralPartitionsMixedBlocks", 240, { 1, 63, 128, 200 } },
    { "SeveralPartitionsLargeBlocks", 240, { 512, 0, 0, 0 } },
    { "LongFir", 480, { 100, 7, 0, 0 } },
};

class PartitionedHilbertConvolution : public testing::TestWithParam<ConvolutionCase>
{
};

// Each signal keeps its own history, whatever the block sizes; a signal fed without asking for its
// output (a band without spread) has the right output from the moment it is asked for.
TEST_P (PartitionedHilbertConvolution, MatchesTheDirectSumForEverySignalAndBlockSize)
{
    const auto& row = GetParam();
    juce::Random random (row.halfLength);
    const auto coefficients = makeCoefficients (row.halfLength, random);

    PartitionedHilbert hilbert;
    hilbert.prepare (coefficients, row.halfLength);

    std::vector<std::vector<double>> inputs, expected, outputs;

    for (int signal = 0; signal < numSignals; ++signal)
    {
        inputs.push_back (makeNoise (random));
        expected.push_back (directFir (inputs.back(), coefficients, row.halfLength));
        outputs.emplace_back (signalLength, 0.0);
    }

    // Signal 3 asks for no output over its first third.
    const int silentUntil = signalLength / 3;
    int firstAsked = -1;
    int blockIndex = 0;

    for (int start = 0; start < signalLength; ++blockIndex)
    {
        int size = row.blockSizes[blockIndex % 4];

        if (size == 0)
        {
            blockIndex = -1;
            continue;
        }

        size = std::min (size, signalLength - start);

        for (int signal = 0; signal < numSignals; ++signal)
        {
            const bool wantsOutput = signal != 3 || start >= silentUntil;

            if (signal == 3 && wantsOutput && firstAsked < 0)
                firstAsked = start;

            hilbert.process (signal,
                             inputs[(size_t) signal].data() + start,
                             wantsOutput ? outputs[(size_t) signal].data() + start : nullptr,
                             size);
        }

        start += size;
    }

    for (int signal = 0; signal < numSignals; ++signal)
    {
        double largest = 0.0;
        const int first = signal == 3 ? firstAsked : 0;
        ASSERT_GE (first, 0);

        for (int n = first; n < signalLength; ++n)
            largest = std::max (largest, std::abs (outputs[(size_t) signal][(size_t) n] - expected[(size_t) signal][(size_t) n]));

        EXPECT_LT (largest, tolerance) << "signal " << signal;
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          PartitionedHilbertConvolution,
                          testing::ValuesIn (convolutionTable),
                          [] (const auto& testInfo)
                          { return std::string (testInfo.param.name); });

TEST (PartitionedHilbert, ResetForgetsEveryPastInput)
{
    constexpr int halfLength = 240;
    juce::Random random (3);
    const auto coefficients = makeCoefficients (halfLength, random);
    const auto noise = makeNoise (random);

    PartitionedHilbert used, fresh;
    used.prepare (coefficients, halfLength);
    fresh.prepare (coefficients, halfLength);

    // Huge values part-way into a partition, so that history, spectra and the pending output all
    // hold them.
    const std::vector<double> huge (1000, 1.0e6);
    std::vector<double> scratch (huge.size());

    for (int signal = 0; signal < numSignals; ++signal)
        used.process (signal, huge.data(), scratch.data(), (int) huge.size());

    used.reset();

    std::vector<double> fromUsed (noise.size()), fromFresh (noise.size());
    used.process (1, noise.data(), fromUsed.data(), (int) noise.size());
    fresh.process (1, noise.data(), fromFresh.data(), (int) noise.size());

    EXPECT_EQ (fromUsed, fromFresh);
}
} // namespace
