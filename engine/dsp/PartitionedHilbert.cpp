#include "PartitionedHilbert.h"

#include "CpuFeatures.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
/** Outputs of the directly summed head computed together: enough independent sums to hide the
    add latency with two-, four- and eight-lane vectors, few enough to stay in registers. */
constexpr int headGroupSize = 32;
/** Bins whose frequency-domain sums run together: four independent sums per part with eight-lane
    vectors, eight with four-lane ones; within the registers either way. */
constexpr int spectrumGroupSize = 32;
/** Doubles per 64-byte boundary: every buffer the transforms run on starts on one. */
constexpr size_t alignmentInDoubles = 8;

constexpr size_t roundUpToAlignment (size_t numValues) noexcept
{
    return (numValues + alignmentInDoubles - 1) / alignmentInDoubles * alignmentInDoubles;
}

double* alignUp (double* pointer) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t> (pointer);
    const auto bytes = alignmentInDoubles * sizeof (double);
    return reinterpret_cast<double*> ((address + bytes - 1) / bytes * bytes);
}

#if defined(__GNUC__)
/** Vectors of four and eight doubles, written out so that the compiler vectorises across outputs
    rather than across taps (which it would do with gathers). */
using Quad = double __attribute__ ((vector_size (4 * sizeof (double))));
using Octet = double __attribute__ ((vector_size (8 * sizeof (double))));

// Vectors pass by reference: by value the baseline and the wide entry points would pass them
// differently.
template <typename Vector>
inline __attribute__ ((always_inline)) void loadVector (Vector& value, const double* source) noexcept
{
    std::memcpy (&value, source, sizeof (value));
}
#else
using Quad = void;
using Octet = void;
#endif

/** output[i x outputStride] = tail[i] + the sum over the head taps of coefficient x input[i - lag],
    for i below numSamples, with Vector's lanes across outputs. Each output's sum runs over the taps in order,
    whatever the vector width; the last group reads up to headGroupSize - 1 samples past the run
    (the history is padded for it) and drops those results. */
template <typename Vector>
inline __attribute__ ((always_inline)) void headKernel (const double* input,
                                                        const double* coefficients,
                                                        const int* lags,
                                                        int numTaps,
                                                        const double* tail,
                                                        double* output,
                                                        int outputStride,
                                                        int numSamples) noexcept
{
    constexpr int group = headGroupSize;

    for (int start = 0; start < numSamples; start += group)
    {
        alignas (64) double sum[group] {};

#if defined(__GNUC__)
        constexpr size_t width = sizeof (Vector) / sizeof (double);
        constexpr size_t numVectors = static_cast<size_t> (group) / width;
        Vector sums[numVectors] {};
        Vector ones {};

        for (size_t lane = 0; lane < width; ++lane)
            ones[lane] = 1.0;

        for (int t = 0; t < numTaps; ++t)
        {
            // Exact: a product with one, which compiles to a broadcast.
            const Vector tap = ones * coefficients[t];
            const double* source = input + start - lags[t];

            for (size_t v = 0; v < numVectors; ++v)
            {
                Vector samples;
                loadVector (samples, source + width * v);
                sums[v] += tap * samples;
            }
        }

        std::memcpy (sum, sums, sizeof (sum));
#else
        for (int t = 0; t < numTaps; ++t)
        {
            const double c = coefficients[t];
            const double* source = input + start - lags[t];

            for (int i = 0; i < group; ++i)
                sum[i] += c * source[i];
        }
#endif

        const int count = std::min (group, numSamples - start);

        for (int i = 0; i < count; ++i)
            output[(start + i) * outputStride] = tail[start + i] + sum[i];
    }
}

using HeadFunction = void (*) (const double*, const double*, const int*, int, const double*, double*, int, int) noexcept;

void headBaseline (const double* input, const double* coefficients, const int* lags, int numTaps, const double* tail, double* output, int outputStride, int numSamples) noexcept
{
    headKernel<Quad> (input, coefficients, lags, numTaps, tail, output, outputStride, numSamples);
}

QUILLMONT_WIDE_VECTORS void headWide (const double* input, const double* coefficients, const int* lags, int numTaps, const double* tail, double* output, int outputStride, int numSamples) noexcept
{
    headKernel<Quad> (input, coefficients, lags, numTaps, tail, output, outputStride, numSamples);
}

QUILLMONT_WIDEST_VECTORS void headWidest (const double* input, const double* coefficients, const int* lags, int numTaps, const double* tail, double* output, int outputStride, int numSamples) noexcept
{
    headKernel<Octet> (input, coefficients, lags, numTaps, tail, output, outputStride, numSamples);
}

/** The frequency-domain sum over the partitions: for every bin, the sum over k of the input
    spectrum k frames old (ring slot newest - k) times partition k's spectrum, in order of k. Spectra
    are split complex, stride doubles apart; the sums for spectrumGroupSize bins stay in registers
    while the partitions run, as independent sums that hide the add latency. numBins is a multiple
    of spectrumGroupSize. */
template <typename Vector>
inline __attribute__ ((always_inline)) void spectrumKernel (const double* ringReal,
                                                            const double* ringImag,
                                                            int newest,
                                                            const double* partitionReal,
                                                            const double* partitionImag,
                                                            int numPartitions,
                                                            int stride,
                                                            double* sumReal,
                                                            double* sumImag,
                                                            int numBins) noexcept
{
#if defined(__GNUC__)
    constexpr size_t width = sizeof (Vector) / sizeof (double);
    constexpr size_t numVectors = static_cast<size_t> (spectrumGroupSize) / width;

    for (int b = 0; b < numBins; b += spectrumGroupSize)
    {
        Vector accumulatedReal[numVectors] {}, accumulatedImag[numVectors] {};

        for (int k = 0; k < numPartitions; ++k)
        {
            const int slot = newest - k < 0 ? newest - k + numPartitions : newest - k;
            const double* const xReal = ringReal + slot * stride + b;
            const double* const xImag = ringImag + slot * stride + b;
            const double* const hReal = partitionReal + k * stride + b;
            const double* const hImag = partitionImag + k * stride + b;

            for (size_t v = 0; v < numVectors; ++v)
            {
                Vector xr, xi, hr, hi;
                loadVector (xr, xReal + v * width);
                loadVector (xi, xImag + v * width);
                loadVector (hr, hReal + v * width);
                loadVector (hi, hImag + v * width);
                const Vector productReal = xr * hr - xi * hi;
                const Vector productImag = xr * hi + xi * hr;

                if (k == 0)
                {
                    accumulatedReal[v] = productReal;
                    accumulatedImag[v] = productImag;
                }
                else
                {
                    accumulatedReal[v] += productReal;
                    accumulatedImag[v] += productImag;
                }
            }
        }

        std::memcpy (sumReal + b, accumulatedReal, sizeof (accumulatedReal));
        std::memcpy (sumImag + b, accumulatedImag, sizeof (accumulatedImag));
    }
#else
    for (int b = 0; b < numBins; ++b)
    {
        for (int k = 0; k < numPartitions; ++k)
        {
            const int slot = newest - k < 0 ? newest - k + numPartitions : newest - k;
            const double xr = ringReal[slot * stride + b], xi = ringImag[slot * stride + b];
            const double hr = partitionReal[k * stride + b], hi = partitionImag[k * stride + b];
            const double productReal = xr * hr - xi * hi;
            const double productImag = xr * hi + xi * hr;
            sumReal[b] = k == 0 ? productReal : sumReal[b] + productReal;
            sumImag[b] = k == 0 ? productImag : sumImag[b] + productImag;
        }
    }
#endif
}

using SpectrumFunction = void (*) (const double*, const double*, int, const double*, const double*, int, int, double*, double*, int) noexcept;

void spectrumBaseline (const double* xr, const double* xi, int newest, const double* hr, const double* hi, int numPartitions, int stride, double* sr, double* si, int numBins) noexcept
{
    spectrumKernel<Quad> (xr, xi, newest, hr, hi, numPartitions, stride, sr, si, numBins);
}

QUILLMONT_WIDE_VECTORS void spectrumWide (const double* xr, const double* xi, int newest, const double* hr, const double* hi, int numPartitions, int stride, double* sr, double* si, int numBins) noexcept
{
    spectrumKernel<Quad> (xr, xi, newest, hr, hi, numPartitions, stride, sr, si, numBins);
}

QUILLMONT_WIDEST_VECTORS void spectrumWidest (const double* xr, const double* xi, int newest, const double* hr, const double* hi, int numPartitions, int stride, double* sr, double* si, int numBins) noexcept
{
    spectrumKernel<Octet> (xr, xi, newest, hr, hi, numPartitions, stride, sr, si, numBins);
}

HeadFunction chooseHead() noexcept
{
    if (qm::cpuHasWidestVectors())
        return headWidest;

    return qm::cpuHasWideVectors() ? headWide : headBaseline;
}

SpectrumFunction chooseSpectrum() noexcept
{
    if (qm::cpuHasWidestVectors())
        return spectrumWidest;

    return qm::cpuHasWideVectors() ? spectrumWide : spectrumBaseline;
}

// The versions for this processor, chosen while the module loads rather than on the audio thread's
// first call.
const HeadFunction runHead = chooseHead();
const SpectrumFunction multiplySpectra = chooseSpectrum();

// FFTW's double-precision planner has its own lock, apart from the single-precision one; plugin
// instances may plan on different threads. Set once while the module loads.
const bool fftwDoublePlannerIsThreadSafe = []
{
    fftw_make_planner_thread_safe();
    return true;
}();
} // namespace

//==============================================================================
PartitionedHilbert::PartitionedHilbert()
{
    jassert (fftwDoublePlannerIsThreadSafe);

    // Planned once, on scratch arrays with the alignment of every buffer it later runs on. Split
    // real and imaginary parts: the signals go in and the spectra come out without reordering. The
    // inverse is the same plan with real and imaginary parts swapped on both sides.
    constexpr auto size = static_cast<size_t> (numBins);
    std::vector<double> scratch (4 * roundUpToAlignment (size) + alignmentInDoubles);
    double* const inReal = alignUp (scratch.data());
    double* const inImag = inReal + roundUpToAlignment (size);
    double* const outReal = inImag + roundUpToAlignment (size);
    double* const outImag = outReal + roundUpToAlignment (size);

    fftw_iodim dimension;
    dimension.n = numBins;
    dimension.is = 1;
    dimension.os = 1;
    forwardPlan = fftw_plan_guru_split_dft (1, &dimension, 0, nullptr, inReal, inImag, outReal, outImag, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    jassert (forwardPlan != nullptr);
}

PartitionedHilbert::~PartitionedHilbert()
{
    fftw_destroy_plan (static_cast<fftw_plan> (forwardPlan));
}

double* PartitionedHilbert::take (size_t numValues) noexcept
{
    double* const start = alignUp (storage.data()) + storageUsed;
    storageUsed += roundUpToAlignment (numValues);
    jassert (storageUsed + alignmentInDoubles <= storage.size());
    return start;
}

void PartitionedHilbert::prepare (const std::vector<double>& coefficients, int halfLength)
{
    jassert (halfLength > 0 && coefficients.size() <= static_cast<size_t> (halfLength));

    // The causal impulse response, lags 0 .. 2 D.
    const int length = 2 * halfLength + 1;
    std::vector<double> response (static_cast<size_t> (length), 0.0);

    for (size_t k = 0; k < coefficients.size(); ++k)
    {
        const int offset = 2 * static_cast<int> (k) + 1;
        response[static_cast<size_t> (halfLength - offset)] += coefficients[k];
        response[static_cast<size_t> (halfLength + offset)] -= coefficients[k];
    }

    headCoefficients.clear();
    headLags.clear();

    for (int lag = 0; lag < std::min (partitionSize, length); ++lag)
    {
        if (response[static_cast<size_t> (lag)] != 0.0)
        {
            headCoefficients.push_back (response[static_cast<size_t> (lag)]);
            headLags.push_back (lag);
        }
    }

    numPartitions = std::max (0, (length - partitionSize + partitionSize - 1) / partitionSize);

    const auto frameSize = static_cast<size_t> (numBins);
    // The head's last group reads up to headGroupSize - 1 samples past the newest one.
    const auto historySize = roundUpToAlignment (frameSize + static_cast<size_t> (headGroupSize));
    const auto spectraSize = static_cast<size_t> (std::max (numPartitions, 1)) * frameSize;
    const size_t total = 2 * spectraSize + 3 * frameSize
                         + numPairs * (2 * historySize + 2 * frameSize + 2 * spectraSize);

    storage.assign (total + alignmentInDoubles, 0.0);
    storageUsed = 0;

    partitionReal = take (spectraSize);
    partitionImag = take (spectraSize);
    sumReal = take (frameSize);
    sumImag = take (frameSize);
    double* const frame = take (frameSize);

    for (auto& pair : pairs)
    {
        for (size_t member = 0; member < 2; ++member)
        {
            pair.history[member] = take (historySize);
            pair.tail[member] = take (frameSize) + partitionSize;
        }

        pair.ringReal = take (spectraSize);
        pair.ringImag = take (spectraSize);
    }

    // Partition k holds lags (k + 1) P .. (k + 2) P - 1 in the first half of a frame; the inverse
    // transform's scale (the frame size) is folded in. A real frame: the imaginary input is zero.
    for (int k = 0; k < numPartitions; ++k)
    {
        std::fill_n (frame, frameSize, 0.0);
        std::fill_n (sumImag, frameSize, 0.0);

        for (int m = 0; m < partitionSize; ++m)
        {
            const int lag = (k + 1) * partitionSize + m;

            if (lag < length)
                frame[m] = response[static_cast<size_t> (lag)] / static_cast<double> (frameSize);
        }

        fftw_execute_split_dft (static_cast<fftw_plan> (forwardPlan), frame, sumImag, partitionReal + k * numBins, partitionImag + k * numBins);
    }

    reset();
}

void PartitionedHilbert::reset() noexcept
{
    fill = 0;

    for (auto& pair : pairs)
    {
        if (pair.ringReal == nullptr)
            continue;

        const auto spectraSize = static_cast<size_t> (std::max (numPartitions, 1) * numBins);

        for (size_t member = 0; member < 2; ++member)
        {
            std::fill_n (pair.history[member], numBins + headGroupSize, 0.0);
            std::fill_n (pair.tail[member] - partitionSize, numBins, 0.0);
        }

        std::fill_n (pair.ringReal, spectraSize, 0.0);
        std::fill_n (pair.ringImag, spectraSize, 0.0);
        pair.ringPos = 0;
        pair.tailReady = false;
    }
}

void PartitionedHilbert::process (const double* const* inputs, double* const* outputs, int numSamples, int outputStride) noexcept
{
    jassert (inputs != nullptr && outputs != nullptr);

    if (pairs[0].ringReal == nullptr)
        return;

    for (int done = 0; done < numSamples;)
    {
        const int run = std::min (numSamples - done, partitionSize - fill);

        for (size_t p = 0; p < static_cast<size_t> (numPairs); ++p)
        {
            auto& pair = pairs[p];

            for (size_t member = 0; member < 2; ++member)
                std::copy_n (inputs[2 * p + member] + done, run, pair.history[member] + partitionSize + fill);

            double* const pairOutputs[] { outputs[2 * p], outputs[2 * p + 1] };

            if (pairOutputs[0] == nullptr && pairOutputs[1] == nullptr)
                continue;

            if (! pair.tailReady)
                computeTail (pair);

            for (size_t member = 0; member < 2; ++member)
            {
                if (pairOutputs[member] != nullptr)
                    runHead (pair.history[member] + partitionSize + fill,
                             headCoefficients.data(),
                             headLags.data(),
                             static_cast<int> (headLags.size()),
                             pair.tail[member] + fill,
                             pairOutputs[member] + done * outputStride,
                             outputStride,
                             run);
            }
        }

        done += run;
        fill += run;

        if (fill == partitionSize)
        {
            for (auto& pair : pairs)
                finishPartition (pair);

            fill = 0;
        }
    }
}

void PartitionedHilbert::computeTail (Pair& pair) noexcept
{
    pair.tailReady = true;

    if (numPartitions == 0)
        return;

    // The current partition's output from lags P and up: partition k meets the input frame that
    // ended k partitions ago.
    static_assert (numBins % spectrumGroupSize == 0);
    multiplySpectra (pair.ringReal, pair.ringImag, pair.ringPos, partitionReal, partitionImag, numPartitions, numBins, sumReal, sumImag, numBins);

    // The inverse transform, as the forward one with real and imaginary parts swapped; the first
    // signal comes out as the real part. Overlap-save: the second half is the valid part.
    fftw_execute_split_dft (static_cast<fftw_plan> (forwardPlan), sumImag, sumReal, pair.tail[1] - partitionSize, pair.tail[0] - partitionSize);
}

void PartitionedHilbert::finishPartition (Pair& pair) noexcept
{
    if (numPartitions > 0)
    {
        pair.ringPos = (pair.ringPos + 1) % numPartitions;
        fftw_execute_split_dft (static_cast<fftw_plan> (forwardPlan),
                                pair.history[0],
                                pair.history[1],
                                pair.ringReal + pair.ringPos * numBins,
                                pair.ringImag + pair.ringPos * numBins);
    }

    for (auto* history : pair.history)
        std::copy_n (history + partitionSize, partitionSize, history);

    pair.tailReady = false;
}
