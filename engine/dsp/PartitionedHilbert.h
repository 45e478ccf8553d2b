#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The band stereo processor's FIR Hilbert transformer for four signals at once, run as a
    uniformly partitioned convolution: the first partitionSize taps are summed directly, sample by
    sample, and the rest in the frequency domain, once per completed partition of input, from the
    spectra of the past input. The output is the direct FIR's (to double rounding, about 1e-15 of
    full scale) with the same latency and no extra delay, whatever the block sizes.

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

    /** Feeds numSamples samples of one signal; where output is not null, writes the transformer's
        output for them, outputStride doubles apart. Signals without an output still need their
        input fed, so that their output is right from the moment it is asked for. */
    void process (int signal, const double* input, double* output, int numSamples, int outputStride = 1) noexcept;

private:
    /** Bins of a real transform of 2 x partitionSize samples. */
    static constexpr int numBins = partitionSize + 1;
    /** Bins padded so that every spectrum starts on a 64-byte boundary, as FFTW's plans expect. */
    static constexpr int binStride = (numBins + 7) / 8 * 8;

    /** One signal's state: the last two partitions of input, the spectra of the past input frames
        (a ring, newest at ringPos), and the frequency-domain part of the current partition's
        output. */
    struct Signal
    {
        double* history = nullptr;
        double* ringReal = nullptr;
        double* ringImag = nullptr;
        double* tail = nullptr;
        int ringPos = 0;
        int fill = 0;
        bool tailReady = false;
    };

    void computeTail (Signal& s) noexcept;
    void finishPartition (Signal& s) noexcept;
    /** Transforms 2 x partitionSize samples into split real and imaginary bins. */
    void forward (const double* input, double* real, double* imag) noexcept;
    double* take (size_t numValues) noexcept;

    std::vector<double> storage;
    size_t storageUsed = 0;

    std::array<Signal, numSignals> signals {};
    std::vector<double> headCoefficients;
    std::vector<int> headLags;
    int numPartitions = 0;
    double* partitionReal = nullptr;
    double* partitionImag = nullptr;
    double* sumReal = nullptr;
    double* sumImag = nullptr;
    double* frame = nullptr;
    /** Interleaved bins, as FFTW's transforms read and write them. */
    double* bins = nullptr;

    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PartitionedHilbert)
};
