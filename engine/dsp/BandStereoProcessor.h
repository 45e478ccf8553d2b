#pragma once

#include "Biquad.h"
#include "PartitionedHilbert.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

/** Shapes the stereo image of each of the four crossover bands, in place.

    Per band it narrows the side signal by a width factor, can high-pass the side signal so that
    the band is mono below a source-mono frequency, and adds a spread signal: the band's mid signal
    shifted by 90 degrees, high-passed at the spread mono-below frequency (4th-order
    Linkwitz-Riley), added to the left and subtracted from the right. The 90-degree shift comes
    from a pair of IIR all-pass chains (standard mode, no latency) or from a windowed FIR Hilbert
    transformer (high-quality mode, firHalfLength samples of latency on every band).

    While any spread is active, every band runs through a phase-aligned path (the reference
    all-pass chain and an all-pass matching the spread high-pass), so the spread adds to a signal
    of the same phase; this path is crossfaded in and out over 30 ms. An unspread band on that
    path keeps its magnitude and changes only in phase. With nothing to do a band is skipped and
    keeps its samples bit for bit.

    Threading: setSampleRate and reset run while no audio runs; everything else runs on the audio
    thread. Only construction and setSampleRate allocate (the FIR and its delay lines); nothing
    takes a lock.
    All filters compute in double precision.

    `sampleRate`, `highQuality` and `firHalfLength` are public for reading (the processor reports
    firHalfLength as latency and compares the quality flag with its request); change them only
    through the setters.
*/
class BandStereoProcessor
{
public:
    static constexpr int numBands = 4;

    BandStereoProcessor();

    /** Processes the four band buffers in place: channel 0 left, channel 1 right. A band with
        nothing to do keeps its samples exactly. numSamples is limited to the shortest buffer. */
    void process (juce::AudioBuffer<float>* bands, int numSamples) noexcept;

    /** Width of one band, clamped to 0 (mono) .. 1 (unchanged). Bands outside 0..3 and values
        that are not numbers are ignored. */
    void setWidth (float w, int band) noexcept;

    /** Spread wanted for one band, clamped to 0..1; the spread in effect ramps toward it at a
        full-scale rate of 30 ms. Bands outside 0..3 and values that are not numbers are ignored. */
    void setSpread (float s, int band) noexcept;

    /** Corner of the spread high-pass: 20 Hz below 20, at most 0.49 x the sample rate. */
    void setSpreadMonoBelow (float hz) noexcept;

    /** Corner of the side high-pass: off (0) below 20 Hz, at most 0.49 x the sample rate. */
    void setSourceMonoBelow (float hz) noexcept;

    /** Switches between the all-pass pair and the FIR Hilbert transformer; a change resets every
        state, so spreads ramp in again from 0. */
    void setHighQuality (bool on) noexcept;

    /** A new positive, finite rate redesigns the filters and the FIR (allocating its delay lines)
        and resets. Other values, and the rate already set, change nothing. */
    void setSampleRate (double fs);

    /** Clears every filter state and delay line, ramps spreads in again from 0 and leaves the
        phase-aligned path. Targets, widths, frequencies and coefficients stay. */
    void reset() noexcept;

    double sampleRate = 44100.0;
    bool highQuality = false;
    /** Half-length D of the FIR Hilbert transformer: the high-quality mode's latency in samples. */
    int firHalfLength = 0;

    /** The FIR half-length, and so the high-quality mode's latency, at this rate. */
    static int highQualityLatency (double fs) noexcept;

private:
    static constexpr int allPassOrder = 4;
    /** States per all-pass chain: x[n-1], x[n-2], y[n-1], y[n-2] per section. */
    static constexpr int chainStates = 4 * allPassOrder;
    /** Chain A's states and the one-sample delay after it. */
    static constexpr int referenceStates = chainStates + 1;
    /** The FIR mode computes the Hilbert output for this many samples at a time. */
    static constexpr int firBlockSize = 128;

    void updateFilters() noexcept;
    void designHilbertFir();
    void clearPhaseAlignedStates() noexcept;

    /** Runs the active bands in place as the four lanes of one vector recurrence and returns the
        crossfade position they end at. Inactive bands keep their samples and states. */
    template <bool isHighQuality>
    double processLanes (juce::AudioBuffer<float>* bands,
                         const std::array<bool, numBands>& active,
                         const std::array<bool, numBands>& hasSpread,
                         int numSamples,
                         bool idle,
                         bool sourceMonoOn,
                         double startActivity) noexcept;

    std::array<float, numBands> spreadTarget {};
    std::array<double, numBands> spread {};
    std::array<float, numBands> width { 1.0f, 1.0f, 1.0f, 1.0f };
    float spreadMonoBelowHz = 120.0f;
    float sourceMonoBelowHz = 0.0f;

    std::array<double, allPassOrder> allPassA {};
    std::array<double, allPassOrder> allPassB {};

    // Coefficients only: the lane kernel keeps the states, per band, in the arrays below.
    std::array<qm::Biquad, 2> sourceMonoSections {};
    qm::Biquad spreadHighPass;
    qm::Biquad spreadAllPass;

    std::array<std::array<double, chainStates>, numBands> quadratureState {};
    std::array<std::array<std::array<double, referenceStates>, 2>, numBands> referenceState {};
    std::array<std::array<double, 4>, numBands> spreadHighPassState {};
    std::array<std::array<double, 4>, numBands> allPassState {};
    std::array<std::array<double, 4>, numBands> sourceMonoState {};

    std::vector<double> firCoefficients;

    /** One sample of the four bands, aligned for vector loads. */
    struct alignas (32) BandFrame
    {
        double band[numBands];
    };

    /** The high-quality mode's delay of one channel of the four bands' input by firHalfLength
        samples, one frame per sample. A block is written at the write position and read
        firHalfLength frames behind it, so that a whole block is written and read as contiguous
        runs. When a block would run past the end, the last firHalfLength frames move to the front
        first: one copy of the delay per stretch of blocks, where a ring would split the runs. */
    class DelayLine
    {
    public:
        /** Sizes the line for this delay and blocks of up to longestBlock samples, silent.
            Allocates. */
        void prepare (int delayInSamples, int longestBlock);

        /** Fills the delay with silence. */
        void reset() noexcept;

        /** Where the next block of numSamples frames (at most the longest block) is to be written;
            the frames from `delay` before it onward hold the delayed samples. */
        BandFrame* nextBlock (int numSamples) noexcept;

    private:
        std::vector<BandFrame> frames;
        int delay = 0;
        int writePosition = 0;
    };

    DelayLine leftDelay, rightDelay;
    /** The FIR on each band's mid signal. */
    PartitionedHilbert hilbertTransformer;

    double activity = 0.0;

    JUCE_DECLARE_NON_COPYABLE (BandStereoProcessor)
};
