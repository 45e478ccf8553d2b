#pragma once

#include "Biquad.h"
#include "FallbackSampleRate.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace qm
{
class CrossoverDesignThread;

/** The four-band stereo crossover.

    Minimum-phase mode: each band is a chain of Linkwitz-Riley 4th-order (LR4) low- and high-pass
    filters built from Butterworth sections plus one all-pass that aligns its phase with the other
    branch of the split. The four bands sum to an all-pass: flat magnitude, not an identity. No
    latency.

    Linear-phase mode: three zero-phase FIR low-passes (frequency-sampled LR4 magnitudes) run as a
    uniformly partitioned overlap-save convolution; the bands are differences of the filter outputs
    and of the input delayed by the FIR centre, so they always sum to the input delayed by
    firLatency + blockSize samples, whatever the filters are. New filters are designed on the
    process-wide CrossoverDesignThread into a spare coefficient bank and crossfaded in over one
    block by the audio thread, which never waits for the design thread while the host runs in real
    time. A restored state brings its own design (designRestoredFrequencies), which the next block
    takes over at once while nothing has come out of the filters since they were last cleared,
    and crossfades to like any other once a block has run; an offline render designs what it
    needs before it goes on (designCurrentFrequencies), so that it never runs ahead of the design
    thread.

    prepare, the constructor, the destructor and designRestoredFrequencies run on the message
    thread; process, setFrequencies, setLinearPhase, reset and designCurrentFrequencies on the audio
    thread. prepare and the two design calls allocate.
*/
class QuillCrossover : public juce::TimeSliceClient
{
public:
    /** A value that everyone may read, as a call (crossover.firLatency()), and only the crossover
        writes. */
    template <typename Value>
    class Readable
    {
    public:
        constexpr Value operator()() const noexcept { return value; }

    private:
        friend class QuillCrossover;
        constexpr explicit Readable (Value initial) noexcept :
            value (initial) {}
        Readable& operator= (Value newValue) noexcept
        {
            value = newValue;
            return *this;
        }

        Value value;
    };

    /** Analog prototype: up to four sections H(s) = (p0 + p1 s + p2 s^2) / (q0 + q1 s + q2 s^2)
        with s normalised to the cutoff frequency. */
    struct PrototypeTable
    {
        int count;
        double rows[4][6];
    };

    static constexpr int maxSectionsPerBand = 10;
    static constexpr int numBands = 4;
    static constexpr int numSplits = 3;

    /** Sections in series for both channels of one band; numSections is the same for both. */
    struct BandChain
    {
        Biquad sections[2][maxSectionsPerBand];
        int numSections = 0;
    };

    /** The second-order Butterworth low-pass 1 / (s^2 + sqrt 2 s + 1). */
    static constexpr PrototypeTable butterworthPrototype { 1,
                                                           { { 1.0, 0.0, 0.0, 1.0, 1.4142135623730951, 1.0 },
                                                             {},
                                                             {},
                                                             {} } };

    //==============================================================================
    QuillCrossover();
    ~QuillCrossover() override;

    /** Sizes everything for the rate (not positive or not finite: fallbackSampleRate), designs both modes
        for the given frequencies, clears all signal memory and registers with the design thread.
        Message thread; the audio thread must not run meanwhile. */
    void prepare (double newSampleRate, float f1, float f2, float f3);

    /** Clamps to 10 Hz .. 0.49 x sample rate (NaN counts as below 10 Hz), makes the triple
        ascending by raising the higher ones, and redesigns the minimum-phase chains when anything
        changed, keeping their filter memory. Publishes the frequencies for the design thread.
        Audio thread; allocates nothing. */
    void setFrequencies (float f1, float f2, float f3);

    /** Switches the mode; a change clears the signal memory. */
    void setLinearPhase (bool on);

    /** Clears all signal memory; coefficients, coefficient banks and frequencies stay. */
    void reset();

    /** Splits two input channels into the first two channels of four band buffers. In
        linear-phase mode any number of samples per call gives the same output. */
    void process (const float* const* input, juce::AudioBuffer<float>* bands, int numSamples);

    /** For a restored state: designs the linear-phase filters for the frequencies that the host's
        state put into these parameter values (clamped and ordered as setFrequencies does) on the
        calling thread, unless the active or the waiting design already has them, and hands them to
        the audio thread, whose next linear-phase block takes them over. That block alone decides
        how: at once, without the crossfade, if it is the first since the signal memory was last
        cleared (prepare, reset, a mode switch), since nothing has come out of the filters then and
        the state starts with its own filters, as after prepare; otherwise over one block, like a
        frequency change, since the output may have been heard. So a restore that races the first
        blocks never cuts into audio. A design still waiting for takeover is replaced.

        Every request that setFrequencies published before this call is older than the restored
        frequencies: neither the design thread nor designCurrentFrequencies designs it after this
        design, which stays until the audio thread publishes a newer change (automation after the
        restore). The parameter values are read here, after the last request has been noted, so
        that a change published meanwhile is in this design or counts as newer. The one case left:
        a poll that read a changed frequency before the host wrote its state, and publishes it only
        after this call noted the last request, counts as newer; the audio thread would have to
        stall inside its poll for that whole time, and its next poll publishes the restored
        frequencies again.

        Does nothing before prepare. Any thread but the audio thread; allocates, and may wait for
        the design thread and for a block or a publication in progress. */
    void designRestoredFrequencies (const std::atomic<float>& f1, const std::atomic<float>& f2, const std::atomic<float>& f3);

    /** For an offline render: designs the frequencies last given to setFrequencies on the calling
        thread unless the active or the waiting design already has them, or a restored state's
        design replaced them; the next linear-phase block crossfades to them as to any change.
        Audio thread, and only while the host does not render in real time: it allocates and may
        wait for the design thread. */
    void designCurrentFrequencies();

    /** Called on the design thread: designs a published frequency change into the spare bank.
        Returns the milliseconds until it wants to be called again. */
    int useTimeSlice() override;

    //==============================================================================
    /** Writes the prototype's sections, prewarped to fc at the rate fs by the bilinear transform;
        returns their count. fc is clamped to 1 Hz .. 0.4995 fs so the tangent stays finite. */
    static int designBilinearSections (const PrototypeTable& prototype, bool highPass, double fc, double fs, Biquad* out);

    /** The prewarped image of (s^2 - sqrt 2 s + 1) / (s^2 + sqrt 2 s + 1): the phase of an LR4
        low-pass plus high-pass pair at fc. Returns 1 (one section). */
    static int designButterworthAllPass (double fc, double fs, Biquad& out);

    /** Magnitude of the prewarped LR4 low-pass at w radians per sample; 0 from Nyquist up. */
    static double lr4Magnitude (double w, double fc, double fs);

    /** Sample-rate factor of the linear-phase sizes: 1 up to 50 kHz, 2 up to 100 kHz, 4 above. */
    static int sampleRateFactor (double rate) noexcept;

    /** The linear-phase FIR centre delay L and block length B at the factor 1; both scale with
        sampleRateFactor. */
    static constexpr int firLatencyPerFactor = 2048;
    static constexpr int blockSizePerFactor = 256;

    /** The linear-phase mode's latency (firLatency + blockSize) once prepared at this rate. */
    static int linearPhaseLatency (double rate) noexcept;

    //==============================================================================
    /** Linear-phase FIR centre delay L in samples; the mode delays by firLatency + blockSize. */
    Readable<int> firLatency { firLatencyPerFactor };
    /** Linear-phase block length B in samples. */
    Readable<int> blockSize { blockSizePerFactor };
    /** The active mode. */
    Readable<bool> linearPhase { false };

private:
    friend struct QuillCrossoverTestAccess;

    /** Buffers that the audio thread's transforms run on: aligned for FFTW's vector code. */
    template <typename Value>
    struct AlignedAllocator
    {
        using value_type = Value;
        static constexpr std::align_val_t alignment { 64 };

        AlignedAllocator() = default;
        template <typename Other>
        AlignedAllocator (const AlignedAllocator<Other>&) noexcept
        {
        }

        Value* allocate (std::size_t n) { return static_cast<Value*> (::operator new (n * sizeof (Value), alignment)); }
        void deallocate (Value* p, std::size_t) noexcept { ::operator delete (p, alignment); }

        template <typename Other>
        bool operator== (const AlignedAllocator<Other>&) const noexcept
        {
            return true;
        }
        template <typename Other>
        bool operator!= (const AlignedAllocator<Other>&) const noexcept
        {
            return false;
        }
    };

    using AlignedFloats = std::vector<float, AlignedAllocator<float>>;

    /** Out-of-place transforms on FFTW for the audio thread. FFTW's in-place real transforms,
        which juce::dsp::FFT uses, allocate a buffer on every call; out-of-place ones never do. The
        real transforms run as complex ones of half the size with a step of their own (FFTW's
        real plans from its estimating planner are the slower way here). Plans and tables are
        made on construction only. No direction scales. */
    class AudioTransform
    {
    public:
        /** Runs on buffers aligned like AlignedFloats only (spectra: any float alignment). */
        explicit AudioTransform (int order);
        ~AudioTransform();

        /** size real samples to size / 2 + 1 interleaved complex bins; the input is kept. */
        void forward (const float* input, float* spectrum) noexcept;
        /** size / 2 + 1 complex bins to size real samples; the spectrum is kept. */
        void inverse (const float* spectrum, float* output) noexcept;
        /** size complex bins to size complex samples, interleaved; the spectrum is kept. Two real
            signals' spectra combined as first + i second come back as first + i second. */
        void inverseComplex (const float* spectrum, float* output) const noexcept;

    private:
        /** The factors a and b of the half-size step, as (re, re) and (-im, im) pairs per bin: aa,
            ai, bb, bi. */
        using StepTables = std::array<AlignedFloats, 4>;

        const int size, half;
        void* halfForwardPlan = nullptr;
        void* halfInversePlan = nullptr;
        void* inverseComplexPlan = nullptr;
        StepTables forwardTables, inverseTables;
        AlignedFloats halfSpectrum;

        JUCE_DECLARE_NON_COPYABLE (AudioTransform)
    };

    /** tan (pi fc / fs) with fc clamped to 1 Hz .. 0.4995 fs, finite and positive for any fc: the
        prewarping of every design, minimum- and linear-phase. */
    static double prewarpedTangent (double fc, double fs) noexcept;

    void designMinimumPhase();
    void setBandSections (int band, const Biquad* sections, int count);
    void processMinimumPhase (const float* input, int channel, juce::AudioBuffer<float>* bands, int numSamples);

    using SplitFrequencies = std::array<float, numSplits>;

    /** The frequencies as setFrequencies keeps them: clamped to 10 Hz .. 0.49 x sample rate and
        ascending. */
    SplitFrequencies clampSplits (float f1, float f2, float f3) const noexcept;
    /** Designs into the spare bank on a thread other than the design thread, under designLock,
        unless the newest design already has these frequencies; restored marks a restored state's
        design, which may be taken over at once, and a waiting design that this one replaces passes
        its own mark on. */
    void designIntoSpareBank (const SplitFrequencies& hz, bool restored);

    void designLinearPhase (int bank, float f1, float f2, float f3);
    void processLinearPhase (const float* const* input, juce::AudioBuffer<float>* bands, int numSamples);
    void processLinearPhaseBlock();
    /** The three filter outputs of each channel, as spectra and then as samples B .. 2 B - 1. */
    using ChannelAccumulators = std::array<std::array<AlignedFloats, numSplits>, 2>;

    void convolvePartitions (int bank, ChannelAccumulators& destination);
    float* filterSpectrum (int bank, int filter, int partition) noexcept;

    //==============================================================================
    BandChain bandChains[numBands];
    double sampleRate = fallbackSampleRate;
    float splitHz[numSplits] { 200.0f, 1000.0f, 5000.0f };
    bool prepared = false;

    int fftSize = 512;
    int numPartitions = 17;
    int spectrumSize = 514;

    std::unique_ptr<AudioTransform> fft;
    std::unique_ptr<juce::dsp::FFT> designFft, partitionFft;

    std::vector<float> filterSpectra, inputSpectra;
    int spectrumPos = 0;
    std::array<AlignedFloats, 2> inputBlocks;
    std::array<std::vector<float>, 2> dryRings;
    int dryMask = 0;
    int dryPos = 0;
    std::array<std::array<std::vector<float>, numBands>, 2> bandBlocks;
    int blockFill = 0;
    /** A linear-phase block has run since the signal memory was last cleared: its output may have
        been heard, so no design is cut in any more. Part of the signal memory: written and read
        where the rest of it is (the audio thread, and prepare while the audio thread is still). */
    bool blockRunSinceReset = false;
    /** The linear-phase path always runs both channels. */
    static constexpr int numChannels = 2;
    AlignedFloats fftScratch, pairSpectrum;
    ChannelAccumulators accumulators, pendingAccumulators;
    std::vector<float> designSpectrum, designTaps;

    /** Who may use the bank that the audio thread does not use: the designers while it is free,
        the audio thread once it holds a finished design. */
    enum SpareBank : int
    {
        /** The designers': the design thread, or designRestoredFrequencies and
            designCurrentFrequencies, one at a time under designLock. */
        spareFree,
        /** Holds a finished design that the next linear-phase block takes over. */
        sparePending,
        /** The audio thread is taking it over in the block it is running. */
        spareTakingOver
    };

    std::atomic<int> activeBank { 0 };
    std::atomic<int> spareBank { spareFree };
    /** The waiting design is a restored state's, or replaced one before any block took that over:
        it replaces the active one at once instead of crossfading, unless a linear-phase block has
        run since the signal memory was last cleared. Written before the spare bank becomes
        pending. */
    std::atomic<bool> takeOverAtOnce { false };
    std::atomic<float> requestedHz[numSplits];
    std::atomic<int> requestSeq { 0 };
    /** The frequencies of the newest design, waiting or active. */
    std::atomic<float> designedHz[numSplits];
    /** No request: requestSeq is even whenever a request is complete. */
    static constexpr int noRequest = -1;
    /** The request (its requestSeq) that was the newest when the last restored state's design
        read its frequencies: that design replaced it and every request before it, so they are never
        designed after it; a newer request is. Written and read under designLock. */
    int requestReplacedByRestore = noRequest;
    /** Held by whoever designs: the design buffers and transforms, the spare bank while it is free,
        designedHz and requestReplacedByRestore are theirs. The audio thread takes it only while
        the host renders offline. */
    juce::CriticalSection designLock;

    std::shared_ptr<CrossoverDesignThread> designThread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillCrossover)
};

} // namespace qm
