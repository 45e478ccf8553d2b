#include "BandStereoProcessor.h"

#include <gtest/gtest.h>

#include <complex>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr int numBands = BandStereoProcessor::numBands;
constexpr double defaultRate = 48000.0;
/** Settles spreads and the path crossfade: longer than two 30 ms ramps. */
constexpr double settleSeconds = 0.1;
/** Impulse responses are this long: the slowest all-pass section has decayed far below
    double precision by then. */
constexpr int responseLength = 1 << 15;

/** One stereo signal per band. */
struct BandSignals
{
    explicit BandSignals (int numSamples)
    {
        for (auto& band : samples)
            for (auto& channel : band)
                channel.assign ((size_t) numSamples, 0.0f);
    }

    int length() const { return (int) samples[0][0].size(); }

    std::vector<float>& at (int band, int channel) { return samples[(size_t) band][(size_t) channel]; }
    const std::vector<float>& at (int band, int channel) const { return samples[(size_t) band][(size_t) channel]; }

    std::array<std::array<std::vector<float>, 2>, numBands> samples;
};

BandSignals makeNoise (int numSamples, juce::int64 seed)
{
    juce::Random random (seed);
    BandSignals signals (numSamples);

    for (auto& band : signals.samples)
        for (auto& channel : band)
            for (auto& sample : channel)
                sample = random.nextFloat() * 2.0f - 1.0f;

    return signals;
}

std::unique_ptr<BandStereoProcessor> makeProcessor (double sampleRate = defaultRate)
{
    auto processor = std::make_unique<BandStereoProcessor>();
    processor->setSampleRate (sampleRate);
    return processor;
}

/** Runs the processor in place over samples [from, to) of every band, in blocks of blockSize. */
void runRange (BandStereoProcessor& processor, BandSignals& signals, int from, int to, int blockSize = 512)
{
    std::array<juce::AudioBuffer<float>, numBands> buffers;

    for (auto& buffer : buffers)
        buffer.setSize (2, blockSize);

    for (int start = from; start < to; start += blockSize)
    {
        const int n = std::min (blockSize, to - start);

        for (int band = 0; band < numBands; ++band)
            for (int channel = 0; channel < 2; ++channel)
                buffers[(size_t) band].copyFrom (channel, 0, signals.at (band, channel).data() + start, n);

        processor.process (buffers.data(), n);

        for (int band = 0; band < numBands; ++band)
            for (int channel = 0; channel < 2; ++channel)
                std::copy_n (buffers[(size_t) band].getReadPointer (channel), n, signals.at (band, channel).data() + start);
    }
}

BandSignals run (BandStereoProcessor& processor, const BandSignals& input, int blockSize = 512)
{
    auto output = input;
    runRange (processor, output, 0, output.length(), blockSize);
    return output;
}

void runSilence (BandStereoProcessor& processor, double seconds)
{
    BandSignals silence ((int) (seconds * processor.sampleRate));
    runRange (processor, silence, 0, silence.length());
}

/** The first sample where two signals differ in any band or channel, or -1. */
int firstDifference (const BandSignals& a, const BandSignals& b)
{
    for (int band = 0; band < numBands; ++band)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < a.length(); ++i)
                if (a.at (band, channel)[(size_t) i] != b.at (band, channel)[(size_t) i])
                    return i;

    return -1;
}

std::complex<double> responseAt (const std::vector<double>& impulseResponse, double hz, double sampleRate)
{
    std::complex<double> sum;
    const double omega = juce::MathConstants<double>::twoPi * hz / sampleRate;

    for (size_t n = 0; n < impulseResponse.size(); ++n)
        sum += impulseResponse[n] * std::polar (1.0, -omega * (double) n);

    return sum;
}

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** Magnitude of a sinusoid of the given frequency in samples [start, start + length). */
double amplitudeAt (const std::vector<float>& signal, int start, int length, double hz, double sampleRate)
{
    std::vector<double> part (signal.begin() + start, signal.begin() + start + length);
    return 2.0 * std::abs (responseAt (part, hz, sampleRate)) / length;
}

/** Mid and side responses of one band to a unit impulse on both channels, taken once the spreads
    and the path crossfade have settled on silence. */
struct MonoImpulseResponse
{
    std::vector<double> mid, side;
};

MonoImpulseResponse measureMonoImpulse (BandStereoProcessor& processor, int band)
{
    runSilence (processor, settleSeconds);

    BandSignals signals (responseLength);
    signals.at (band, 0)[0] = 1.0f;
    signals.at (band, 1)[0] = 1.0f;
    runRange (processor, signals, 0, responseLength);

    MonoImpulseResponse response;

    for (int i = 0; i < responseLength; ++i)
    {
        const double left = signals.at (band, 0)[(size_t) i];
        const double right = signals.at (band, 1)[(size_t) i];
        response.mid.push_back ((left + right) * 0.5);
        response.side.push_back ((left - right) * 0.5);
    }

    return response;
}

/** Writes a measured spectrum next to the test binary so that a failure explains itself. */
void writeSpectrum (const char* name, const MonoImpulseResponse& response, double sampleRate)
{
    const auto path = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getSiblingFile ("BandStereoSpread" + juce::String (name) + ".csv");
    std::ofstream file (path.getFullPathName().toStdString());
    file << "hz,mid_db,side_db,phase_difference_degrees\n";

    for (double hz = 20.0; hz < 0.5 * sampleRate; hz *= 1.05)
    {
        const auto mid = responseAt (response.mid, hz, sampleRate);
        const auto side = responseAt (response.side, hz, sampleRate);
        file << hz << "," << toDb (std::abs (mid)) << "," << toDb (std::abs (side)) << ","
             << juce::radiansToDegrees (std::arg (side / mid)) << "\n";
    }
}

/** 4th-order Linkwitz-Riley high-pass magnitude: the squared 2nd-order Butterworth. */
double linkwitzRileyHighPass (double hz, double cornerHz)
{
    return 1.0 / (1.0 + std::pow (cornerHz / hz, 4.0));
}

/** 4th-order Butterworth high-pass magnitude. */
double butterworth4HighPass (double hz, double cornerHz)
{
    return 1.0 / std::sqrt (1.0 + std::pow (cornerHz / hz, 8.0));
}

/** Envelope of a 6 kHz sinusoid at 48 kHz over one period of 8 samples starting at i. A whole
    period rejects DC and Nyquist-rate components, where the all-pass chains' transients ring. */
double envelope6k (const std::vector<double>& signal, size_t i)
{
    constexpr int period = 8;
    std::complex<double> sum;

    for (int k = 0; k < period; ++k)
        sum += signal[i + (size_t) k] * std::polar (1.0, -juce::MathConstants<double>::twoPi * k / period);

    return 2.0 * std::abs (sum) / period;
}

std::vector<float> sine (int length, double hz, double sampleRate, float amplitude)
{
    std::vector<float> samples ((size_t) length);

    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate);

    return samples;
}
} // namespace

//==============================================================================
TEST (BandStereoProcessor, BandsWithNothingToDoComeBackBitExact)
{
    const auto input = makeNoise (4000, 1);

    for (int blockSize : { 1, 32, 500, 4000 })
    {
        SCOPED_TRACE (blockSize);
        auto processor = makeProcessor();

        // Settings that leave every band untouched: width 1, no spread, source mono off.
        processor->setWidth (1.0f, 2);
        processor->setSpread (0.0f, 1);
        processor->setSpreadMonoBelow (300.0f);
        processor->setSourceMonoBelow (19.9f);

        EXPECT_EQ (firstDifference (run (*processor, input, blockSize), input), -1);
    }
}

TEST (BandStereoProcessor, ReturnsToBitExactOnceTheLastSpreadHasFadedOut)
{
    auto processor = makeProcessor();
    auto fresh = makeProcessor();
    processor->setSpread (1.0f, 2);

    // While a spread is on, the unspread bands take the phase-aligned path as well.
    const auto noise = makeNoise (4800, 2);
    const auto spreadOutput = run (*processor, noise);
    EXPECT_NE (spreadOutput.at (0, 0), noise.at (0, 0));

    // The spread ramps out within 30 ms, then the crossfade within another 30 ms.
    processor->setSpread (0.0f, 2);
    run (*processor, makeNoise ((int) (0.065 * defaultRate), 3));

    const auto input = makeNoise (2048, 4);
    EXPECT_EQ (firstDifference (run (*processor, input), input), -1);

    // Idle time also cleared the phase-aligned states: the next spread starts like a fresh one.
    processor->setSpread (0.7f, 0);
    fresh->setSpread (0.7f, 0);
    EXPECT_EQ (firstDifference (run (*processor, input), run (*fresh, input)), -1);
}

TEST (BandStereoProcessor, WidthScalesTheSideAndKeepsTheMid)
{
    struct WidthCase
    {
        float requested;
        double sideScale;
    };

    const WidthCase table[] {
        { -1.0f, 0.0 },
        { 0.0f, 0.0 },
        { 0.25f, 0.25 },
        { 0.5f, 0.5 },
        { std::numeric_limits<float>::quiet_NaN(), 0.5 }, // ignored: 0.5 from before stays
        { 1.0f, 1.0 },
        { 7.0f, 1.0 },
    };

    const auto input = makeNoise (1024, 5);
    auto processor = makeProcessor();

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.requested);

        for (int band = 0; band < numBands; ++band)
            processor->setWidth (row.requested, band);

        const auto output = run (*processor, input);

        for (int band = 0; band < numBands; ++band)
        {
            for (size_t i = 0; i < (size_t) input.length(); ++i)
            {
                const double l = input.at (band, 0)[i], r = input.at (band, 1)[i];
                const double outL = output.at (band, 0)[i], outR = output.at (band, 1)[i];
                ASSERT_NEAR ((outL + outR) * 0.5, (l + r) * 0.5, 1.0e-7);
                ASSERT_NEAR ((outL - outR) * 0.5, (l - r) * 0.5 * row.sideScale, 1.0e-7);

                // Width 0: both channels are exactly the mid.
                if (row.sideScale == 0.0)
                {
                    ASSERT_EQ (outL, (float) ((l + r) * 0.5));
                    ASSERT_EQ (outR, outL);
                }
            }
        }
    }
}

//==============================================================================
namespace
{
class BandStereoSourceMono : public testing::TestWithParam<double>
{
};
} // namespace

TEST_P (BandStereoSourceMono, SideFollowsA4thOrderHighPassAndTheMidIsUntouched)
{
    constexpr float cornerHz = 100.0f;
    const double hz = GetParam();
    const int length = (int) (2.0 * defaultRate);
    const int measureFrom = length / 2; // the filter has settled long before

    auto processor = makeProcessor();
    processor->setSourceMonoBelow (cornerHz);

    BandSignals input (length);
    const auto side = sine (length, hz, defaultRate, 0.5f);
    const auto mid = sine (length, hz * 1.5, defaultRate, 0.5f);

    // Band 0 carries a pure side signal, band 1 a pure mid signal.
    input.at (0, 0) = side;
    input.at (0, 1) = side;
    juce::FloatVectorOperations::negate (input.at (0, 1).data(), side.data(), length);
    input.at (1, 0) = mid;
    input.at (1, 1) = mid;

    const auto output = run (*processor, input);

    const double measured = amplitudeAt (output.at (0, 0), measureFrom, length - measureFrom, hz, defaultRate) / 0.5;
    EXPECT_NEAR (toDb (measured), toDb (butterworth4HighPass (hz, cornerHz)), 0.05);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (output.at (1, channel), input.at (1, channel));
}

// 30 Hz lies 1.74 octaves below the corner: about 42 dB down at 24 dB per octave.
INSTANTIATE_TEST_SUITE_P (Frequencies, BandStereoSourceMono, testing::Values (25.0, 30.0, 50.0, 100.0, 200.0, 1000.0));

TEST (BandStereoProcessor, SourceMonoBelowTwentyIsOff)
{
    const auto input = makeNoise (2048, 6);

    struct OffCase
    {
        float hz;
        bool off;
    };

    for (const auto row : { OffCase { 0.0f, true },
                            OffCase { 19.9f, true },
                            OffCase { -5.0f, true },
                            OffCase { 20.0f, false },
                            OffCase { 500.0f, false } })
    {
        SCOPED_TRACE (row.hz);
        auto processor = makeProcessor();
        processor->setSourceMonoBelow (row.hz);
        processor->setSourceMonoBelow (std::numeric_limits<float>::quiet_NaN()); // ignored
        EXPECT_EQ (firstDifference (run (*processor, input), input) == -1, row.off);
    }
}

//==============================================================================
namespace
{
struct SpreadCase
{
    const char* name;
    bool highQuality;
    float spread;
    /** The lowest frequency whose spread magnitude follows the high-pass: the 5 ms FIR cannot
        shift lower frequencies at full level. */
    double magnitudeFromHz;
    double magnitudeToleranceDb;
    double phaseToleranceDegrees;
};

// The FIR's phase tolerance is tight on purpose: only taps that are antisymmetric about the
// half-length give exactly 90 degrees at every frequency.
const SpreadCase spreadTable[] {
    { "StandardFull", false, 1.0f, 20.0, 0.01, 1.0 },
    { "StandardHalf", false, 0.5f, 20.0, 0.01, 1.0 },
    { "HighQualityFull", true, 1.0f, 500.0, 0.02, 0.01 },
    { "HighQualityHalf", true, 0.5f, 500.0, 0.02, 0.01 },
};

void PrintTo (const SpreadCase& row, std::ostream* os)
{
    *os << row.name;
}

class BandStereoSpread : public testing::TestWithParam<SpreadCase>
{
};
} // namespace

TEST_P (BandStereoSpread, AddsTheMidShiftedBy90DegreesAndHighPassed)
{
    const auto& row = GetParam();
    constexpr float monoBelowHz = 120.0f;
    constexpr int band = 1;

    auto processor = makeProcessor();
    processor->setHighQuality (row.highQuality);
    processor->setSpreadMonoBelow (monoBelowHz);
    processor->setSpread (row.spread, band);

    const auto response = measureMonoImpulse (*processor, band);
    bool failed = false;

    for (double hz = 20.0; hz < 0.48 * defaultRate; hz *= 1.1)
    {
        SCOPED_TRACE (hz);
        const auto mid = responseAt (response.mid, hz, defaultRate);
        const auto side = responseAt (response.side, hz, defaultRate);

        // The main path is an all-pass: the band keeps its magnitude.
        failed |= std::abs (toDb (std::abs (mid))) > 0.001;
        EXPECT_NEAR (toDb (std::abs (mid)), 0.0, 0.001);

        // The added signal leads the main path by a quarter period.
        if (hz >= 100.0 && hz <= 10000.0)
        {
            const double difference = juce::radiansToDegrees (std::arg (side / mid));
            failed |= std::abs (difference - 90.0) > row.phaseToleranceDegrees;
            EXPECT_NEAR (difference, 90.0, row.phaseToleranceDegrees);
        }

        if (hz >= row.magnitudeFromHz)
        {
            const double expected = toDb (row.spread * linkwitzRileyHighPass (hz, monoBelowHz));
            failed |= std::abs (toDb (std::abs (side)) - expected) > row.magnitudeToleranceDb;
            EXPECT_NEAR (toDb (std::abs (side)), expected, row.magnitudeToleranceDb);
        }
        else
        {
            // Below the mono-below corner the band stays centred.
            EXPECT_LT (std::abs (side), row.spread * linkwitzRileyHighPass (hz, monoBelowHz) * 1.01);
        }
    }

    if (failed)
        writeSpectrum (row.name, response, defaultRate);
}

INSTANTIATE_TEST_SUITE_P (Table,
                          BandStereoSpread,
                          testing::ValuesIn (spreadTable),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (BandStereoProcessor, UnspreadBandsOnlyChangePhaseWhileAnySpreadIsOn)
{
    for (bool highQuality : { false, true })
    {
        SCOPED_TRACE (highQuality);
        auto processor = makeProcessor();
        processor->setHighQuality (highQuality);
        processor->setSpread (1.0f, 3);
        runSilence (*processor, settleSeconds);

        // A left-only impulse in band 0, which has no spread of its own.
        BandSignals signals (responseLength);
        signals.at (0, 0)[0] = 1.0f;
        runRange (*processor, signals, 0, responseLength);

        const std::vector<double> left (signals.at (0, 0).begin(), signals.at (0, 0).end());
        const auto peakRight = juce::FloatVectorOperations::findMinAndMax (signals.at (0, 1).data(), responseLength);
        EXPECT_EQ (peakRight.getStart(), 0.0f);
        EXPECT_EQ (peakRight.getEnd(), 0.0f);

        for (double hz = 20.0; hz < 0.48 * defaultRate; hz *= 1.2)
            EXPECT_NEAR (toDb (std::abs (responseAt (left, hz, defaultRate))), 0.0, 0.001) << hz;

        EXPECT_LT (left[0], 0.99); // not the identity
    }
}

namespace
{
struct CornerCase
{
    float requestedHz;
    double sampleRate;
    double cornerHz;
};

void PrintTo (const CornerCase& row, std::ostream* os)
{
    *os << row.requestedHz << " Hz at " << row.sampleRate << " Hz";
}

class BandStereoSpreadCorner : public testing::TestWithParam<CornerCase>
{
};

const CornerCase cornerTable[] {
    { 120.0f, 48000.0, 120.0 },
    { 10.0f, 48000.0, 20.0 },
    { 19.99f, 48000.0, 20.0 },
    { -3.0f, 44100.0, 20.0 },
    { 500.0f, 48000.0, 500.0 },
    { 500.0f, 800.0, 392.0 },
    { std::numeric_limits<float>::quiet_NaN(), 48000.0, 120.0 },
};
} // namespace

TEST_P (BandStereoSpreadCorner, SpreadIsSixDecibelsDownAtTheClampedCorner)
{
    const auto& row = GetParam();
    auto processor = makeProcessor (row.sampleRate);
    processor->setSpreadMonoBelow (row.requestedHz);
    processor->setSpread (1.0f, 0);

    // In the standard mode the quadrature chain is an all-pass, so the spread's magnitude is the
    // Linkwitz-Riley high-pass alone: -6.02 dB at its corner.
    const auto response = measureMonoImpulse (*processor, 0);
    EXPECT_NEAR (std::abs (responseAt (response.side, row.cornerHz, row.sampleRate)), 0.5, 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Table, BandStereoSpreadCorner, testing::ValuesIn (cornerTable));

TEST (BandStereoProcessor, CornersFollowTheSampleRateDownwards)
{
    // Set at 48 kHz, the 500 Hz corners would lie above Nyquist at 800 Hz; the design keeps them
    // at 0.49 x the rate and stays stable.
    auto processor = makeProcessor();
    processor->setSpreadMonoBelow (500.0f);
    processor->setSourceMonoBelow (500.0f);
    processor->setSampleRate (800.0);
    processor->setSpread (1.0f, 0);

    const auto response = measureMonoImpulse (*processor, 0);
    EXPECT_NEAR (std::abs (responseAt (response.side, 392.0, 800.0)), 0.5, 1.0e-4);
    EXPECT_LT (std::abs (response.side.back()), 1.0e-12);
}

//==============================================================================
TEST (BandStereoProcessor, SpreadRampsInOver30Ms)
{
    // 6 kHz mono sine in band 0; band 3 keeps the phase-aligned path running, so only the
    // spread amount of band 0 ramps. A tiny spread keeps the quadrature chain warm beforehand.
    constexpr int rampSamples = 1440; // 30 ms at 48 kHz
    const int settle = (int) (settleSeconds * defaultRate);
    const int length = settle + 3 * rampSamples;

    auto processor = makeProcessor();
    processor->setSpread (1.0f, 3);
    processor->setSpread (1.0e-9f, 0);

    BandSignals signals (length);
    signals.at (0, 0) = signals.at (0, 1) = sine (length, 6000.0, defaultRate, 0.5f);
    runRange (*processor, signals, 0, settle);
    processor->setSpread (1.0f, 0);
    runRange (*processor, signals, settle, length);

    std::vector<double> side;

    for (int i = settle; i < length; ++i)
        side.push_back ((signals.at (0, 0)[(size_t) i] - signals.at (0, 1)[(size_t) i]) * 0.5);

    const double full = envelope6k (side, side.size() - 16);
    EXPECT_NEAR (full, 0.5, 0.01);

    // The envelope window's centre lies 3.5 samples in; the ramp's first step comes with the
    // first sample.
    for (int t : { 0, 360, 720, 1080, 1300 })
        EXPECT_NEAR (envelope6k (side, (size_t) t) / full, (t + 4.5) / rampSamples, 0.01) << t;

    for (int t : { rampSamples + 8, 2 * rampSamples })
        EXPECT_NEAR (envelope6k (side, (size_t) t) / full, 1.0, 0.01) << t;
}

TEST (BandStereoProcessor, PathCrossfadeTakes30MsInEveryBand)
{
    // All four bands carry a 6 kHz mono sine and none is spread until band 0's spread is set.
    // Each band then moves from its plain signal to the phase-aligned one at the same pace.
    constexpr int rampSamples = 1440;
    const int before = 1000;
    const int length = before + 3 * rampSamples;

    for (int blockSize : { 32, 512 })
    {
        SCOPED_TRACE (blockSize);
        auto processor = makeProcessor();
        BandSignals signals (length);

        for (int band = 0; band < numBands; ++band)
            signals.at (band, 0) = signals.at (band, 1) = sine (length, 6000.0, defaultRate, 0.5f);

        const auto input = signals;
        runRange (*processor, signals, 0, before, blockSize);
        processor->setSpread (1.0f, 0);
        runRange (*processor, signals, before, length, blockSize);

        for (int band = 1; band < numBands; ++band)
        {
            SCOPED_TRACE (band);
            std::vector<double> change;

            for (int i = before; i < length; ++i)
                change.push_back (signals.at (band, 0)[(size_t) i] - input.at (band, 0)[(size_t) i]);

            const double full = envelope6k (change, change.size() - 16);
            EXPECT_GT (full, 0.01);

            for (int t : { 100, 360, 720, 1080 })
                EXPECT_NEAR (envelope6k (change, (size_t) t) / full, (t + 4.5) / rampSamples, 0.02) << t;

            EXPECT_NEAR (envelope6k (change, rampSamples + 8) / full, 1.0, 0.01);
        }
    }
}

TEST (BandStereoProcessor, BlockSplitsDoNotChangeTheOutput)
{
    const auto input = makeNoise (3000, 7);

    for (bool highQuality : { false, true })
    {
        SCOPED_TRACE (highQuality);
        std::unique_ptr<BandSignals> reference;

        for (int blockSize : { 3000, 1, 32, 127, 129, 512 })
        {
            SCOPED_TRACE (blockSize);
            auto processor = makeProcessor();
            processor->setHighQuality (highQuality);
            processor->setSpread (0.8f, 0);
            processor->setSpread (0.3f, 2);
            processor->setWidth (0.6f, 1);
            processor->setSourceMonoBelow (150.0f);

            auto output = run (*processor, input, blockSize);

            if (reference == nullptr)
                reference = std::make_unique<BandSignals> (std::move (output));
            else
                EXPECT_EQ (firstDifference (output, *reference), -1);
        }
    }
}

//==============================================================================
namespace
{
struct LatencyCase
{
    double sampleRate;
    int halfLength;
};

void PrintTo (const LatencyCase& row, std::ostream* os)
{
    *os << row.sampleRate << " Hz";
}

class BandStereoHighQualityLatency : public testing::TestWithParam<LatencyCase>
{
};

// round (0.005 x rate), halves away from zero, at least 8.
const LatencyCase latencyTable[] {
    { 44100.0, 221 },
    { 48000.0, 240 },
    { 88200.0, 441 },
    { 96000.0, 480 },
    { 192000.0, 960 },
    { 1000.0, 8 },
};
} // namespace

TEST_P (BandStereoHighQualityLatency, DelaysEveryBandByTheHalfLength)
{
    const auto& row = GetParam();
    auto processor = makeProcessor (row.sampleRate);
    processor->setHighQuality (true);
    EXPECT_EQ (processor->firHalfLength, row.halfLength);
    // The figure the processor sizes its dry delay by.
    EXPECT_EQ (BandStereoProcessor::highQualityLatency (row.sampleRate), row.halfLength);

    // Distinct impulses per band and channel, with nothing else active.
    const int length = 2 * row.halfLength + 100;
    BandSignals signals (length);

    for (int band = 0; band < numBands; ++band)
    {
        signals.at (band, 0)[(size_t) (3 + band)] = 0.25f * (float) (band + 1);
        signals.at (band, 1)[(size_t) (50 + band)] = -0.125f * (float) (band + 1);
    }

    const auto input = signals;
    runRange (*processor, signals, 0, length, 64);

    for (int band = 0; band < numBands; ++band)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            std::vector<float> expected ((size_t) length, 0.0f);
            std::copy_n (input.at (band, channel).begin(), length - row.halfLength, expected.begin() + row.halfLength);
            EXPECT_EQ (signals.at (band, channel), expected) << "band " << band << " channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, BandStereoHighQualityLatency, testing::ValuesIn (latencyTable));

//==============================================================================
namespace
{
void configure (BandStereoProcessor& processor)
{
    processor.setSpread (1.0f, 0);
    processor.setSpread (0.4f, 3);
    processor.setWidth (0.5f, 2);
    processor.setSourceMonoBelow (80.0f);
    processor.setSpreadMonoBelow (200.0f);
}
} // namespace

TEST (BandStereoProcessor, SetHighQualityResetsOnlyWhenTheModeChanges)
{
    const auto history = makeNoise (3000, 8);
    const auto input = makeNoise (3000, 9);

    for (bool toHighQuality : { true, false })
    {
        SCOPED_TRACE (toHighQuality);
        auto processor = makeProcessor();
        auto twin = makeProcessor();
        auto fresh = makeProcessor();

        for (auto* p : { processor.get(), twin.get(), fresh.get() })
            configure (*p);

        processor->setHighQuality (! toHighQuality);
        twin->setHighQuality (! toHighQuality);
        run (*processor, history);
        run (*twin, history);

        // Setting the active mode again changes nothing.
        processor->setHighQuality (! toHighQuality);
        EXPECT_EQ (firstDifference (run (*processor, input), run (*twin, input)), -1);

        // A mode change clears every state: the output matches a fresh processor in that mode,
        // whose spreads ramp in from 0.
        processor->setHighQuality (toHighQuality);
        fresh->setHighQuality (toHighQuality);
        EXPECT_EQ (processor->highQuality, toHighQuality);
        EXPECT_EQ (firstDifference (run (*processor, input), run (*fresh, input)), -1);
    }
}

TEST (BandStereoProcessor, SetSampleRateRedesignsAndResetsOnlyForANewValidRate)
{
    const auto history = makeNoise (3000, 10);
    const auto input = makeNoise (3000, 11);

    for (double ignored : { 48000.0,
                            0.0,
                            -44100.0,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity() })
    {
        SCOPED_TRACE (ignored);
        auto processor = makeProcessor();
        auto twin = makeProcessor();
        configure (*processor);
        configure (*twin);
        processor->setHighQuality (true);
        twin->setHighQuality (true);
        run (*processor, history);
        run (*twin, history);

        processor->setSampleRate (ignored);
        EXPECT_EQ (processor->sampleRate, 48000.0);
        EXPECT_EQ (processor->firHalfLength, 240);
        EXPECT_EQ (firstDifference (run (*processor, input), run (*twin, input)), -1);
    }

    auto processor = makeProcessor();
    configure (*processor);
    processor->setHighQuality (true);
    run (*processor, history);
    processor->setSampleRate (96000.0);
    EXPECT_EQ (processor->firHalfLength, 480);

    BandStereoProcessor fresh;
    configure (fresh);
    fresh.setHighQuality (true);
    fresh.setSampleRate (96000.0);
    EXPECT_EQ (firstDifference (run (*processor, input), run (fresh, input)), -1);
}

TEST (BandStereoProcessor, ResetClearsEveryState)
{
    for (bool highQuality : { false, true })
    {
        SCOPED_TRACE (highQuality);
        auto processor = makeProcessor();
        auto fresh = makeProcessor();

        for (auto* p : { processor.get(), fresh.get() })
        {
            configure (*p);
            p->setHighQuality (highQuality);
        }

        auto huge = makeNoise (2000, 12);

        for (auto& band : huge.samples)
            for (auto& channel : band)
                for (auto& sample : channel)
                    sample *= 1.0e6f;

        run (*processor, huge);
        processor->reset();

        const auto input = makeNoise (3000, 13);
        EXPECT_EQ (firstDifference (run (*processor, input), run (*fresh, input)), -1);
    }
}

TEST (BandStereoProcessor, IgnoresBadBandsAndStaysWithinTheBuffers)
{
    auto processor = makeProcessor();
    processor->setWidth (0.0f, -1);
    processor->setWidth (0.0f, numBands);
    processor->setSpread (1.0f, numBands);
    processor->setSpread (std::numeric_limits<float>::quiet_NaN(), 0);

    const auto input = makeNoise (256, 14);
    EXPECT_EQ (firstDifference (run (*processor, input), input), -1);

    // More samples asked for than the buffers hold: only what they hold is processed.
    processor->setWidth (0.0f, 0);
    std::array<juce::AudioBuffer<float>, numBands> buffers;

    for (auto& buffer : buffers)
    {
        buffer.setSize (2, 32);
        buffer.clear();
        buffer.setSample (0, 31, 1.0f);
    }

    processor->process (buffers.data(), 64);
    EXPECT_EQ (buffers[0].getSample (0, 31), 0.5f);
    EXPECT_EQ (buffers[0].getSample (1, 31), 0.5f);
    EXPECT_EQ (buffers[1].getSample (0, 31), 1.0f);

    // Empty calls change nothing.
    processor->process (buffers.data(), 0);
    processor->process (nullptr, 64);
    EXPECT_EQ (buffers[0].getSample (0, 31), 0.5f);
}
