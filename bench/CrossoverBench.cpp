// Crossover figures at 48 kHz, each next to the alternative a JUCE developer would build from the
// framework's own classes, measured in the same run: ns per stereo sample, % of one core, ratios.

#include "QuillCrossover.h"
#include "QuillCrossoverTestAccess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace
{
using qm::QuillCrossover;
using Access = qm::QuillCrossoverTestAccess;
using Clock = std::chrono::steady_clock;

// All timing runs at 48 kHz except BM_DesignLinearPhase, which prepares at multiples of 44.1 kHz.
constexpr double rate = 48000.0;
// The three split points give four bands: below 200 Hz, 200 Hz to 1 kHz, 1 to 5 kHz and above 5
// kHz. Both crossovers and the JUCE alternatives use the same three.
constexpr float f1 = 200.0f, f2 = 1000.0f, f3 = 5000.0f;

/** One stereo input block of noise and four two-channel band buffers. */
struct Signals
{
    // The input is uniform noise in [-1, 1) from seed 1, so every benchmark and every run feeds
    // the same samples.
    explicit Signals (int blockLength)
    {
        input.setSize (2, blockLength);
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockLength; ++i)
                input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        // Each band buffer matches the input length, because every process call here writes
        // blockLength samples into all four bands.
        for (auto& band : bands)
            band.setSize (2, blockLength);
    }

    const float* const* channels() const { return input.getArrayOfReadPointers(); }

    juce::AudioBuffer<float> input;
    std::array<juce::AudioBuffer<float>, 4> bands;
};

// The count is stereo samples, so a 512-sample block counts as 512, not 1024.
double nsPerSample (Clock::duration elapsed, int64_t samples)
{
    return std::chrono::duration<double, std::nano> (elapsed).count() / static_cast<double> (samples);
}

/** Share of one core that real-time stereo at 48 kHz takes at this cost. */
double percentOfCore (double nsPerStereoSample)
{
    // For example, 20 ns per stereo sample is 20e-9 × 48000 = 9.6e-4 s of work per second of
    // audio, or 0.096 %.
    return nsPerStereoSample * rate * 1.0e-9 * 100.0;
}

// The counter holds samples processed; kIsRate divides it by the elapsed time and kInvert turns
// that rate into time per stereo sample.
void setSampleCounters (benchmark::State& state, int blockLength)
{
    state.SetItemsProcessed (state.iterations() * blockLength);
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations() * blockLength),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

//==============================================================================
/** The four-band tree that JUCE offers: LR4 splits with matching all-passes, in double. */
struct JuceLinkwitzRileyTree
{
    using Filter = juce::dsp::LinkwitzRileyFilter<double>;

    JuceLinkwitzRileyTree()
    {
        // The spec's block of 512 is the largest these benches pass; each filter keeps two
        // channels of state.
        const juce::dsp::ProcessSpec spec { rate, 512, 2 };

        for (auto* f : { &split1, &split2, &split3, &allPass1, &allPass3 })
            f->prepare (spec);

        split1.setCutoffFrequency (f1);
        split2.setCutoffFrequency (f2);
        split3.setCutoffFrequency (f3);
        // Each branch passes through an all-pass at the split it does not take, so all four bands
        // carry the same phase shifts and still sum flat.
        allPass1.setType (Filter::Type::allpass);
        allPass1.setCutoffFrequency (f1);
        allPass3.setType (Filter::Type::allpass);
        allPass3.setCutoffFrequency (f3);
    }

    // Splits at f2 first. The low side passes through the f3 all-pass and is split at f1; the high
    // side passes through the f1 all-pass and is split at f3.
    void process (const float* const* input, juce::AudioBuffer<float>* bands, int numSamples)
    {
        // Each filter keeps separate state per channel index, so running all of channel 0 and then
        // all of channel 1 matches interleaved processing.
        for (int c = 0; c < 2; ++c)
        {
            float* out[4] { bands[0].getWritePointer (c),
                            bands[1].getWritePointer (c),
                            bands[2].getWritePointer (c),
                            bands[3].getWritePointer (c) };

            for (int i = 0; i < numSamples; ++i)
            {
                // The filters run in double; each band is rounded to float only when it is written
                // out.
                double low = 0.0, high = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, b4 = 0.0;
                split2.processSample (c, static_cast<double> (input[c][i]), low, high);
                split1.processSample (c, allPass3.processSample (c, low), b1, b2);
                split3.processSample (c, allPass1.processSample (c, high), b3, b4);
                out[0][i] = static_cast<float> (b1);
                out[1][i] = static_cast<float> (b2);
                out[2][i] = static_cast<float> (b3);
                out[3][i] = static_cast<float> (b4);
            }
        }
    }

    Filter split1, split2, split3, allPass1, allPass3;
};

void BM_MinimumPhaseCrossover (benchmark::State& state)
{
    constexpr int block = 512;
    Signals signals (block);
    QuillCrossover crossover;
    crossover.prepare (rate, f1, f2, f3);

    for (auto _ : state)
    {
        // The same input block repeats every iteration, while the filter state carries on between
        // calls.
        crossover.process (signals.channels(), signals.bands.data(), block);
        // Taking the band pointer through DoNotOptimize keeps the compiler from discarding the
        // writes.
        benchmark::DoNotOptimize (signals.bands[3].getReadPointer (1));
    }

    setSampleCounters (state, block);
}

void BM_JuceLinkwitzRileyTree (benchmark::State& state)
{
    constexpr int block = 512;
    Signals signals (block);
    JuceLinkwitzRileyTree tree;

    for (auto _ : state)
    {
        tree.process (signals.channels(), signals.bands.data(), block);
        benchmark::DoNotOptimize (signals.bands[3].getReadPointer (1));
    }

    setSampleCounters (state, block);
}

/** Both in alternation, so that the ratio comes from one stretch of time. */
void BM_MinimumPhaseVersusJuceTree (benchmark::State& state)
{
    constexpr int block = 512;
    Signals signals (block);
    QuillCrossover crossover;
    crossover.prepare (rate, f1, f2, f3);
    JuceLinkwitzRileyTree tree;
    // Wall time is accumulated separately for each side across all iterations.
    Clock::duration ours {}, juce {};

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        crossover.process (signals.channels(), signals.bands.data(), block);
        // ClobberMemory makes the outputs count as written before the clock is read. Otherwise the
        // stores could drift into the other side's interval.
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        tree.process (signals.channels(), signals.bands.data(), block);
        benchmark::ClobberMemory();
        ours += t1 - t0;
        juce += Clock::now() - t1;
    }

    const auto samples = state.iterations() * block;
    const auto oursNs = nsPerSample (ours, samples), juceNs = nsPerSample (juce, samples);
    state.counters["ours_ns"] = oursNs;
    state.counters["juce_ns"] = juceNs;
    state.counters["ours_core_pct"] = percentOfCore (oursNs);
    state.counters["juce_core_pct"] = percentOfCore (juceNs);
    // Below 1 means the crossover is faster; for example, 8 ns against 16 ns gives 0.5.
    state.counters["ratio"] = oursNs / juceNs;
}

//==============================================================================
/** Three JUCE convolutions running the crossover's own 4097-tap filters (read back from its
    impulse response), with the same band differences and dry delay. */
struct JuceConvolutionCrossover
{
    explicit JuceConvolutionCrossover (int maxBlock)
    {
        QuillCrossover source;
        source.prepare (rate, f1, f2, f3);
        source.setLinearPhase (true);

        // The impulse is read from the linear-phase crossover's output, where its centre sits
        // firLatency() + blockSize() samples late.
        const auto latency = source.firLatency() + source.blockSize();
        // The taps are symmetric about the centre: with the 4097 taps named above, firLatency() is
        // 2048.
        const auto taps = 2 * source.firLatency() + 1;
        // With start = latency − L, the last tap read is start + 2L = latency + L, exactly length
        // − 1.
        const auto length = latency + source.firLatency() + 1;
        Signals impulse (length);
        impulse.input.clear();
        impulse.input.setSample (0, 0, 1.0f);
        impulse.input.setSample (1, 0, 1.0f);
        // A single call covers the whole length, so the Signals bands hold every output sample.
        source.process (impulse.channels(), impulse.bands.data(), length);

        const auto start = latency - source.firLatency();

        // Filter f is the sum of bands 0 to f, a cumulative low-pass at the f-th split.
        // Subtracting neighbouring filters in process gives each band back.
        for (size_t f = 0; f < 3; ++f)
        {
            juce::AudioBuffer<float> ir (1, taps);

            for (int t = 0; t < taps; ++t)
            {
                float y = 0.0f;

                // Only channel 0 is read; both input channels carry the same impulse, and the
                // response is loaded as mono.
                for (size_t b = 0; b <= f; ++b)
                    y += impulse.bands[b].getSample (0, start + t);

                ir.setSample (0, t, y);
            }

            // Trim::no and Normalise::no keep every tap and the original gain, so the band
            // differences stay exact.
            convolutions[f].loadImpulseResponse (std::move (ir),
                                                 rate,
                                                 juce::dsp::Convolution::Stereo::no,
                                                 juce::dsp::Convolution::Trim::no,
                                                 juce::dsp::Convolution::Normalise::no);
            convolutions[f].prepare ({ rate, static_cast<juce::uint32> (maxBlock), 2 });
            filtered[f].setSize (2, maxBlock);
        }

        // The dry path is delayed by firLatency(), the centre tap, so that band 3 = dry − y2 lines
        // up. The 4096-sample maximum covers that delay.
        dry.prepare ({ rate, static_cast<juce::uint32> (maxBlock), 2 });
        dry.setMaximumDelayInSamples (4096);
        dry.setDelay (static_cast<float> (source.firLatency()));
    }

    // Each convolution works in place on its own copy of the input; numSamples must not exceed the
    // maxBlock given to the constructor.
    void process (const float* const* input, juce::AudioBuffer<float>* bands, int numSamples)
    {
        for (size_t f = 0; f < 3; ++f)
        {
            for (int c = 0; c < 2; ++c)
                filtered[f].copyFrom (c, 0, input[c], numSamples);

            juce::dsp::AudioBlock<float> block (filtered[f].getArrayOfWritePointers(), 2, static_cast<size_t> (numSamples));
            convolutions[f].process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        for (int c = 0; c < 2; ++c)
        {
            const auto* y0 = filtered[0].getReadPointer (c);
            const auto* y1 = filtered[1].getReadPointer (c);
            const auto* y2 = filtered[2].getReadPointer (c);

            for (int i = 0; i < numSamples; ++i)
            {
                // Pushing before popping with an integer delay d returns the sample pushed d
                // samples earlier.
                dry.pushSample (c, input[c][i]);
                const auto d = dry.popSample (c);
                bands[0].setSample (c, i, y0[i]);
                bands[1].setSample (c, i, y1[i] - y0[i]);
                bands[2].setSample (c, i, y2[i] - y1[i]);
                bands[3].setSample (c, i, d - y2[i]);
            }
        }
    }

    // There are three engines, one per cumulative filter, each built with the same Latency of 256
    // samples.
    juce::dsp::Convolution convolutions[3] { juce::dsp::Convolution { juce::dsp::Convolution::Latency { 256 } },
                                             juce::dsp::Convolution { juce::dsp::Convolution::Latency { 256 } },
                                             juce::dsp::Convolution { juce::dsp::Convolution::Latency { 256 } } };
    juce::AudioBuffer<float> filtered[3];
    // No interpolation is used, since the delay is a whole number of samples.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::None> dry;
};

/** This thread's processor time in ns: unlike the wall clock it leaves out the time that the
    scheduler gave to other processes in the middle of a call. */
double threadCpuNs()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1.0e9 + static_cast<double> (now.tv_nsec);
}

/** Mean per sample, and per call the 99.9th percentile and the worst against the call's
    real-time budget, in processor time and (worst only) in wall time. */
void BM_LinearPhaseCrossover (benchmark::State& state)
{
    const auto block = static_cast<int> (state.range (0));
    Signals signals (block);
    QuillCrossover crossover;
    crossover.prepare (rate, f1, f2, f3);
    crossover.setLinearPhase (true);

    // 4,194,304 doubles, 32 MiB, are reserved up front so push_back never reallocates inside the
    // timed loop. Calls beyond that cap are timed but not kept.
    constexpr size_t maxRecorded = size_t { 1 } << 22;
    std::vector<double> callNs;
    callNs.reserve (maxRecorded);
    Clock::duration worstWall {};

    for (auto _ : state)
    {
        const auto cpu0 = threadCpuNs();
        const auto t0 = Clock::now();
        crossover.process (signals.channels(), signals.bands.data(), block);
        benchmark::ClobberMemory();
        // Wall time also counts time spent preempted, so this worst case can exceed the
        // processor-time one.
        worstWall = std::max (worstWall, Clock::now() - t0);

        if (callNs.size() < maxRecorded)
            callNs.push_back (threadCpuNs() - cpu0);
    }

    setSampleCounters (state, block);

    // The vector is empty when no iteration ran, and callNs.back() below would then be invalid.
    if (callNs.empty())
        return;

    std::sort (callNs.begin(), callNs.end());
    // The budget is one block's duration: 512 samples give 10,666,667 ns and 64 samples give
    // 1,333,333 ns.
    const auto budgetNs = block * 1.0e9 / rate;
    // For example, 10,000 calls give index 9,990. The min keeps a single call at index 0.
    const auto percentile = callNs[std::min (callNs.size() - 1, callNs.size() * 999 / 1000)];
    state.counters["p999_call_budget_pct"] = percentile / budgetNs * 100.0;
    state.counters["worst_call_budget_pct"] = callNs.back() / budgetNs * 100.0;
    state.counters["worst_wall_call_budget_pct"] =
        std::chrono::duration<double, std::nano> (worstWall).count() / budgetNs * 100.0;
}

void BM_JuceConvolutionCrossover (benchmark::State& state)
{
    const auto block = static_cast<int> (state.range (0));
    Signals signals (block);
    JuceConvolutionCrossover alternative (block);

    for (auto _ : state)
    {
        alternative.process (signals.channels(), signals.bands.data(), block);
        benchmark::DoNotOptimize (signals.bands[3].getReadPointer (1));
    }

    setSampleCounters (state, block);
}

void BM_LinearPhaseVersusJuceConvolution (benchmark::State& state)
{
    const auto block = static_cast<int> (state.range (0));
    Signals signals (block);
    QuillCrossover crossover;
    crossover.prepare (rate, f1, f2, f3);
    crossover.setLinearPhase (true);
    JuceConvolutionCrossover alternative (block);
    Clock::duration ours {}, juce {}, worst {};

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        crossover.process (signals.channels(), signals.bands.data(), block);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        alternative.process (signals.channels(), signals.bands.data(), block);
        benchmark::ClobberMemory();
        ours += t1 - t0;
        // Only the crossover's worst call is tracked; the convolution side contributes to its mean
        // alone.
        worst = std::max (worst, t1 - t0);
        juce += Clock::now() - t1;
    }

    const auto samples = state.iterations() * block;
    const auto oursNs = nsPerSample (ours, samples), juceNs = nsPerSample (juce, samples);
    state.counters["ours_ns"] = oursNs;
    state.counters["juce_ns"] = juceNs;
    state.counters["ours_core_pct"] = percentOfCore (oursNs);
    state.counters["juce_core_pct"] = percentOfCore (juceNs);
    state.counters["ratio"] = oursNs / juceNs;
    // The budget here is in microseconds, 10,666.7 µs for a 512-sample block, to match the worst
    // time.
    state.counters["worst_call_budget_pct"] =
        std::chrono::duration<double, std::micro> (worst).count() / (block * 1.0e6 / rate) * 100.0;
}

/** One whole block while a new design is being faded in: twice the convolution work. */
void BM_LinearPhaseTakeoverBlock (benchmark::State& state)
{
    // The block is fixed at 256 samples for every iteration.
    Signals signals (256);
    QuillCrossover crossover;
    crossover.prepare (rate, f1, f2, f3);
    crossover.setLinearPhase (true);
    Access::unregister (crossover);
    bool alternate = false;

    for (auto _ : state)
    {
        state.PauseTiming();
        // Alternating the lowest split between 300 Hz and f1 makes each new design differ from the
        // one in use. The design itself is left out of the timing by the pause.
        alternate = ! alternate;
        Access::designSpareBank (crossover, alternate ? 300.0f : f1, f2, f3);
        state.ResumeTiming();

        crossover.process (signals.channels(), signals.bands.data(), 256);
        benchmark::ClobberMemory();
    }

    // The value is iterations × 1e-6, and the inverted rate gives timed seconds per iteration over
    // 1e-6, that is, microseconds per block.
    state.counters["block_us"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** A whole design of three filters: what the design thread spends on one frequency change. */
void BM_DesignLinearPhase (benchmark::State& state)
{
    // Factors 1, 2 and 4 prepare at 44.1, 88.2 and 176.4 kHz.
    const auto factor = static_cast<double> (state.range (0));
    QuillCrossover crossover;
    crossover.prepare (44100.0 * factor, f1, f2, f3);
    Access::unregister (crossover);

    for (auto _ : state)
    {
        Access::designSpareBank (crossover, f1, f2, f3);
        benchmark::ClobberMemory();
    }

    // The same inversion gives milliseconds per design.
    state.counters["design_ms"] = benchmark::Counter (static_cast<double> (state.iterations()) * 1.0e-3,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_MinimumPhaseCrossover);
BENCHMARK (BM_JuceLinkwitzRileyTree);
BENCHMARK (BM_MinimumPhaseVersusJuceTree);
// Range 0 is the block size, taking 512 and 64.
BENCHMARK (BM_LinearPhaseCrossover)->Arg (512)->Arg (64);
BENCHMARK (BM_JuceConvolutionCrossover)->Arg (512)->Arg (64);
BENCHMARK (BM_LinearPhaseVersusJuceConvolution)->Arg (512)->Arg (64);
// Each iteration also designs a bank outside the timing (about a millisecond): a fixed count keeps
// the run short whatever the minimum time asked for.
BENCHMARK (BM_LinearPhaseTakeoverBlock)->Iterations (1000);
// The argument is the sample-rate factor applied to 44.1 kHz.
BENCHMARK (BM_DesignLinearPhase)->Arg (1)->Arg (2)->Arg (4)->Unit (benchmark::kMillisecond);
