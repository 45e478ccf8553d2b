/*
 * Checks the crossover's minimum-phase IIR mode and the static filter designers it uses. An
 * impulse per rate and split set must give band spectra that match LR4 products, a band sum of
 * unit magnitude, and a summed response that is clearly asymmetric. Other tests cover how
 * requested splits are clamped and raised to ascending order, and that repeated settings leave the
 * request sequence and sections untouched. They also check that the vectorised run equals a plain
 * recurrence bit for bit, that frequency changes keep filter memory, and that prepare and reset
 * clear it. QuillCrossoverTestAccess exposes the internals read here, and the bilinear and
 * all-pass designers are checked against analog prototypes.
 */
#include "QuillCrossoverTestAccess.h"
#include "QuillCrossoverTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
using qm::QuillCrossover;
using Access = qm::QuillCrossoverTestAccess;
using qm::Biquad;
using Complex = std::complex<double>;

// Evaluates a biquad at z⁻¹ = e^(−jw) as (b0 + b1 z⁻¹ + b2 z⁻²) / (1 + a1 z⁻¹ + a2 z⁻²), the same
// sign convention as the recurrence in the scalar test below.
Complex sectionResponse (const Biquad& s, double w)
{
    const auto z1 = std::polar (1.0, -w);
    const auto z2 = z1 * z1;
    return (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
}

// The row holds numerator coefficients for s⁰, s¹, s² followed by the denominator coefficients in
// the same order.
Complex analogResponse (const double* row, Complex s)
{
    return (row[0] + row[1] * s + row[2] * s * s) / (row[3] + row[4] * s + row[5] * s * s);
}

//==============================================================================
struct ResponseCase
{
    const char* name;
    double sampleRate;
    // The splits passed to prepare, in the order given; they may be descending or out of range.
    std::array<float, 3> requested;
    // The splits the crossover must hold after clamping and raising each to at least the one
    // before it.
    std::array<float, 3> expectedSplits;
};

void PrintTo (const ResponseCase& c, std::ostream* os)
{
    *os << c.name;
}

class MinimumPhaseResponse : public ::testing::TestWithParam<ResponseCase>
{
};

// Impulse through the crossover, band spectra against the prewarped LR4 curves, the band sum
// against unit magnitude, and the sum's impulse response against symmetry.
TEST_P (MinimumPhaseResponse, BandsFollowLr4AndSumToUnitMagnitude)
{
    const auto& param = GetParam();
    QuillCrossover crossover;
    crossover.prepare (param.sampleRate, param.requested[0], param.requested[1], param.requested[2]);

    // The expected curves below use the crossover's own splits, so these must match exactly first.
    const auto splits = Access::splitHz (crossover);

    for (size_t i = 0; i < 3; ++i)
        ASSERT_FLOAT_EQ (splits[i], param.expectedSplits[i]);

    // Long enough for the 10 Hz tails to decay below float resolution.
    constexpr int length = 1 << 17;
    // The impulse sits at sample 0 and is run in 512-sample calls.
    const auto bands = qm::testing::runCrossover (crossover, qm::testing::impulse (length), 512);

    std::vector<float> sum (length);

    for (size_t i = 0; i < sum.size(); ++i)
        sum[i] = bands[0][i] + bands[1][i] + bands[2][i] + bands[3][i];

    std::array<std::vector<Complex>, 4> spectra;

    for (size_t b = 0; b < 4; ++b)
        spectra[b] = qm::testing::spectrum (bands[b]);

    const auto sumSpectrum = qm::testing::spectrum (sum);
    double worstSumDb = 0.0, worstBandError = 0.0;

    for (size_t bin = 0; bin < sumSpectrum.size(); ++bin)
    {
        // Worst deviation of the band sum from 0 dB over every bin.
        worstSumDb = std::max (worstSumDb, std::abs (20.0 * std::log10 (std::abs (sumSpectrum[bin]))));
        // The crossover's own rate is used, so any rate fallback would be reflected in the
        // expected curves.
        const auto expected = qm::testing::bandMagnitudes (bin, length, splits, Access::sampleRate (crossover));

        for (size_t b = 0; b < 4; ++b)
            worstBandError = std::max (worstBandError, std::abs (std::abs (spectra[b][bin]) - expected[b]));
    }

    // The summed magnitude may stray from flat by less than 0.01 dB anywhere.
    EXPECT_LT (worstSumDb, 0.01);
    EXPECT_LT (worstBandError, 1.0e-6);

    // A minimum-phase sum is far from symmetric about its peak (samples before the start count
    // as zero).
    const auto peak = static_cast<size_t> (std::distance (
        sum.begin(), std::max_element (sum.begin(), sum.end(), [] (float a, float b)
                                       { return std::abs (a) < std::abs (b); })));
    // Compares 64 sample pairs around the largest absolute value of the sum.
    double asymmetry = 0.0;

    for (size_t n = 1; n <= 64; ++n)
    {
        const auto before = n <= peak ? sum[peak - n] : 0.0f;
        asymmetry = std::max (asymmetry, static_cast<double> (std::abs (sum[peak + n] - before)));
    }

    // The opposite of the linear-phase test: here the mismatch must exceed 1% of the peak, where
    // that test demands under 1e-6.
    EXPECT_GT (asymmetry, 0.01 * std::abs (sum[peak]));

    if (HasFailure())
    {
        // Failure columns: the sum in dB, then each band's linear magnitude.
        std::vector<double> sumDb, b1, b2, b3, b4;

        for (size_t bin = 0; bin < sumSpectrum.size(); ++bin)
        {
            sumDb.push_back (20.0 * std::log10 (std::abs (sumSpectrum[bin])));
            b1.push_back (std::abs (spectra[0][bin]));
            b2.push_back (std::abs (spectra[1][bin]));
            b3.push_back (std::abs (spectra[2][bin]));
            b4.push_back (std::abs (spectra[3][bin]));
        }

        qm::testing::writeCsv (std::string ("MinimumPhaseResponse_") + param.name,
                               { "sum_db", "band1", "band2", "band3", "band4" },
                               { sumDb, b1, b2, b3, b4 });
    }
}

// Descending48k raises split 2 from 800 to 3000 to match split 1. ClampedBothEnds48k lifts 5 Hz to
// 10 Hz and caps 30000 Hz at 23520 Hz. CloseSplits44k1 keeps splits only 100 Hz apart as
// requested.
INSTANTIATE_TEST_SUITE_P (RatesAndSplits,
                          MinimumPhaseResponse,
                          ::testing::Values (
                              ResponseCase { "Default48k", 48000.0, { 200, 1000, 5000 }, { 200, 1000, 5000 } },
                              ResponseCase { "Default44k1", 44100.0, { 200, 1000, 5000 }, { 200, 1000, 5000 } },
                              ResponseCase { "Wide96k", 96000.0, { 60, 2500, 16000 }, { 60, 2500, 16000 } },
                              ResponseCase { "Descending48k", 48000.0, { 3000, 800, 12000 }, { 3000, 3000, 12000 } },
                              ResponseCase { "ClampedBothEnds48k", 48000.0, { 5, 400, 30000 }, { 10, 400, 23520 } },
                              ResponseCase { "CloseSplits44k1", 44100.0, { 1000, 1100, 1200 }, { 1000, 1100, 1200 } }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
struct ClampCase
{
    const char* name;
    std::array<float, 3> requested;
    std::array<float, 3> expected;
};

void PrintTo (const ClampCase& c, std::ostream* os)
{
    *os << c.name;
}

class FrequencySetting : public ::testing::TestWithParam<ClampCase>
{
};

// Each split is clamped into range and then raised to at least the one before it. For example,
// MiddleLowest {500, 100, 2000} becomes {500, 500, 2000}.
TEST_P (FrequencySetting, ClampsAndRaisesToAscending)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);
    const auto& param = GetParam();
    crossover.setFrequencies (param.requested[0], param.requested[1], param.requested[2]);

    const auto splits = Access::splitHz (crossover);
    const auto requested = Access::requestedHz (crossover);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (splits[i], param.expected[i]) << "split " << i + 1;
        // The requested values read back through the access class must also be the clamped ones,
        // not the raw input.
        EXPECT_EQ (requested[i], param.expected[i]) << "published split " << i + 1;
    }
}

// NaN is treated as below the range and becomes 10 Hz; infinity is capped at 23520 Hz like any
// value above the limit.
INSTANTIATE_TEST_SUITE_P (
    At48k,
    FrequencySetting,
    ::testing::Values (ClampCase { "Descending", { 5000, 1000, 200 }, { 5000, 5000, 5000 } },
                       ClampCase { "AboveLimit", { 200, 1000, 30000 }, { 200, 1000, 23520 } },
                       ClampCase { "BelowLimit", { 5, 1000, 5000 }, { 10, 1000, 5000 } },
                       ClampCase { "MiddleLowest", { 500, 100, 2000 }, { 500, 500, 2000 } },
                       ClampCase { "AllAboveLimit", { 40000, 30000, 25000 }, { 23520, 23520, 23520 } },
                       ClampCase { "NotANumberCountsAsLowest",
                                   { std::numeric_limits<float>::quiet_NaN(), 1000, 5000 },
                                   { 10, 1000, 5000 } },
                       ClampCase { "Infinite", { 200, 1000, std::numeric_limits<float>::infinity() }, { 200, 1000, 23520 } }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

TEST (MinimumPhaseCrossover, UnchangedFrequenciesTouchNeitherSequenceNorSections)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);
    // Sequence number of the frequency requests before any call below.
    const auto sequence = Access::requestSeq (crossover);

    std::array<QuillCrossover::BandChain, 4> before;

    for (int b = 0; b < 4; ++b)
        before[static_cast<size_t> (b)] = Access::chain (crossover, b);

    // Repeats the prepared splits, so it must not count as a change; only the move to 800 and the
    // move back do.
    crossover.setFrequencies (200, 1000, 5000);
    crossover.setFrequencies (200, 800, 5000);
    crossover.setFrequencies (200, 1000, 5000);
    const auto afterChanges = Access::requestSeq (crossover);
    EXPECT_EQ (afterChanges, sequence + 4) << "two changes, each an odd then an even step";

    crossover.setFrequencies (200, 1000, 5000);
    // A repeat of the current splits leaves the sequence where it was.
    EXPECT_EQ (Access::requestSeq (crossover), afterChanges);

    // Field by field: a byte compare of the whole chain would include its padding.
    for (int b = 0; b < 4; ++b)
    {
        const auto& now = Access::chain (crossover, b);
        const auto& then = before[static_cast<size_t> (b)];
        EXPECT_EQ (now.numSections, then.numSections) << "band " << b + 1;
        // Compares the whole sections array, both lanes, including the s1 and s2 state, which must
        // be zero as after prepare.
        EXPECT_EQ (std::memcmp (now.sections, then.sections, sizeof (then.sections)), 0) << "band " << b + 1;
    }
}

// Stereo lanes, chains and reference: the vectorised run must equal the plain recurrence over the
// designed sections, sample for sample and bit for bit.
TEST (MinimumPhaseCrossover, MatchesScalarRecurrenceExactly)
{
    QuillCrossover crossover;
    crossover.prepare (44100.0, 150, 2200, 9000);

    // Copies taken before any processing: the same coefficients with zero state, later run by hand
    // as the reference.
    std::array<QuillCrossover::BandChain, 4> reference;

    for (int b = 0; b < 4; ++b)
        reference[static_cast<size_t> (b)] = Access::chain (crossover, b);

    juce::Random random (7);
    std::vector<float> noise (3000);

    for (auto& x : noise)
        x = random.nextFloat() * 2.0f - 1.0f;

    // An odd call length of 61 makes calls end at irregular points in the signal.
    const auto bands = qm::testing::runCrossover (crossover, noise, 61);

    for (size_t b = 0; b < 4; ++b)
    {
        auto& chain = reference[b];
        // Each band here is five biquads in cascade.
        ASSERT_EQ (chain.numSections, 5);

        for (size_t i = 0; i < noise.size(); ++i)
        {
            // Each sample passes through the sections in order in double precision, and each
            // output feeds the next section.
            auto x = static_cast<double> (noise[i]);

            for (int s = 0; s < chain.numSections; ++s)
            {
                // Lane 0 carries channel 0, the channel the helper returns.
                auto& q = chain.sections[0][s];
                // Transposed direct form II: output from b0 and the first state, then both states
                // updated from the input and the new output.
                const auto y = q.b0 * x + q.s1;
                q.s1 = q.b1 * x - q.a1 * y + q.s2;
                q.s2 = q.b2 * x - q.a2 * y;
                x = y;
            }

            // The output is cast to float and must match exactly, not within a tolerance.
            ASSERT_EQ (bands[b][i], static_cast<float> (x)) << "band " << b + 1 << " sample " << i;
        }
    }
}

TEST (MinimumPhaseCrossover, FrequencyChangeKeepsFilterMemory)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);

    // A 300 Hz sine: the change from 1000 to 1010 Hz barely moves any band, so a reset filter
    // memory would show as a step far above the signal's own sample-to-sample change.
    constexpr int length = 4800;
    std::vector<float> sine (length);

    for (int i = 0; i < length; ++i)
        sine[static_cast<size_t> (i)] = std::sin (2.0f * juce::MathConstants<float>::pi * 300.0f * static_cast<float> (i) / 48000.0f);

    // Two halves of 2400 samples each, with the frequency change between them.
    const std::vector<float> first (sine.begin(), sine.begin() + length / 2);
    const std::vector<float> second (sine.begin() + length / 2, sine.end());
    const auto before = qm::testing::runCrossover (crossover, first, 256);

    std::array<double, 4> statesBefore {};

    for (int b = 0; b < 4; ++b)
        statesBefore[static_cast<size_t> (b)] = Access::chain (crossover, b).sections[0][0].s1;

    crossover.setFrequencies (200, 1010, 5000);

    for (int b = 0; b < 4; ++b)
        EXPECT_EQ (Access::chain (crossover, b).sections[0][0].s1, statesBefore[static_cast<size_t> (b)]);

    const auto after = qm::testing::runCrossover (crossover, second, 256);
    // A unit sine sin(ωn) changes by at most ω per sample; at 300 Hz and 48 kHz that is about
    // 0.039.
    const auto maxStep = 2.0 * juce::MathConstants<double>::pi * 300.0 / 48000.0; // of a unit sine

    for (size_t b = 0; b < 4; ++b)
    {
        // The step from the last output before the change to the first output after it.
        const auto jump = std::abs (after[b][0] - before[b].back());
        // A 1.5× margin over the sine's own step; a reset memory would jump far past this.
        EXPECT_LT (jump, 1.5 * maxStep) << "band " << b + 1;
    }
}

TEST (MinimumPhaseCrossover, PrepareStartsFromSilence)
{
    QuillCrossover used, fresh;
    used.prepare (48000.0, 200, 1000, 5000);

    // A large constant loads the filter states with large values.
    std::vector<float> loud (1000, 1000.0f);
    qm::testing::runCrossover (used, loud, 1000);

    // Preparing again must give the same state as a never-used crossover.
    used.prepare (48000.0, 200, 1000, 5000);
    fresh.prepare (48000.0, 200, 1000, 5000);

    const auto signal = qm::testing::impulse (2048, 3);
    const auto a = qm::testing::runCrossover (used, signal, 128);
    const auto b = qm::testing::runCrossover (fresh, signal, 128);

    for (size_t band = 0; band < 4; ++band)
        EXPECT_EQ (a[band], b[band]) << "band " << band + 1;

    // The impulse is at index 3 and this mode adds no latency, so the first three outputs must be
    // zero.
    for (size_t band = 0; band < 4; ++band)
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (a[band][i], 0.0f);
}

TEST (MinimumPhaseCrossover, ResetClearsMemory)
{
    QuillCrossover used, fresh;
    used.prepare (96000.0, 300, 1500, 7000);
    fresh.prepare (96000.0, 300, 1500, 7000);

    // 777 samples in 100-sample calls, ending on a 77-sample partial call.
    qm::testing::runCrossover (used, std::vector<float> (777, -5000.0f), 100);
    used.reset();

    const auto signal = qm::testing::impulse (1024);
    // Band 4 after reset must match a fresh crossover exactly.
    EXPECT_EQ (qm::testing::runCrossover (used, signal, 1024)[3], qm::testing::runCrossover (fresh, signal, 1024)[3]);
}

TEST (MinimumPhaseCrossover, WritesExactlyTheRequestedSamplesOfTwoChannels)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);

    // A sentinel that shows any sample the process call did not write.
    constexpr float untouched = 12345.0f;
    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : bands)
    {
        // Three channels by 64 samples: channel 3 and samples 40 to 63 must keep the sentinel.
        band.setSize (3, 64);
        for (int c = 0; c < 3; ++c)
            juce::FloatVectorOperations::fill (band.getWritePointer (c), untouched, 64);
    }

    const auto signal = qm::testing::impulse (64);
    const float* input[2] { signal.data(), signal.data() };
    // Two input channels and 40 samples; the band buffers are larger than the request.
    crossover.process (input, bands.data(), 40);

    for (size_t b = 0; b < 4; ++b)
    {
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 40; ++i)
                EXPECT_NE (bands[b].getSample (c, i), untouched);
            for (int i = 40; i < 64; ++i)
                EXPECT_EQ (bands[b].getSample (c, i), untouched);
        }

        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (bands[b].getSample (2, i), untouched);

        // JUCE sets this flag when a buffer is cleared and resets it when a write pointer is
        // taken. False means the bands were not left marked as silent.
        EXPECT_FALSE (bands[b].hasBeenCleared());
    }
}

TEST (MinimumPhaseCrossover, LinearPhaseBeforePrepareRunsMinimumPhase)
{
    QuillCrossover linear, minimum;
    // Linear phase is requested before any prepare; the flag reads back true.
    linear.setLinearPhase (true);
    EXPECT_TRUE (linear.linearPhase());

    const auto signal = qm::testing::impulse (600);
    const auto a = qm::testing::runCrossover (linear, signal, 100);
    const auto b = qm::testing::runCrossover (minimum, signal, 100);

    for (size_t band = 0; band < 4; ++band)
        EXPECT_EQ (a[band], b[band]);

    // An impulse at sample 0 already shows in band 1, so no delay was added.
    EXPECT_NE (a[0][0], 0.0f) << "no latency";
}

//==============================================================================
struct RateCase
{
    double requested;
    double expectedRate;
    // Multiplier for the FIR latency and block size at this rate.
    int factor;
};

void PrintTo (const RateCase& c, std::ostream* os)
{
    *os << c.requested << " Hz";
}

class SampleRateFactor : public ::testing::TestWithParam<RateCase>
{
};

// Factor is 1 up to 50000 Hz, 2 up to 100000 Hz and 4 above. Zero, negative, NaN and infinite
// rates fall back to 48000 Hz with factor 1.
TEST_P (SampleRateFactor, SetsSizesAndLatency)
{
    const auto& param = GetParam();
    QuillCrossover crossover;
    crossover.prepare (param.requested, 200, 1000, 5000);

    EXPECT_EQ (Access::sampleRate (crossover), param.expectedRate);
    EXPECT_EQ (crossover.firLatency(), 2048 * param.factor);
    EXPECT_EQ (crossover.blockSize(), 256 * param.factor);
    EXPECT_EQ (crossover.firLatency() + crossover.blockSize(), 2304 * param.factor);
    // The partition count stays at 17 at every rate, while its sizes scale with the factor.
    EXPECT_EQ (Access::numPartitions (crossover), 17);
}

// Cases on both sides of each boundary: 50000 and 50001 Hz, then 100000 and 100001 Hz.
INSTANTIATE_TEST_SUITE_P (Rates,
                          SampleRateFactor,
                          ::testing::Values (RateCase { 44100.0, 44100.0, 1 },
                                             RateCase { 50000.0, 50000.0, 1 },
                                             RateCase { 50001.0, 50001.0, 2 },
                                             RateCase { 100000.0, 100000.0, 2 },
                                             RateCase { 100001.0, 100001.0, 4 },
                                             RateCase { 192000.0, 192000.0, 4 },
                                             RateCase { 0.0, 48000.0, 1 },
                                             RateCase { -44100.0, 48000.0, 1 },
                                             RateCase { std::numeric_limits<double>::quiet_NaN(), 48000.0, 1 },
                                             RateCase { std::numeric_limits<double>::infinity(), 48000.0, 1 }));

//==============================================================================
struct SectionCase
{
    const char* name;
    // Six analog coefficients: numerator s⁰, s¹, s², then denominator s⁰, s¹, s².
    std::array<double, 6> row;
    // High-pass cases map the prototype through s → 1/s.
    bool highPass;
};

void PrintTo (const SectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class BilinearSections : public ::testing::TestWithParam<SectionCase>
{
};

// Every row kind of the bilinear designer against the analog prototype at the prewarped
// frequency: H(e^jw) = H(j tan (w/2) / K) for low-pass, H(K / (j tan (w/2))) for high-pass.
TEST_P (BilinearSections, MatchAnalogPrototypeAtPrewarpedFrequencies)
{
    const auto& param = GetParam();
    QuillCrossover::PrototypeTable table { 1, {} };
    // A table of one row holding the case's coefficients.
    std::copy (param.row.begin(), param.row.end(), table.rows[0]);

    constexpr double fs = 48000.0, fc = 1234.0;
    Biquad section;
    // State preset to 99 so the test can see the designer zero it.
    section.s1 = section.s2 = 99.0;
    // One row must yield exactly one section.
    ASSERT_EQ (QuillCrossover::designBilinearSections (table, param.highPass, fc, fs, &section), 1);
    EXPECT_EQ (section.s1, 0.0);
    EXPECT_EQ (section.s2, 0.0);

    // The prewarp constant: at the cutoff, tan(w/2) / K equals 1.
    const auto K = std::tan (juce::MathConstants<double>::pi * fc / fs);

    // Test frequencies run from the low end through the cutoff up to near Nyquist.
    for (const auto f : { 20.0, 300.0, 1234.0, 5000.0, 15000.0, 23000.0 })
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * f / fs;
        const auto normalised = std::tan (w / 2.0) / K;
        // High-pass evaluates the prototype at 1 / (jΩ) instead of jΩ.
        const auto s = param.highPass ? 1.0 / Complex (0.0, normalised) : Complex (0.0, normalised);
        const auto expected = analogResponse (param.row.data(), s);
        // The complex difference is checked, so phase must match as well as magnitude.
        EXPECT_NEAR (std::abs (sectionResponse (section, w) - expected), 0.0, 1.0e-9) << f << " Hz";
    }
}

// The first-order rows have no s² term in the denominator. CommonFactorHighPass has zero s⁰ terms
// top and bottom, so numerator and denominator share a factor of s.
INSTANTIATE_TEST_SUITE_P (
    EveryRowKind,
    BilinearSections,
    ::testing::Values (SectionCase { "ButterworthLowPass", { 1, 0, 0, 1, 1.4142135623730951, 1 }, false },
                       SectionCase { "ButterworthHighPass", { 1, 0, 0, 1, 1.4142135623730951, 1 }, true },
                       SectionCase { "FirstOrderLowPass", { 1, 0, 0, 1, 1, 0 }, false },
                       SectionCase { "FirstOrderShelfHighPass", { 2, 1, 0, 1, 3, 0 }, true },
                       SectionCase { "SecondOrderHighPass", { 1, 0.5, 2, 1, 0.7, 1 }, true },
                       SectionCase { "CommonFactorHighPass", { 0, 1, 1, 0, 1, 2 }, true }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

TEST (BilinearSections, ClampKeepsTangentFinite)
{
    Biquad section;

    // A zero, negative, above-Nyquist or NaN cutoff must still give finite coefficients.
    for (const auto fc : { 0.0, -5.0, 30000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        QuillCrossover::designBilinearSections (QuillCrossover::butterworthPrototype, false, fc, 48000.0, &section);
        EXPECT_TRUE (std::isfinite (section.b0) && std::isfinite (section.a1) && std::isfinite (section.a2)) << fc;
    }
}

TEST (ButterworthAllPass, HasUnitMagnitudeAndThePhaseOfAnLr4Pair)
{
    constexpr double fs = 44100.0, fc = 700.0;
    Biquad allPass, low, high;
    // The all-pass is a single section.
    ASSERT_EQ (QuillCrossover::designButterworthAllPass (fc, fs, allPass), 1);
    QuillCrossover::designBilinearSections (QuillCrossover::butterworthPrototype, false, fc, fs, &low);
    QuillCrossover::designBilinearSections (QuillCrossover::butterworthPrototype, true, fc, fs, &high);

    for (const auto f : { 10.0, 200.0, 700.0, 3000.0, 20000.0 })
    {
        const auto w = 2.0 * juce::MathConstants<double>::pi * f / fs;
        const auto a = sectionResponse (allPass, w);
        const auto l = sectionResponse (low, w), h = sectionResponse (high, w);
        EXPECT_NEAR (std::abs (a), 1.0, 1.0e-12) << f;
        // A squared Butterworth pair forms the LR4 low-pass and high-pass. The all-pass must equal
        // their complex sum, so it matches that pair in phase as well as in magnitude.
        EXPECT_NEAR (std::abs (a - (l * l + h * h)), 0.0, 1.0e-12) << f;
    }
}
} // namespace
