#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The band stereo processor's FIR Hilbert transformer for four signals at once, run as a
    uniformly partitioned convolution: the first partitionSize taps are summed directly, sample by
    sample, and the rest in the frequency domain, once per completed partition of input, from the
    spectra of the past input. The output is the direct FIR's (to double rounding, about 1e-15 of
    full scale) with the same latency and no extra delay, whatever the block sizes.

    The signals go through the frequency domain in pairs, one as the real and the other as the
    imaginary part of one complex transform: the FIR is real, so the two stay apart, and one
    complex transform costs less than two real ones.

    The FIR is the causal form of an odd Hilbert transformer of half-length D: +c[k] at lag
    D - (2k + 1) and -c[k] at lag D + 2k + 1.

    Threading: prepare allocates and plans (not on the audio thread); reset and process never
    allocate and take no lock (FFTW executes prepared plans without one).
*/
class PartitionedHilbert
{
public:
    static constexpr int numSignals = 4;
    /** Taps per partition and samples per frequency-domain step; the transforms are twice this. */
    static constexpr int partitionSize = 64;

    PartitionedHilbert();
    ~PartitionedHilbert();

    /** Designs the partitions for these taps (coefficients[k] at the odd offsets 2k + 1 around
        halfLength) and clears every signal. Allocates. */
    void prepare (const std::vector<double>& coefficients, int halfLength);

    /** Clears every signal's past input. */
    void reset() noexcept;

    /** Feeds numSamples samples of every signal (inputs[signal]); where outputs[signal] is not
        null, writes that signal's output for them there, outputStride doubles apart. Signals
        without an output still need their input fed, so that their output is right from the
        moment it is asked for. */
    void process (const double* const* inputs, double* const* outputs, int numSamples, int outputStride = 1) noexcept;

private:
    static constexpr int numPairs = numSignals / 2;
    /** Bins of a complex transform of 2 x partitionSize samples. */
    static constexpr int numBins = 2 * partitionSize;

    /** The state of two signals that share their transforms: each one's last two partitions of
        input and the frequency-domain part of its current partition's output, and the spectra of
        their past input frames (a ring, newest at ringPos), split into real and imaginary parts. */
    struct Pair
    {
        std::array<double*, 2> history {};
        std::array<double*, 2> tail {};
        double* ringReal = nullptr;
        double* ringImag = nullptr;
        int ringPos = 0;
        bool tailReady = false;
    };

    void computeTail (Pair& pair) noexcept;
    void finishPartition (Pair& pair) noexcept;
    double* take (size_t numValues) noexcept;

    std::vector<double> storage;
    size_t storageUsed = 0;

    std::array<Pair, numPairs> pairs {};
    /** Samples of the current partition fed so far, the same for every signal. */
    int fill = 0;
    std::vector<double> headCoefficients;
    std::vector<int> headLags;
    int numPartitions = 0;
    double* partitionReal = nullptr;
    double* partitionImag = nullptr;
    double* sumReal = nullptr;
    double* sumImag = nullptr;

    void* forwardPlan = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PartitionedHilbert)
};
