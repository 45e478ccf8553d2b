#include "QuillCrossover.h"

#include "CpuFeatures.h"

#include "CrossoverDesignThread.h"

#include <cmath>

namespace qm
{
namespace
{
    // Every band is an LR4 pair (two sections), a second LR4 pair and one phase-aligning all-pass.
    constexpr int sectionsPerBand = 5;

    // setFrequencies keeps the splits inside 10 Hz .. 0.49 fs; the section designers clamp again
    // to 1 Hz .. 0.4995 fs so that tan (pi fc / fs) stays finite for any caller.
    constexpr float lowestSplitHz = 10.0f;
    constexpr double highestSplitRatio = 0.49;
    constexpr double lowestDesignHz = 1.0;
    constexpr double highestDesignRatio = 0.4995;

    //==============================================================================
    // The minimum-phase run treats the four bands as four lanes of one chain: the bands have the
    // same section structure, so every operation of the scalar recurrence becomes one operation
    // on four doubles. Each lane computes exactly the scalar recurrence in the same order, so the
    // result does not depend on the vector width.
#if defined(__GNUC__)
    using Lanes = double __attribute__ ((vector_size (4 * sizeof (double))));
#else
    struct Lanes
    {
        double v[4];

        double operator[] (int i) const { return v[i]; }
        friend Lanes operator+ (Lanes a, Lanes b) { return { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] }; }
        friend Lanes operator- (Lanes a, Lanes b) { return { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] }; }
        friend Lanes operator* (Lanes a, Lanes b) { return { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] }; }
    };
#endif

    static_assert (QuillCrossover::numBands == 4, "one lane per band");

    inline void setLane (Lanes& lanes, int lane, double value)
    {
#if defined(__GNUC__)
        lanes[lane] = value;
#else
        lanes.v[lane] = value;
#endif
    }

    struct LaneSection
    {
        Lanes b0, b1, b2, a1, a2, s1, s2;
    };

    struct LaneChain
    {
        LaneSection sections[QuillCrossover::maxSectionsPerBand];
    };

    // The section count is a template argument so that the loops unroll and the states stay in
    // registers for the whole run; inlined into both the baseline and the wider entry point.
    template <int numSections>
    inline __attribute__ ((always_inline)) void runLanes (LaneChain& chain,
                                                          const float* input,
                                                          float* const* outputs,
                                                          int numSamples)
    {
        Lanes s1[static_cast<size_t> (numSections)], s2[static_cast<size_t> (numSections)];

        for (int s = 0; s < numSections; ++s)
        {
            s1[s] = chain.sections[s].s1;
            s2[s] = chain.sections[s].s2;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            const auto in = static_cast<double> (input[i]);
            Lanes x { in, in, in, in };

            for (int s = 0; s < numSections; ++s)
            {
                const auto& q = chain.sections[s];
                const Lanes y = q.b0 * x + s1[s];
                s1[s] = q.b1 * x - q.a1 * y + s2[s];
                s2[s] = q.b2 * x - q.a2 * y;
                x = y;
            }

            outputs[0][i] = static_cast<float> (x[0]);
            outputs[1][i] = static_cast<float> (x[1]);
            outputs[2][i] = static_cast<float> (x[2]);
            outputs[3][i] = static_cast<float> (x[3]);
        }

        for (int s = 0; s < numSections; ++s)
        {
            chain.sections[s].s1 = s1[s];
            chain.sections[s].s2 = s2[s];
        }
    }

    template <int numSections>
    void runLanesBaseline (LaneChain& chain, const float* input, float* const* outputs, int numSamples)
    {
        runLanes<numSections> (chain, input, outputs, numSamples);
    }

    // The same code compiled for 256-bit vectors, chosen at run time.
    template <int numSections>
    QUILLMONT_WIDE_VECTORS void runLanesWide (LaneChain& chain,
                                              const float* input,
                                              float* const* outputs,
                                              int numSamples)
    {
        runLanes<numSections> (chain, input, outputs, numSamples);
    }

    template <int numSections>
    void runLaneChain (LaneChain& chain, const float* input, float* const* outputs, int numSamples)
    {
        if (cpuHasWideVectors())
            runLanesWide<numSections> (chain, input, outputs, numSamples);
        else
            runLanesBaseline<numSections> (chain, input, outputs, numSamples);
    }
} // namespace

//==============================================================================
QuillCrossover::QuillCrossover()
{
    for (int i = 0; i < numSplits; ++i)
    {
        requestedHz[i].store (splitHz[i]);
        designedHz[i].store (-1.0f);
    }

    designThread = getSharedDesignThread();
    designMinimumPhase();
}

QuillCrossover::~QuillCrossover()
{
    if (designThread != nullptr)
        designThread->removeTimeSliceClient (this);

    designThread.reset();
}

int QuillCrossover::sampleRateFactor (double rate) noexcept
{
    if (rate <= 50000.0)
        return 1;

    return rate <= 100000.0 ? 2 : 4;
}

int QuillCrossover::linearPhaseLatency (double rate) noexcept
{
    return (firLatencyPerFactor + blockSizePerFactor) * sampleRateFactor (rate);
}

void QuillCrossover::prepare (double newSampleRate, float f1, float f2, float f3)
{
    // From here until the end, the design thread does not touch this crossover, and no other thread
    // designs for it.
    if (designThread != nullptr)
        designThread->removeTimeSliceClient (this);

    const juce::ScopedLock designScope (designLock);

    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : fallbackSampleRate;

    // Sizes: FIR centre L = 2048 k, block B = 256 k, FFT N = 2 B, 2 L + 1 taps in P = 17 partitions
    // of B, design transform 32768 k points (about 0.7 Hz resolution at every rate).
    const auto k = sampleRateFactor (sampleRate);
    firLatency = firLatencyPerFactor * k;
    blockSize = blockSizePerFactor * k;
    fftSize = 2 * blockSize();
    const auto firLength = 2 * firLatency() + 1;
    numPartitions = (firLength + blockSize() - 1) / blockSize();
    spectrumSize = fftSize + 2;
    const auto designSize = 32768 * k;

    fft = std::make_unique<AudioTransform> (juce::roundToInt (std::log2 (fftSize)));
    partitionFft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 (fftSize)));
    designFft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 (designSize)));

    const auto resizeZeroed = [] (auto& buffer, int size)
    {
        buffer.assign (static_cast<size_t> (size), 0.0f);
    };

    resizeZeroed (filterSpectra, 2 * numSplits * numPartitions * spectrumSize);
    resizeZeroed (inputSpectra, 2 * numPartitions * spectrumSize);

    const auto ringSize = juce::nextPowerOfTwo (firLatency() + blockSize() + 1);
    dryMask = ringSize - 1;

    for (size_t c = 0; c < 2; ++c)
    {
        resizeZeroed (inputBlocks[c], fftSize);
        resizeZeroed (dryRings[c], ringSize);

        for (auto& block : bandBlocks[c])
            resizeZeroed (block, blockSize());
    }

    resizeZeroed (fftScratch, 2 * fftSize);
    resizeZeroed (pairSpectrum, 2 * fftSize);

    for (size_t c = 0; c < 2; ++c)
        for (size_t f = 0; f < numSplits; ++f)
        {
            resizeZeroed (accumulators[c][f], 2 * fftSize);
            resizeZeroed (pendingAccumulators[c][f], 2 * fftSize);
        }

    resizeZeroed (designSpectrum, 2 * designSize);
    resizeZeroed (designTaps, firLength);

    for (auto& chain : bandChains)
        chain.numSections = 0;

    splitHz[0] = -1.0f;
    setFrequencies (f1, f2, f3);

    for (int i = 0; i < numSplits; ++i)
        designedHz[i].store (splitHz[i]);

    requestReplacedByRestore = noRequest;
    designLinearPhase (0, splitHz[0], splitHz[1], splitHz[2]);
    activeBank.store (0);
    takeOverAtOnce.store (false);
    spareBank.store (spareFree);

    prepared = true;
    reset();

    if (designThread != nullptr)
        designThread->addTimeSliceClient (this);
}

QuillCrossover::SplitFrequencies QuillCrossover::clampSplits (float f1, float f2, float f3) const noexcept
{
    const auto hi = static_cast<float> (highestSplitRatio * sampleRate);
    const auto clampSplit = [hi] (float f)
    { return ! (f >= lowestSplitHz) ? lowestSplitHz : std::min (f, hi); };

    SplitFrequencies result { clampSplit (f1), clampSplit (f2), clampSplit (f3) };
    result[1] = std::max (result[0], result[1]);
    result[2] = std::max (result[1], result[2]);
    return result;
}

void QuillCrossover::setFrequencies (float f1, float f2, float f3)
{
    const auto next = clampSplits (f1, f2, f3);
    bool changed = false;

    for (size_t i = 0; i < numSplits; ++i)
    {
        changed = changed || ! (next[i] == splitHz[i]);
        splitHz[i] = next[i];
    }

    if (! changed)
        return;

    // Sequence lock: odd while the three values are being written. The design thread retries
    // rather than read a torn triple; this thread never waits.
    requestSeq.fetch_add (1);

    for (int i = 0; i < numSplits; ++i)
        requestedHz[i].store (splitHz[i]);

    requestSeq.fetch_add (1);

    designMinimumPhase();
}

void QuillCrossover::setLinearPhase (bool on)
{
    if (on == linearPhase())
        return;

    linearPhase = on;
    reset();
}

void QuillCrossover::reset()
{
    for (auto& chain : bandChains)
        for (auto& channel : chain.sections)
            for (auto& section : channel)
                section.s1 = section.s2 = 0.0;

    std::fill (inputSpectra.begin(), inputSpectra.end(), 0.0f);

    for (size_t c = 0; c < 2; ++c)
    {
        std::fill (inputBlocks[c].begin(), inputBlocks[c].end(), 0.0f);
        std::fill (dryRings[c].begin(), dryRings[c].end(), 0.0f);

        for (auto& block : bandBlocks[c])
            std::fill (block.begin(), block.end(), 0.0f);
    }

    spectrumPos = 0;
    dryPos = 0;
    blockFill = 0;
    blockRunSinceReset = false;
}

void QuillCrossover::process (const float* const* input, juce::AudioBuffer<float>* bands, int numSamples)
{
    jassert (input != nullptr && bands != nullptr);

    if (numSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    if (! linearPhase() || ! prepared)
    {
        processMinimumPhase (input[0], 0, bands, numSamples);
        processMinimumPhase (input[1], 1, bands, numSamples);
        return;
    }

    processLinearPhase (input, bands, numSamples);
}

//==============================================================================
double QuillCrossover::prewarpedTangent (double fc, double fs) noexcept
{
    const auto clamped = ! (fc >= lowestDesignHz) ? lowestDesignHz : std::min (fc, highestDesignRatio * fs);
    return std::tan (juce::MathConstants<double>::pi * clamped / fs);
}

int QuillCrossover::designBilinearSections (const PrototypeTable& prototype,
                                            bool highPass,
                                            double fc,
                                            double fs,
                                            Biquad* out)
{
    const auto K = prewarpedTangent (fc, fs);
    const auto K2 = K * K;

    for (int i = 0; i < prototype.count; ++i)
    {
        const auto* row = prototype.rows[i];
        const auto p0 = row[0], p1 = row[1], p2 = row[2];
        const auto q0 = row[3], q1 = row[4], q2 = row[5];
        const auto secondOrder = p2 != 0.0 || q2 != 0.0;

        Biquad section;
        double a0 = 1.0;

        if (! highPass && secondOrder)
        {
            a0 = q0 * K2 + q1 * K + q2;
            section.b0 = (p0 * K2 + p1 * K + p2) / a0;
            section.b1 = (2.0 * p0 * K2 - 2.0 * p2) / a0;
            section.b2 = (p0 * K2 - p1 * K + p2) / a0;
            section.a1 = (2.0 * q0 * K2 - 2.0 * q2) / a0;
            section.a2 = (q0 * K2 - q1 * K + q2) / a0;
        }
        else if (! highPass)
        {
            a0 = q0 * K + q1;
            section.b0 = (p0 * K + p1) / a0;
            section.b1 = (p0 * K - p1) / a0;
            section.b2 = 0.0;
            section.a1 = (q0 * K - q1) / a0;
            section.a2 = 0.0;
        }
        else if (! secondOrder)
        {
            // s -> 1/s turns (p0 + p1 s) / (q0 + q1 s) into (p0 s + p1) / (q0 s + q1).
            a0 = q0 + q1 * K;
            section.b0 = (p0 + p1 * K) / a0;
            section.b1 = (p1 * K - p0) / a0;
            section.b2 = 0.0;
            section.a1 = (q1 * K - q0) / a0;
            section.a2 = 0.0;
        }
        else if (p0 != 0.0 || q0 != 0.0)
        {
            a0 = q2 * K2 + q1 * K + q0;
            section.b0 = (p2 * K2 + p1 * K + p0) / a0;
            section.b1 = (2.0 * p2 * K2 - 2.0 * p0) / a0;
            section.b2 = (p2 * K2 - p1 * K + p0) / a0;
            section.a1 = (2.0 * q2 * K2 - 2.0 * q0) / a0;
            section.a2 = (q2 * K2 - q1 * K + q0) / a0;
        }
        else
        {
            // A common factor s cancels: (p1 + p2 s) / (q1 + q2 s) before the substitution.
            a0 = q1 + q2 * K;
            section.b0 = (p1 + p2 * K) / a0;
            section.b1 = (p2 * K - p1) / a0;
            section.b2 = 0.0;
            section.a1 = (q2 * K - q1) / a0;
            section.a2 = 0.0;
        }

        out[i] = section;
    }

    return prototype.count;
}

int QuillCrossover::designButterworthAllPass (double fc, double fs, Biquad& out)
{
    const auto K = prewarpedTangent (fc, fs);
    const auto K2 = K * K;
    const auto sqrt2 = juce::MathConstants<double>::sqrt2;
    const auto g = K2 + sqrt2 * K + 1.0;

    out = {};
    out.b0 = out.a2 = (K2 - sqrt2 * K + 1.0) / g;
    out.b1 = out.a1 = (2.0 * K2 - 2.0) / g;
    out.b2 = 1.0;
    return 1;
}

void QuillCrossover::designMinimumPhase()
{
    const auto f1 = static_cast<double> (splitHz[0]);
    const auto f2 = static_cast<double> (splitHz[1]);
    const auto f3 = static_cast<double> (splitHz[2]);
    const auto fs = sampleRate;

    const auto lr4 = [fs] (Biquad* out, bool highPass, double fc)
    {
        const auto count = designBilinearSections (butterworthPrototype, highPass, fc, fs, out);
        designBilinearSections (butterworthPrototype, highPass, fc, fs, out + count);
    };

    struct BandLayout
    {
        bool firstHighPass;
        double firstHz;
        bool secondHighPass;
        double secondHz, allPassHz;
    };

    // Bands 1 + 2 = all-pass f1 x LR4 low-pass f2 x all-pass f3; bands 3 + 4 = LR4 high-pass f2 x
    // all-passes f3 and f1. The sum of all four is the product of the three all-passes.
    const BandLayout layouts[numBands] {
        { false, f1, false, f2, f3 },
        { true, f1, false, f2, f3 },
        { true, f2, false, f3, f1 },
        { true, f2, true, f3, f1 },
    };

    for (int band = 0; band < numBands; ++band)
    {
        const auto& layout = layouts[band];
        Biquad sections[maxSectionsPerBand];

        lr4 (sections, layout.firstHighPass, layout.firstHz);
        lr4 (sections + 2, layout.secondHighPass, layout.secondHz);
        designButterworthAllPass (layout.allPassHz, fs, sections[4]);

        setBandSections (band, sections, sectionsPerBand);
    }
}

void QuillCrossover::setBandSections (int band, const Biquad* sections, int count)
{
    jassert (count >= 0 && count <= maxSectionsPerBand);
    auto& chain = bandChains[band];

    // A new section count starts from silence; new coefficients for the same structure keep the
    // filter memory, so a frequency change does not click.
    if (count != chain.numSections)
        for (auto& channel : chain.sections)
            for (auto& section : channel)
                section.s1 = section.s2 = 0.0;

    chain.numSections = count;

    for (auto& channel : chain.sections)
        for (int i = 0; i < count; ++i)
        {
            channel[i].b0 = sections[i].b0;
            channel[i].b1 = sections[i].b1;
            channel[i].b2 = sections[i].b2;
            channel[i].a1 = sections[i].a1;
            channel[i].a2 = sections[i].a2;
        }
}

void QuillCrossover::processMinimumPhase (const float* input,
                                          int channel,
                                          juce::AudioBuffer<float>* bands,
                                          int numSamples)
{
    float* outputs[numBands];

    for (int band = 0; band < numBands; ++band)
        outputs[band] = bands[band].getWritePointer (channel);

    const auto numSections = bandChains[0].numSections;
    bool sameStructure = true;

    for (const auto& chain : bandChains)
        sameStructure = sameStructure && chain.numSections == numSections;

    if (sameStructure && numSections == 0)
    {
        // Chains without sections (only before the first design) pass the input through.
        for (auto* output : outputs)
            std::copy (input, input + numSamples, output);

        return;
    }

    if (sameStructure && numSections == sectionsPerBand)
    {
        LaneChain lanes {};

        for (int s = 0; s < numSections; ++s)
            for (int band = 0; band < numBands; ++band)
            {
                const auto& section = bandChains[band].sections[channel][s];
                auto& lane = lanes.sections[s];
                setLane (lane.b0, band, section.b0);
                setLane (lane.b1, band, section.b1);
                setLane (lane.b2, band, section.b2);
                setLane (lane.a1, band, section.a1);
                setLane (lane.a2, band, section.a2);
                setLane (lane.s1, band, section.s1);
                setLane (lane.s2, band, section.s2);
            }

        runLaneChain<sectionsPerBand> (lanes, input, outputs, numSamples);

        for (int s = 0; s < numSections; ++s)
            for (int band = 0; band < numBands; ++band)
            {
                auto& section = bandChains[band].sections[channel][s];
                section.s1 = lanes.sections[s].s1[band];
                section.s2 = lanes.sections[s].s2[band];
            }

        return;
    }

    // Chains of unequal length: one band at a time.
    for (int band = 0; band < numBands; ++band)
    {
        auto& chain = bandChains[band];
        auto* sections = chain.sections[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            auto x = static_cast<double> (input[i]);

            for (int s = 0; s < chain.numSections; ++s)
            {
                auto& section = sections[s];
                const auto y = section.b0 * x + section.s1;
                section.s1 = section.b1 * x - section.a1 * y + section.s2;
                section.s2 = section.b2 * x - section.a2 * y;
                x = y;
            }

            outputs[band][i] = static_cast<float> (x);
        }
    }
}

//==============================================================================
int QuillCrossover::useTimeSlice()
{
    // Milliseconds until the next call: while a design waits for the audio thread or right after
    // one, while setFrequencies is writing, and while nothing changed.
    constexpr int waitingMs = 5;
    constexpr int writingMs = 1;
    constexpr int idleMs = 15;

    if (! prepared || spareBank.load() != spareFree)
        return waitingMs;

    // Another thread is designing for this crossover: look again once it is likely done.
    const juce::ScopedTryLock designScope (designLock);

    if (! designScope.isLocked())
        return writingMs;

    // That thread may have left a design waiting.
    if (spareBank.load() != spareFree)
        return waitingMs;

    const auto sequence = requestSeq.load();

    if ((sequence & 1) != 0)
        return writingMs;

    float requested[numSplits];

    for (int i = 0; i < numSplits; ++i)
        requested[i] = requestedHz[i].load();

    if (requestSeq.load() != sequence)
        return writingMs;

    // A restored state's design replaced this request: it stays until a newer one comes.
    if (sequence == requestReplacedByRestore)
        return idleMs;

    bool unchanged = true;

    for (int i = 0; i < numSplits; ++i)
        unchanged = unchanged && requested[i] == designedHz[i].load();

    if (unchanged)
        return idleMs;

    designLinearPhase (1 - activeBank.load(), requested[0], requested[1], requested[2]);

    for (int i = 0; i < numSplits; ++i)
        designedHz[i].store (requested[i]);

    takeOverAtOnce.store (false);
    spareBank.store (sparePending);
    return waitingMs;
}

void QuillCrossover::designRestoredFrequencies (const std::atomic<float>& f1, const std::atomic<float>& f2, const std::atomic<float>& f3)
{
    const juce::ScopedLock designScope (designLock);

    if (! prepared)
        return;

    // The request last published, then the values: every request up to it was made from values
    // read before these, so none is newer than this design. One being written now was read before
    // it began, and counts once it is complete; the audio thread never waits while writing it.
    auto sequence = requestSeq.load();

    while ((sequence & 1) != 0)
    {
        juce::Thread::yield();
        sequence = requestSeq.load();
    }

    const auto hz = clampSplits (f1.load(), f2.load(), f3.load());
    requestReplacedByRestore = sequence;
    designIntoSpareBank (hz, true);
}

void QuillCrossover::designCurrentFrequencies()
{
    const juce::ScopedLock designScope (designLock);

    // The current request is the one this thread published last; a restored state's design that
    // replaced it is newer and stays.
    if (prepared && requestSeq.load() != requestReplacedByRestore)
        designIntoSpareBank ({ splitHz[0], splitHz[1], splitHz[2] }, false);
}

void QuillCrossover::designIntoSpareBank (const SplitFrequencies& hz, bool restored)
{
    // Takes a waiting design back before the audio thread starts on it. One that the audio thread
    // has started on is taken over within the block it is running, which never waits for anything.
    bool waiting = false;

    for (;;)
    {
        auto expected = static_cast<int> (sparePending);

        if (spareBank.compare_exchange_strong (expected, spareFree))
        {
            waiting = true;
            break;
        }

        if (expected == spareFree)
            break;

        juce::Thread::yield();
    }

    bool designed = true;

    for (size_t i = 0; i < numSplits; ++i)
        designed = designed && hz[i] == designedHz[i].load();

    if (designed && ! waiting)
        return; // The active bank has them.

    if (! designed)
    {
        designLinearPhase (1 - activeBank.load(), hz[0], hz[1], hz[2]);

        for (size_t i = 0; i < numSplits; ++i)
            designedHz[i].store (hz[i]);
    }

    // A waiting design passes on its way of being taken over: nothing took it over, so the next
    // block is as early as it was for the waiting one, and a restored state that the render's first
    // automation replaces still starts with its own filters.
    takeOverAtOnce.store (restored || (waiting && takeOverAtOnce.load()));
    spareBank.store (sparePending);
}

} // namespace qm
