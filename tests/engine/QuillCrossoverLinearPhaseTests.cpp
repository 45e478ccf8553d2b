/*
 * Checks the crossover's linear-phase mode. At each sample rate, an impulse must come out with its
 * four bands summing to the input delayed by exactly firLatency() + blockSize(). Each band must be
 * symmetric about that delay, and its spectrum must match a product of LR4 curves. Further tests
 * check that output is the same for any call length, and that prepare or a round trip through
 * minimum phase leaves no earlier signal behind. The static LR4 magnitude curve is checked at DC,
 * at the cutoff, an octave above it and at Nyquist. The shared helpers run signals in fixed-length
 * calls and compute double-precision spectra.
 */
#include "QuillCrossoverTestAccess.h"
#include "QuillCrossoverTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using qm::QuillCrossover;
using Access = qm::QuillCrossoverTestAccess;

// Uniform noise in [-1, 1): nextFloat() lies in [0, 1), so scaling by 2 and subtracting 1 covers
// the full range. A fixed seed gives the same samples on every run, which lets tests compare
// crossovers bit for bit.
std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> signal (static_cast<size_t> (length));

    for (auto& x : signal)
        x = random.nextFloat() * 2.0f - 1.0f;

    return signal;
}

//==============================================================================
struct RateCase
{
    double sampleRate;
    // Expected firLatency() + blockSize() at this rate; it doubles each time the rate doubles.
    int latency;
};

// Names each instance by its rate instead of gtest's raw byte dump.
void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz";
}

class LinearPhaseImpulse : public ::testing::TestWithParam<RateCase>
{
};

// The bands of an impulse: their sum is the impulse delayed by exactly L + B, each band is
// symmetric about that delay, and each band's magnitude follows its LR4 product.
TEST_P (LinearPhaseImpulse, SumsToDelayedInputWithSymmetricBands)
{
    const auto& param = GetParam();
    QuillCrossover crossover;
    crossover.prepare (param.sampleRate, 200, 1000, 5000);
    crossover.setLinearPhase (true);
    // ASSERT rather than EXPECT because every index below is derived from this latency; a wrong
    // value would make the later checks read the wrong samples.
    ASSERT_EQ (crossover.firLatency() + crossover.blockSize(), param.latency);
    // The figure the processor sizes its dry delay by before it prepares a crossover.
    EXPECT_EQ (QuillCrossover::linearPhaseLatency (param.sampleRate), param.latency);

    // Late enough that a window of 2^k >= 2 L + 2 samples centred on the delayed impulse fits.
    constexpr int impulseAt = 8192;
    // At 48 kHz this is 8192 + 2304 = 10496, the one sample where the band sum should be 1.
    const auto delay = static_cast<size_t> (impulseAt + param.latency);
    // The 32768 samples after the delay leave room for the second half of the window and the FIR
    // tail.
    const auto length = static_cast<int> (delay) + 32768;
    const auto bands = qm::testing::runCrossover (crossover, qm::testing::impulse (length, impulseAt), 512);

    double worstSum = 0.0;

    for (size_t i = 0; i < static_cast<size_t> (length); ++i)
    {
        // Summed in double so that float rounding in the addition does not count towards the
        // error.
        const auto sum = static_cast<double> (bands[0][i]) + bands[1][i] + bands[2][i] + bands[3][i];
        // The ideal sum is 1 at the delay and 0 at every other sample, including before the
        // latency has passed.
        worstSum = std::max (worstSum, std::abs (sum - (i == delay ? 1.0 : 0.0)));
    }

    EXPECT_LT (worstSum, 1.0e-6);

    // L is the FIR latency alone; it excludes the block size that is part of the total delay.
    const auto L = static_cast<size_t> (crossover.firLatency());

    for (size_t b = 0; b < 4; ++b)
    {
        double asymmetry = 0.0;

        // Samples are compared in pairs out to L + 8. This goes past the FIR's L taps on each
        // side, so both tails beyond the filter must also match, which in practice means they are
        // zero.
        for (size_t n = 1; n <= L + 8; ++n)
            asymmetry = std::max (asymmetry, static_cast<double> (std::abs (bands[b][delay + n] - bands[b][delay - n])));

        EXPECT_LT (asymmetry, 1.0e-6) << "band " << b + 1;
    }

    // Magnitudes from one window of 2^k samples around the response.
    const auto window = static_cast<size_t> (juce::nextPowerOfTwo (static_cast<int> (2 * L + 2)));
    // At 48 kHz, L = 2048 and 2 L + 2 = 4098, so the window is 8192 samples and starts at 10496 −
    // 4096 = 6400.
    const auto start = delay - window / 2;
    const std::array<float, 3> splits { 200, 1000, 5000 };
    double worstMagnitude = 0.0;
    // Measured and expected magnitudes alternate per band, in the order of the CSV headers.
    std::vector<std::vector<double>> columns (8);

    for (size_t b = 0; b < 4; ++b)
    {
        const std::vector<float> response (bands[b].begin() + static_cast<long> (start),
                                           bands[b].begin() + static_cast<long> (start + window));
        const auto spectrum = qm::testing::spectrum (response);

        for (size_t bin = 0; bin < spectrum.size(); ++bin)
        {
            const auto expected = qm::testing::bandMagnitudes (bin, window, splits, param.sampleRate)[b];
            // Only the magnitude is compared, so the linear phase of the delay does not enter the
            // check.
            const auto measured = std::abs (spectrum[bin]);
            worstMagnitude = std::max (worstMagnitude, std::abs (measured - expected));
            columns[2 * b].push_back (measured);
            columns[2 * b + 1].push_back (expected);
        }
    }

    // The FIR is the sampled curve cut to 2 L + 1 taps without a window: its ripple stays tiny
    // because the zero-phase response has decayed long before the cut.
    EXPECT_LT (worstMagnitude, 1.0e-5);

    // The CSV is written only for a failed instance, one file per rate.
    if (HasFailure())
        qm::testing::writeCsv ("LinearPhaseImpulse_" + std::to_string (juce::roundToInt (param.sampleRate)),
                               { "band1", "expected1", "band2", "expected2", "band3", "expected3", "band4", "expected4" },
                               columns);
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          LinearPhaseImpulse,
                          ::testing::Values (RateCase { 48000.0, 2304 },
                                             RateCase { 96000.0, 4608 },
                                             RateCase { 192000.0, 9216 }));

// Output must be bit-identical whether the input arrives in calls of 1, 100 or 256 samples.
TEST (LinearPhaseCrossover, CallLengthDoesNotChangeOutput)
{
    QuillCrossover a, b, c;

    for (auto* x : { &a, &b, &c })
    {
        x->prepare (48000.0, 120, 900, 7000);
        x->setLinearPhase (true);
    }

    const auto signal = noise (9000, 3);
    const auto ones = qm::testing::runCrossover (a, signal, 1);
    const auto hundreds = qm::testing::runCrossover (b, signal, 100);
    const auto blocks = qm::testing::runCrossover (c, signal, 256);

    for (size_t band = 0; band < 4; ++band)
    {
        EXPECT_EQ (ones[band], blocks[band]) << "band " << band + 1;
        EXPECT_EQ (hundreds[band], blocks[band]) << "band " << band + 1;
    }
}

TEST (LinearPhaseCrossover, FirstBlockAfterPrepareIsSilent)
{
    QuillCrossover crossover;
    // Linear phase is set before prepare, so prepare itself must set up the FIR path.
    crossover.setLinearPhase (true);
    crossover.prepare (44100.0, 200, 1000, 5000);

    // Signal memory from an earlier run must not leak into the first block either.
    qm::testing::runCrossover (crossover, noise (1000, 4), 128);
    // This second prepare must discard the noise still held from the run above.
    crossover.prepare (44100.0, 200, 1000, 5000);

    const auto bands = qm::testing::runCrossover (crossover, std::vector<float> (3000, 0.9f), 600);

    // At 44.1 kHz the block size is 256, so the whole first block must be exact zeros.
    for (size_t band = 0; band < 4; ++band)
        for (size_t i = 0; i < 256; ++i)
            ASSERT_EQ (bands[band][i], 0.0f) << "band " << band + 1 << " sample " << i;

    // Band 1 is m1 · m2, and both curves equal 1 at DC, so the constant goes entirely to band 1.
    // Index 2999 lies 695 samples past the 2304-sample delay; the tolerance allows for what is
    // left of the step's rise.
    EXPECT_NEAR (bands[0][2999], 0.9f, 1.0e-3f) << "a constant ends up in band 1 after L + B samples";
}

TEST (LinearPhaseCrossover, SwitchingModesClearsSignalMemory)
{
    QuillCrossover crossover, fresh;

    for (auto* x : { &crossover, &fresh })
    {
        x->prepare (48000.0, 200, 1000, 5000);
        x->setLinearPhase (true);
    }

    qm::testing::runCrossover (crossover, noise (3000, 5), 512);
    // A round trip through minimum phase must leave the crossover as if freshly prepared.
    crossover.setLinearPhase (false);
    crossover.setLinearPhase (true);

    const auto signal = noise (3000, 6);
    // Band 2 of the switched crossover is compared with a never-used one fed the same noise.
    EXPECT_EQ (qm::testing::runCrossover (crossover, signal, 512)[1], qm::testing::runCrossover (fresh, signal, 512)[1]);
}

TEST (LinearPhaseCrossover, Lr4MagnitudeCurve)
{
    constexpr double fs = 48000.0;
    // Converts a frequency in Hz to radians per sample, the unit that lr4Magnitude takes.
    const auto at = [] (double f)
    { return 2.0 * juce::MathConstants<double>::pi * f / fs; };

    EXPECT_DOUBLE_EQ (QuillCrossover::lr4Magnitude (0.0, 1000.0, fs), 1.0);
    EXPECT_NEAR (QuillCrossover::lr4Magnitude (at (1000.0), 1000.0, fs), 0.5, 1.0e-12) << "-6 dB at the cutoff";
    // The curve is 1 / (1 + (tan(w/2) / tan(π fc / fs))⁴). At 2000 Hz the tangent ratio is about
    // 2.01, which gives a magnitude near 0.058.
    EXPECT_NEAR (QuillCrossover::lr4Magnitude (at (2000.0), 1000.0, fs), 1.0 / (1.0 + std::pow (std::tan (juce::MathConstants<double>::pi * 2000.0 / fs) / std::tan (juce::MathConstants<double>::pi * 1000.0 / fs), 4.0)), 1.0e-12);
    // At w = π the tangent in the curve is infinite, and the result must be exactly 0, not merely
    // small.
    EXPECT_EQ (QuillCrossover::lr4Magnitude (juce::MathConstants<double>::pi, 1000.0, fs), 0.0) << "Nyquist";
}
} // namespace
