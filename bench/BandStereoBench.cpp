#include "BandStereoProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// The band stereo processor with all four bands spread, at 48 kHz in 512- and 64-sample stereo
// blocks, in the standard (all-pass pair) and the high-quality (FIR Hilbert) mode. Each figure is given
// as ns per stereo sample, covering all four bands, and as % of one core in real time.

namespace
{
constexpr double sampleRate = 48000.0;
/** The largest block the benchmarks run. */
constexpr int maxBlockSize = 512;
constexpr int numBands = BandStereoProcessor::numBands;
/** Noise long enough that the blocks do not repeat within the caches' reach. */
constexpr int noiseLength = 1 << 16;
/** Lets the spreads and the path crossfade reach their targets before timing starts. */
constexpr double settleSeconds = 0.1;

struct SpreadBench
{
    SpreadBench (bool highQuality, int samplesPerBlock) :
        blockSize (samplesPerBlock)
    {
        processor.setSampleRate (sampleRate);
        processor.setHighQuality (highQuality);

        for (int band = 0; band < numBands; ++band)
            processor.setSpread (1.0f, band);

        juce::Random random (1);
        noise.setSize (2 * numBands, noiseLength);

        for (int channel = 0; channel < noise.getNumChannels(); ++channel)
            for (int i = 0; i < noiseLength; ++i)
                noise.setSample (channel, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

        for (auto& band : bands)
            band.setSize (2, maxBlockSize);

        for (int i = 0; i < (int) (settleSeconds * sampleRate) / blockSize; ++i)
            processBlock();
    }

    /** One block of fresh input through all four bands. The input copy is a small share of
        both modes' figures and the same in each. */
    void processBlock()
    {
        for (int band = 0; band < numBands; ++band)
            for (int channel = 0; channel < 2; ++channel)
                bands[(size_t) band].copyFrom (channel, 0, noise, 2 * band + channel, readPosition, blockSize);

        readPosition = (readPosition + blockSize) % noiseLength;

        const juce::ScopedNoDenormals noDenormals;
        processor.process (bands.data(), blockSize);
        benchmark::DoNotOptimize (bands[0].getReadPointer (0)[0]);
    }

    const int blockSize;
    BandStereoProcessor processor;
    juce::AudioBuffer<float> noise;
    std::array<juce::AudioBuffer<float>, numBands> bands;
    int readPosition = 0;
};

using Clock = std::chrono::steady_clock;

double nanoseconds (Clock::duration duration)
{
    return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (duration).count();
}

/** ns per stereo sample, and the share of one core that real-time processing at 48 kHz takes. */
void setRealTimeCounters (benchmark::State& state, const char* prefix, double elapsedNs)
{
    const auto samples = (double) state.iterations() * (double) state.range (0);
    const double nsPerSample = samples > 0.0 ? elapsedNs / samples : 0.0;
    state.counters[std::string (prefix) + "ns_per_sample"] = nsPerSample;
    // Seconds of work per second of audio (1e-9 s per ns), in percent.
    state.counters[std::string (prefix) + "percent_core"] = nsPerSample * sampleRate * 1.0e-9 * 100.0;
}

void runMode (benchmark::State& state, bool highQuality)
{
    SpreadBench bench (highQuality, (int) state.range (0));
    const auto start = Clock::now();

    for (auto _ : state)
        bench.processBlock();

    setRealTimeCounters (state, "", nanoseconds (Clock::now() - start));
}

void BM_BandStereoStandard (benchmark::State& state)
{
    runMode (state, false);
}

void BM_BandStereoHighQuality (benchmark::State& state)
{
    runMode (state, true);
}

/** Both modes block by block in turn, so that the ratio comes from one stretch of time under the
    same machine load. */
void BM_BandStereoHighQualityOverStandard (benchmark::State& state)
{
    SpreadBench standard (false, (int) state.range (0));
    SpreadBench highQuality (true, (int) state.range (0));
    Clock::duration standardTime {}, highQualityTime {};

    for (auto _ : state)
    {
        const auto start = Clock::now();
        standard.processBlock();
        const auto middle = Clock::now();
        highQuality.processBlock();
        const auto end = Clock::now();

        standardTime += middle - start;
        highQualityTime += end - middle;
    }

    setRealTimeCounters (state, "standard_", nanoseconds (standardTime));
    setRealTimeCounters (state, "hq_", nanoseconds (highQualityTime));
    state.counters["hq_over_standard"] = standardTime.count() > 0 ? nanoseconds (highQualityTime) / nanoseconds (standardTime) : 0.0;
}
} // namespace

BENCHMARK (BM_BandStereoStandard)->ArgName ("block")->Arg (maxBlockSize)->Arg (64);
BENCHMARK (BM_BandStereoHighQuality)->ArgName ("block")->Arg (maxBlockSize)->Arg (64);
BENCHMARK (BM_BandStereoHighQualityOverStandard)->ArgName ("block")->Arg (maxBlockSize)->Arg (64);
