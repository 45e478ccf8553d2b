// The whole processing call in the four quality-mode pairs, at 512- and 64-sample host blocks, with
// every band doing work. Reported per call, in thread CPU time: the mean, the 99th percentile and
// the largest time, and the mean as a share of one core at 48 kHz (the block's duration). A
// four-band split with mid/side width built from JUCE's own Linkwitz-Riley filters runs in the
// same binary as the yardstick, first; each processing figure is also given as a ratio to the
// yardstick's mean at the same block size in the same run ("x_juce"), which cancels much of the
// machine's speed and load.

#include "QuillmontAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

namespace
{
constexpr double benchSampleRate = 48000.0;

void setParameter (QuillmontAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

juce::AudioBuffer<float> makeNoise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (1);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

    return buffer;
}

/** CPU time of the calling thread in seconds: a call that the scheduler interrupts is not charged
    for the time it spent waiting, which on a shared machine would otherwise decide the maximum. */
double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** The yardstick's latest mean call time in seconds per block size, for the ratios. */
std::map<int, double>& yardstickSeconds()
{
    static std::map<int, double> seconds;
    return seconds;
}

/** Times each call and reports its mean, 99th percentile and maximum, and the mean as a share of
    one core at 48 kHz; returns the mean in seconds (0 when nothing ran). */
template <typename Process>
double timeCalls (benchmark::State& state, int blockSize, Process&& process)
{
    // Enough room for every call of a long run; calls beyond it are timed but not kept.
    constexpr size_t maxRecordedCalls = 1 << 22;
    std::vector<double> seconds;
    seconds.reserve (maxRecordedCalls);
    double totalSeconds = 0.0;
    std::int64_t calls = 0;

    for (auto _ : state)
    {
        const auto start = threadSeconds();
        process();
        const auto elapsed = threadSeconds() - start;

        state.SetIterationTime (elapsed);
        totalSeconds += elapsed;
        ++calls;

        if (seconds.size() < maxRecordedCalls)
            seconds.push_back (elapsed);
    }

    if (seconds.empty())
        return 0.0;

    std::sort (seconds.begin(), seconds.end());
    const auto meanSeconds = totalSeconds / static_cast<double> (calls);
    const auto blockSeconds = blockSize / benchSampleRate;
    // The 99th percentile: the call that 99 % of calls do not exceed.
    const auto p99 = seconds[static_cast<size_t> (0.99 * static_cast<double> (seconds.size() - 1))];

    state.counters["mean_us"] = meanSeconds * 1.0e6;
    state.counters["p99_us"] = p99 * 1.0e6;
    state.counters["max_us"] = seconds.back() * 1.0e6;
    state.counters["core_%"] = 100.0 * meanSeconds / blockSeconds;
    state.counters["ns_per_stereo_sample"] = meanSeconds * 1.0e9 / blockSize;
    return meanSeconds;
}

// Arguments: host block size, "Crossover HQ", "Spread HQ".
void processBlockBench (benchmark::State& state)
{
    // The processor's timer and parameter tree expect the framework to be initialised; it outlives
    // the processor.
    const juce::ScopedJuceInitialiser_GUI runtime;
    namespace ids = qm::ParameterIds;

    const auto blockSize = static_cast<int> (state.range (0));
    QuillmontAudioProcessor processor;
    setParameter (processor, ids::crossoverHQ, static_cast<float> (state.range (1)));
    setParameter (processor, ids::spreadHQ, static_cast<float> (state.range (2)));

    // Every band narrowed, spread and levelled, source mono on: nothing is skipped.
    for (int band = 0; band < qm::numBands; ++band)
    {
        setParameter (processor, ids::width[band], 0.7f);
        setParameter (processor, ids::spread[band], 0.5f);
        setParameter (processor, ids::bandLevel[band], -1.0f);
    }

    setParameter (processor, ids::sourceMonoBelow, 80.0f);
    processor.prepareToPlay (benchSampleRate, blockSize);

    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // Past the spread fade-in and the first linear-phase blocks.
    for (int i = 0; i < 200; ++i)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
    }

    const auto meanSeconds = timeCalls (state,
                                        blockSize,
                                        [&]
                                        {
                                            for (int channel = 0; channel < 2; ++channel)
                                                buffer.copyFrom (channel, 0, source, channel, 0, blockSize);

                                            processor.processBlock (buffer, midi);
                                            benchmark::DoNotOptimize (buffer.getReadPointer (0));
                                        });

    // Only when the yardstick ran before in this run (a filter may leave it out).
    const auto yardstick = yardstickSeconds().find (blockSize);

    if (meanSeconds > 0.0 && yardstick != yardstickSeconds().end() && yardstick->second > 0.0)
        state.counters["x_juce"] = meanSeconds / yardstick->second;
}

/** The yardstick: a minimum-phase four-band split with per-band mid/side width and a band sum,
    from JUCE's Linkwitz-Riley filters (float state). */
void juceLinkwitzRileyBench (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;
    using Type = juce::dsp::LinkwitzRileyFilterType;

    // Band b: low-pass at the upper split, high-pass at the lower one, all-pass at the third.
    Filter lowPass1, highPass1, lowPass2, highPass2, lowPass3, highPass3, allPass3Low, allPass1High;
    const juce::dsp::ProcessSpec processSpec { benchSampleRate, static_cast<juce::uint32> (blockSize), 2 };

    const auto setUp = [&] (Filter& filter, Type type, float frequency)
    {
        filter.prepare (processSpec);
        filter.setType (type);
        filter.setCutoffFrequency (frequency);
    };

    setUp (lowPass1, Type::lowpass, 200.0f);
    setUp (highPass1, Type::highpass, 200.0f);
    setUp (lowPass2, Type::lowpass, 1000.0f);
    setUp (highPass2, Type::highpass, 1000.0f);
    setUp (lowPass3, Type::lowpass, 5000.0f);
    setUp (highPass3, Type::highpass, 5000.0f);
    setUp (allPass3Low, Type::allpass, 5000.0f);
    setUp (allPass1High, Type::allpass, 200.0f);

    const auto source = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize), low (2, blockSize), high (2, blockSize);
    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : bands)
        band.setSize (2, blockSize);

    const auto run = [] (Filter& filter, juce::AudioBuffer<float>& target)
    {
        juce::dsp::AudioBlock<float> block (target);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    };

    yardstickSeconds()[blockSize] = timeCalls (state,
                                               blockSize,
                                               [&]
                                               {
                                                   for (int channel = 0; channel < 2; ++channel)
                                                   {
                                                       low.copyFrom (channel, 0, source, channel, 0, blockSize);
                                                       high.copyFrom (channel, 0, source, channel, 0, blockSize);
                                                   }

                                                   run (lowPass2, low);
                                                   run (highPass2, high);
                                                   run (allPass3Low, low);
                                                   run (allPass1High, high);
                                                   bands[0].makeCopyOf (low, true);
                                                   bands[1].makeCopyOf (low, true);
                                                   bands[2].makeCopyOf (high, true);
                                                   bands[3].makeCopyOf (high, true);
                                                   run (lowPass1, bands[0]);
                                                   run (highPass1, bands[1]);
                                                   run (lowPass3, bands[2]);
                                                   run (highPass3, bands[3]);

                                                   buffer.clear();

                                                   for (auto& band : bands)
                                                   {
                                                       auto* left = band.getWritePointer (0);
                                                       auto* right = band.getWritePointer (1);

                                                       for (int i = 0; i < blockSize; ++i)
                                                       {
                                                           const auto mid = (left[i] + right[i]) * 0.5f;
                                                           const auto side = (left[i] - right[i]) * 0.5f * 0.7f;
                                                           left[i] = mid + side;
                                                           right[i] = mid - side;
                                                       }

                                                       buffer.addFrom (0, 0, band, 0, 0, blockSize);
                                                       buffer.addFrom (1, 0, band, 1, 0, blockSize);
                                                   }

                                                   benchmark::DoNotOptimize (buffer.getReadPointer (0));
                                               });
}
} // namespace

// The yardstick first, so that each processing figure can be given as a ratio to it.
BENCHMARK (juceLinkwitzRileyBench)->ArgName ("block")->Arg (512)->Arg (64)->UseManualTime()->Unit (benchmark::kMicrosecond);

BENCHMARK (processBlockBench)
    ->ArgNames ({ "block", "crossoverHQ", "spreadHQ" })
    ->ArgsProduct ({ { 512, 64 }, { 0, 1 }, { 0, 1 } })
    ->UseManualTime()
    ->Unit (benchmark::kMicrosecond);
