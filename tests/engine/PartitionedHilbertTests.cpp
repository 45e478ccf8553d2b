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
    /** Doubles between one output sample and the next. */
    int outputStride;
};

std::ostream& operator<< (std::ostream& stream, const ConvolutionCase& value)
{
    return stream << value.name;
}

const ConvolutionCase convolutionTable[] {
    { "ShortFirOddBlocks", 8, { 37, 1, 0, 0 }, 1 },
    { "OnePartition", 40, { 64, 0, 0, 0 }, 1 },
    { "SeveralPartitionsMixedBlocks", 240, { 1, 63, 128, 200 }, 1 },
    { "SeveralPartitionsLargeBlocks", 240, { 512, 0, 0, 0 }, 1 },
    { "LongFir", 480, { 100, 7, 0, 0 }, 1 },
    { "InterleavedOutput", 240, { 128, 5, 64, 0 }, numSignals },
};

class PartitionedHilbertConvolution : public testing::TestWithParam<ConvolutionCase>
{
};

// Each signal keeps its own history, whatever the block sizes, although the signals share transforms
// in pairs; a signal fed without asking for its output (a band without spread) has the right output
// from the moment it is asked for, whether or not the other signal of its pair asks.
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
        outputs.emplace_back ((size_t) (signalLength * row.outputStride), 0.0);
    }

    // Signals 2 and 3, which share their transforms, ask for no output over the first third;
    // signal 1 asks for none over the second third.
    const int third = signalLength / 3;
    const auto wantsOutput = [third] (int signal, int start)
    {
        if (signal >= 2)
            return start >= third;

        return signal != 1 || start < third || start >= 2 * third;
    };

    // Per signal and sample, whether its output was asked for.
    std::vector<std::vector<bool>> asked ((size_t) numSignals, std::vector<bool> ((size_t) signalLength));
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

        const double* blockInputs[numSignals];
        double* blockOutputs[numSignals];

        for (int signal = 0; signal < numSignals; ++signal)
        {
            const auto s = (size_t) signal;
            const bool wanted = wantsOutput (signal, start);
            blockInputs[s] = inputs[s].data() + start;
            blockOutputs[s] = wanted ? outputs[s].data() + start * row.outputStride : nullptr;
            std::fill_n (asked[s].begin() + start, size, wanted);
        }

        hilbert.process (blockInputs, blockOutputs, size, row.outputStride);
        start += size;
    }

    for (int signal = 0; signal < numSignals; ++signal)
    {
        const auto s = (size_t) signal;
        double largest = 0.0;
        bool writtenUnasked = false;

        for (int n = 0; n < signalLength; ++n)
        {
            const double output = outputs[s][(size_t) (n * row.outputStride)];

            if (asked[s][(size_t) n])
                largest = std::max (largest, std::abs (output - expected[s][(size_t) n]));
            else
                writtenUnasked = writtenUnasked || output != 0.0;
        }

        EXPECT_LT (largest, tolerance) << "signal " << signal;
        EXPECT_FALSE (writtenUnasked) << "signal " << signal;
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

    const double* hugeInputs[] { huge.data(), huge.data(), huge.data(), huge.data() };
    double* scratchOutputs[] { scratch.data(), scratch.data(), scratch.data(), scratch.data() };
    used.process (hugeInputs, scratchOutputs, (int) huge.size());

    used.reset();

    std::vector<double> fromUsed (noise.size()), fromFresh (noise.size());
    const double* noiseInputs[] { noise.data(), noise.data(), noise.data(), noise.data() };
    double* usedOutputs[] { nullptr, fromUsed.data(), nullptr, nullptr };
    double* freshOutputs[] { nullptr, fromFresh.data(), nullptr, nullptr };
    used.process (noiseInputs, usedOutputs, (int) noise.size());
    fresh.process (noiseInputs, freshOutputs, (int) noise.size());

    EXPECT_EQ (fromUsed, fromFresh);
}
} // namespace
