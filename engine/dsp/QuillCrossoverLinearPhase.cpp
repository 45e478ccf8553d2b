// The linear-phase mode of QuillCrossover: filter design (design thread, or prepare) and the
// partitioned convolution (audio thread).

#include "QuillCrossover.h"

#include "CpuFeatures.h"
#include "RingCopy.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace qm
{
namespace
{
    // LR4 low-pass magnitude 1 / (1 + r^4) for r = tan (w / 2) / tan (pi fc / fs); the
    // design loop computes tan (w / 2) once per bin for all three cutoffs.
    double lr4FromTangents (double binTangent, double cutoffTangent)
    {
        const auto r = binTangent / cutoffTangent;
        const auto r2 = r * r;
        return 1.0 / (1.0 + r2 * r2);
    }

    //==============================================================================
    // The complex multiply-accumulate of the convolution, both channels at once where the registers
    // allow, so that each filter spectrum is loaded once for the two. Two, four or eight bins per
    // step (128-, 256- and 512-bit vectors); every bin computes
    // exactly re = xr hr - xi hi and im = xi hr + xr hi (as hr xr + hi (-xi) and hi xr + hr xi: the
    // same products, negation and sums) and adds it to its accumulator in partition order, so the
    // result does not depend on the vector width and both channels round alike.
    constexpr int numConvolvedChannels = 2;

    struct SpectrumSet
    {
        const float* inputs[numConvolvedChannels][32];
        const float* filters[3][32];
        float* accumulators[numConvolvedChannels][3];
        int numPartitions, numBins;
    };

    // Bins one at a time, in the same summation order as the vector path.
    inline void multiplyAccumulateBins (const SpectrumSet& set, int firstBin, int endBin)
    {
        for (int c = 0; c < numConvolvedChannels; ++c)
            for (int k = firstBin; k < endBin; ++k)
                for (int f = 0; f < 3; ++f)
                {
                    float re = 0.0f, im = 0.0f;

                    for (int p = 0; p < set.numPartitions; ++p)
                    {
                        const auto xr = set.inputs[c][p][2 * k], xi = set.inputs[c][p][2 * k + 1];
                        const auto hr = set.filters[f][p][2 * k], hi = set.filters[f][p][2 * k + 1];
                        const auto pr = xr * hr - xi * hi, pi = xi * hr + xr * hi;
                        re = p == 0 ? pr : re + pr;
                        im = p == 0 ? pi : im + pi;
                    }

                    set.accumulators[c][f][2 * k] = re;
                    set.accumulators[c][f][2 * k + 1] = im;
                }
    }

// Vector extensions (GCC and clang); other compilers take the scalar loop below. Values pass by
// reference: a vector passed by value would be passed differently by the entry points.
#if defined(__GNUC__)
    using Floats4 = float __attribute__ ((vector_size (4 * sizeof (float))));
    using Floats8 = float __attribute__ ((vector_size (8 * sizeof (float))));
    using Floats16 = float __attribute__ ((vector_size (16 * sizeof (float))));

    /** Each complex value's real part twice, its imaginary part twice, and the value swapped. */
    inline __attribute__ ((always_inline)) void splitComplex (const Floats4& x, Floats4& real, Floats4& imaginary)
    {
        real = __builtin_shufflevector (x, x, 0, 0, 2, 2);
        imaginary = __builtin_shufflevector (x, x, 1, 1, 3, 3);
    }

    inline __attribute__ ((always_inline)) void swapPairs (const Floats4& x, Floats4& swapped)
    {
        swapped = __builtin_shufflevector (x, x, 1, 0, 3, 2);
    }

    inline __attribute__ ((always_inline)) void splitComplex (const Floats8& x, Floats8& real, Floats8& imaginary)
    {
        real = __builtin_shufflevector (x, x, 0, 0, 2, 2, 4, 4, 6, 6);
        imaginary = __builtin_shufflevector (x, x, 1, 1, 3, 3, 5, 5, 7, 7);
    }

    inline __attribute__ ((always_inline)) void swapPairs (const Floats8& x, Floats8& swapped)
    {
        swapped = __builtin_shufflevector (x, x, 1, 0, 3, 2, 5, 4, 7, 6);
    }

    inline __attribute__ ((always_inline)) void splitComplex (const Floats16& x, Floats16& real, Floats16& imaginary)
    {
        real = __builtin_shufflevector (x, x, 0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14);
        imaginary = __builtin_shufflevector (x, x, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15);
    }

    inline __attribute__ ((always_inline)) void swapPairs (const Floats16& x, Floats16& swapped)
    {
        swapped = __builtin_shufflevector (x, x, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    }

    /** The vector path for one vector width: sizeof (Floats) / 8 bins per step, the rest bin by bin,
        for channelsPerPass channels at a time: both where the registers hold their sums, one by one
        where they do not (the baseline's 128-bit registers). Each channel's arithmetic is the same
        either way. */
    template <typename Floats, int channelsPerPass>
    inline __attribute__ ((always_inline)) void multiplyAccumulateVectors (const SpectrumSet& set)
    {
        constexpr int bins = static_cast<int> (sizeof (Floats) / (2 * sizeof (float)));
        static_assert (numConvolvedChannels % channelsPerPass == 0);

        Floats negateReal;

        for (int i = 0; i < 2 * bins; ++i)
            negateReal[i] = i % 2 == 0 ? -1.0f : 1.0f;

        const auto vectorBins = (set.numBins / bins) * bins;

        for (int first = 0; first < numConvolvedChannels; first += channelsPerPass)
            for (int k = 0; k < vectorBins; k += bins)
            {
                constexpr auto pass = static_cast<size_t> (channelsPerPass);
                Floats acc[pass][3], x, h, xr[pass], xi[pass], hSwapped;

                // Each input spectrum is split once and shared by the three filters, and each filter
                // spectrum by the channels of the pass. The first partition writes, the others add,
                // so the accumulators need no clearing.
                const auto accumulate = [&] (int p, bool firstPartition)
                {
                    for (int c = 0; c < channelsPerPass; ++c)
                    {
                        std::memcpy (&x, set.inputs[first + c][p] + 2 * k, sizeof (x));
                        splitComplex (x, xr[c], xi[c]);
                        xi[c] = xi[c] * negateReal;
                    }

                    for (int f = 0; f < 3; ++f)
                    {
                        std::memcpy (&h, set.filters[f][p] + 2 * k, sizeof (h));
                        swapPairs (h, hSwapped);

                        for (int c = 0; c < channelsPerPass; ++c)
                        {
                            const Floats product = h * xr[c] + hSwapped * xi[c];
                            acc[c][f] = firstPartition ? product : acc[c][f] + product;
                        }
                    }
                };

                accumulate (0, true);

                for (int p = 1; p < set.numPartitions; ++p)
                    accumulate (p, false);

                for (int c = 0; c < channelsPerPass; ++c)
                    for (int f = 0; f < 3; ++f)
                        std::memcpy (set.accumulators[first + c][f] + 2 * k, &acc[c][f], sizeof (acc[c][f]));
            }

        multiplyAccumulateBins (set, vectorBins, set.numBins);
    }

    void multiplyAccumulateBaseline (const SpectrumSet& set)
    {
        multiplyAccumulateVectors<Floats4, 1> (set);
    }

    // The same code for 256-bit vectors, chosen at run time.
    QUILLMONT_WIDE_VECTORS void multiplyAccumulateWide (const SpectrumSet& set)
    {
        multiplyAccumulateVectors<Floats8, numConvolvedChannels> (set);
    }

    // And with eight bins per step for 512-bit vectors, where the processor has them.
    QUILLMONT_WIDEST_VECTORS void multiplyAccumulateWidest (const SpectrumSet& set)
    {
        multiplyAccumulateVectors<Floats16, numConvolvedChannels> (set);
    }

    void multiplyAccumulate (const SpectrumSet& set) noexcept
    {
        if (cpuHasWidestVectors())
            multiplyAccumulateWidest (set);
        else if (cpuHasWideVectors())
            multiplyAccumulateWide (set);
        else
            multiplyAccumulateBaseline (set);
    }
#else
    void multiplyAccumulate (const SpectrumSet& set) noexcept
    {
        multiplyAccumulateBins (set, 0, set.numBins);
    }
#endif

    //==============================================================================
    // The step between a real transform of N points and a complex one of M = N / 2: out[k] =
    // a[k] in[k] + b[k] conj (in[M - k]) for k below numBins, in[M] being read for k = 0. With the
    // complex values interleaved, the tables hold a and b as (re, re) and (-im, im) pairs, and
    // every bin computes ((aa z + ai swap (z)) + bb c) + bi swap (c), c = conj (in[M - k]), in this
    // order whatever the vector width, so all versions give the same result.
    struct HalfSpectrumTables
    {
        const float *aa, *ai, *bb, *bi;
    };

    inline void combineHalfSpectraBins (const float* in, const HalfSpectrumTables& t, float* out, int half, int firstBin, int endBin)
    {
        for (int k = firstBin; k < endBin; ++k)
        {
            const auto zr = in[2 * k], zi = in[2 * k + 1];
            const auto cr = in[2 * (half - k)], ci = -in[2 * (half - k) + 1];
            out[2 * k] = ((t.aa[2 * k] * zr + t.ai[2 * k] * zi) + t.bb[2 * k] * cr) + t.bi[2 * k] * ci;
            out[2 * k + 1] = ((t.aa[2 * k + 1] * zi + t.ai[2 * k + 1] * zr) + t.bb[2 * k + 1] * ci) + t.bi[2 * k + 1] * cr;
        }
    }

#if defined(__GNUC__)
    inline __attribute__ ((always_inline)) void reverseComplex (const Floats4& x, Floats4& reversed)
    {
        reversed = __builtin_shufflevector (x, x, 2, 3, 0, 1);
    }

    inline __attribute__ ((always_inline)) void reverseComplex (const Floats8& x, Floats8& reversed)
    {
        reversed = __builtin_shufflevector (x, x, 6, 7, 4, 5, 2, 3, 0, 1);
    }

    inline __attribute__ ((always_inline)) void reverseComplex (const Floats16& x, Floats16& reversed)
    {
        reversed = __builtin_shufflevector (x, x, 14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    }

    template <typename Floats>
    inline __attribute__ ((always_inline)) void combineHalfSpectraVectors (const float* in, const HalfSpectrumTables& t, float* out, int half, int numBins)
    {
        constexpr int bins = static_cast<int> (sizeof (Floats) / (2 * sizeof (float)));
        Floats conjugate;

        for (int i = 0; i < 2 * bins; ++i)
            conjugate[i] = i % 2 == 0 ? 1.0f : -1.0f;

        // Vectors up to bin M - 1 at most, so that the mirrored load stays at or above bin 1.
        const auto vectorBins = std::min (numBins, half) / bins * bins;

        for (int k = 0; k < vectorBins; k += bins)
        {
            Floats z, mirrored, c, zSwapped, cSwapped, aa, ai, bb, bi;
            std::memcpy (&z, in + 2 * k, sizeof (z));
            std::memcpy (&mirrored, in + 2 * (half - k - bins + 1), sizeof (mirrored));
            reverseComplex (mirrored, c);
            c = c * conjugate;
            swapPairs (z, zSwapped);
            swapPairs (c, cSwapped);
            std::memcpy (&aa, t.aa + 2 * k, sizeof (aa));
            std::memcpy (&ai, t.ai + 2 * k, sizeof (ai));
            std::memcpy (&bb, t.bb + 2 * k, sizeof (bb));
            std::memcpy (&bi, t.bi + 2 * k, sizeof (bi));
            const Floats result = ((aa * z + ai * zSwapped) + bb * c) + bi * cSwapped;
            std::memcpy (out + 2 * k, &result, sizeof (result));
        }

        combineHalfSpectraBins (in, t, out, half, vectorBins, numBins);
    }

    void combineHalfSpectraBaseline (const float* in, const HalfSpectrumTables& t, float* out, int half, int numBins)
    {
        combineHalfSpectraVectors<Floats4> (in, t, out, half, numBins);
    }

    QUILLMONT_WIDE_VECTORS void combineHalfSpectraWide (const float* in, const HalfSpectrumTables& t, float* out, int half, int numBins)
    {
        combineHalfSpectraVectors<Floats8> (in, t, out, half, numBins);
    }

    QUILLMONT_WIDEST_VECTORS void combineHalfSpectraWidest (const float* in, const HalfSpectrumTables& t, float* out, int half, int numBins)
    {
        combineHalfSpectraVectors<Floats16> (in, t, out, half, numBins);
    }

    void combineHalfSpectra (const float* in, const HalfSpectrumTables& t, float* out, int half, int numBins) noexcept
    {
        if (cpuHasWidestVectors())
            combineHalfSpectraWidest (in, t, out, half, numBins);
        else if (cpuHasWideVectors())
            combineHalfSpectraWide (in, t, out, half, numBins);
        else
            combineHalfSpectraBaseline (in, t, out, half, numBins);
    }
#else
    void combineHalfSpectra (const float* in, const HalfSpectrumTables& t, float* out, int half, int numBins) noexcept
    {
        combineHalfSpectraBins (in, t, out, half, 0, numBins);
    }
#endif

    template <typename Columns>
    HalfSpectrumTables stepTables (const Columns& columns) noexcept
    {
        return { columns[0].data(), columns[1].data(), columns[2].data(), columns[3].data() };
    }
} // namespace

//==============================================================================
namespace
{
    // FFTW's planner is not thread-safe. Planning happens in prepare, here and inside
    // juce::dsp::FFT, possibly for several plug-in instances on different threads; FFTW's own
    // lock covers every planner call in the process. Set once while the module loads.
    const bool fftwPlannerIsThreadSafe = []
    {
        fftwf_make_planner_thread_safe();
        return true;
    }();
} // namespace

QuillCrossover::AudioTransform::AudioTransform (int order) :
    size (1 << order),
    half (size / 2)
{
    jassert (fftwPlannerIsThreadSafe);
    jassert (order >= 4);

    // Planned on aligned scratch arrays: the plans may use FFTW's aligned vector code, and run on
    // any buffer with the same alignment later.
    AlignedFloats complex (static_cast<size_t> (2 * size)), complexOut (static_cast<size_t> (2 * size));
    auto* const bins = reinterpret_cast<fftwf_complex*> (complex.data());
    auto* const binsOut = reinterpret_cast<fftwf_complex*> (complexOut.data());
    halfForwardPlan = fftwf_plan_dft_1d (half, bins, binsOut, FFTW_FORWARD, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    halfInversePlan = fftwf_plan_dft_1d (half, bins, binsOut, FFTW_BACKWARD, FFTW_ESTIMATE);
    inverseComplexPlan = fftwf_plan_dft_1d (size, bins, binsOut, FFTW_BACKWARD, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    jassert (halfForwardPlan != nullptr && halfInversePlan != nullptr && inverseComplexPlan != nullptr);

    // The real transform from the complex one of the even and odd samples z = x[2 m] + i x[2 m + 1]:
    // X[k] = a Z[k] + b conj (Z[M - k]) with a = (1 - i w^k) / 2, b = (1 + i w^k) / 2 and
    // w = exp (-2 pi i / N). The inverse runs the step backwards: the complex spectrum of
    // y[2 m] + i y[2 m + 1] is 2 conj (a) Y[k] + 2 conj (b) conj (Y[M - k]), the factor 2 making the
    // half-size inverse scale by N, as a real inverse of N points does.
    const auto tableSize = static_cast<size_t> (2 * (half + 1));

    for (auto* table : { &forwardTables, &inverseTables })
        for (auto& column : *table)
            column.assign (tableSize, 0.0f);

    for (int k = 0; k <= half; ++k)
    {
        const auto angle = -juce::MathConstants<double>::twoPi * k / size;
        const auto wr = std::cos (angle), wi = std::sin (angle);
        // i w = -wi + i wr.
        const auto ar = 0.5 * (1.0 + wi), ai = -0.5 * wr;
        const auto br = 0.5 * (1.0 - wi), bi = 0.5 * wr;

        const auto put = [k] (StepTables& table, size_t column, double re, double im)
        {
            const auto i = static_cast<size_t> (2 * k);
            table[column][i] = table[column][i + 1] = static_cast<float> (re);
            table[column + 1][i] = static_cast<float> (-im);
            table[column + 1][i + 1] = static_cast<float> (im);
        };

        put (forwardTables, 0, ar, ai);
        put (forwardTables, 2, br, bi);
        put (inverseTables, 0, 2.0 * ar, -2.0 * ai);
        put (inverseTables, 2, 2.0 * br, -2.0 * bi);
    }

    halfSpectrum.assign (static_cast<size_t> (2 * (half + 1)), 0.0f);
}

QuillCrossover::AudioTransform::~AudioTransform()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (halfForwardPlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (halfInversePlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inverseComplexPlan));
}

void QuillCrossover::AudioTransform::forward (const float* input, float* spectrum) noexcept
{
    jassert (fftwf_alignment_of (const_cast<float*> (input)) == 0);

    // The real samples read as M complex ones; the plan keeps its input, so the cast is safe.
    fftwf_execute_dft (static_cast<fftwf_plan> (halfForwardPlan),
                       reinterpret_cast<fftwf_complex*> (const_cast<float*> (input)),
                       reinterpret_cast<fftwf_complex*> (halfSpectrum.data()));

    // Z[M] = Z[0] for the mirrored read of bin M.
    halfSpectrum[static_cast<size_t> (2 * half)] = halfSpectrum[0];
    halfSpectrum[static_cast<size_t> (2 * half + 1)] = halfSpectrum[1];
    combineHalfSpectra (halfSpectrum.data(), stepTables (forwardTables), spectrum, half, half + 1);
}

void QuillCrossover::AudioTransform::inverse (const float* spectrum, float* output) noexcept
{
    jassert (fftwf_alignment_of (output) == 0);

    combineHalfSpectra (spectrum, stepTables (inverseTables), halfSpectrum.data(), half, half);
    // M complex samples are the N real ones in order.
    fftwf_execute_dft (static_cast<fftwf_plan> (halfInversePlan),
                       reinterpret_cast<fftwf_complex*> (halfSpectrum.data()),
                       reinterpret_cast<fftwf_complex*> (output));
}

void QuillCrossover::AudioTransform::inverseComplex (const float* spectrum, float* output) const noexcept
{
    jassert (fftwf_alignment_of (const_cast<float*> (spectrum)) == 0 && fftwf_alignment_of (output) == 0);

    // Planned with FFTW_PRESERVE_INPUT, so the cast is safe.
    fftwf_execute_dft (static_cast<fftwf_plan> (inverseComplexPlan),
                       reinterpret_cast<fftwf_complex*> (const_cast<float*> (spectrum)),
                       reinterpret_cast<fftwf_complex*> (output));
}

//==============================================================================
double QuillCrossover::lr4Magnitude (double w, double fc, double fs)
{
    const auto halfW = w * 0.5;

    if (halfW >= juce::MathConstants<double>::halfPi)
        return 0.0;

    return lr4FromTangents (std::tan (halfW), prewarpedTangent (fc, fs));
}

float* QuillCrossover::filterSpectrum (int bank, int filter, int partition) noexcept
{
    const auto offset = ((bank * numSplits + filter) * numPartitions + partition) * spectrumSize;
    return filterSpectra.data() + offset;
}

void QuillCrossover::designLinearPhase (int bank, float f1, float f2, float f3)
{
    jassert (designFft != nullptr && partitionFft != nullptr);

    const auto L = firLatency();
    const auto B = blockSize();
    const auto N = fftSize;
    const auto M = designFft->getSize();
    const auto lastTap = 2 * L;
    const auto fs = sampleRate;

    const double tangents[numSplits] { prewarpedTangent (f1, fs), prewarpedTangent (f2, fs), prewarpedTangent (f3, fs) };

    for (int filter = 0; filter < numSplits; ++filter)
    {
        std::fill (designSpectrum.begin(), designSpectrum.end(), 0.0f);

        // A real, even spectrum: the zero-phase response, sampled at M points.
        for (int j = 0; j <= M / 2; ++j)
        {
            const auto w = j * juce::MathConstants<double>::twoPi / M;
            const auto halfW = w * 0.5;
            double magnitude = 0.0;

            if (halfW < juce::MathConstants<double>::halfPi)
            {
                const auto binTangent = std::tan (halfW);
                const auto m2 = lr4FromTangents (binTangent, tangents[1]);

                if (filter == 0)
                    magnitude = lr4FromTangents (binTangent, tangents[0]) * m2;
                else if (filter == 1)
                    magnitude = m2;
                else
                    magnitude = m2 + (1.0 - m2) * lr4FromTangents (binTangent, tangents[2]);
            }

            designSpectrum[static_cast<size_t> (2 * j)] = static_cast<float> (magnitude);
        }

        designFft->performRealOnlyInverseTransform (designSpectrum.data());

        // Centred on tap L and cut to 2 L + 1 taps, no window.
        for (int t = 0; t <= lastTap; ++t)
            designTaps[static_cast<size_t> (t)] = designSpectrum[static_cast<size_t> ((t - L + M) % M)];

        for (int p = 0; p < numPartitions; ++p)
        {
            std::fill (designSpectrum.begin(), designSpectrum.begin() + 2 * N, 0.0f);

            const auto first = p * B;
            const auto count = std::min (B, lastTap + 1 - first);

            for (int t = 0; t < count; ++t)
                designSpectrum[static_cast<size_t> (t)] = designTaps[static_cast<size_t> (first + t)];

            partitionFft->performRealOnlyForwardTransform (designSpectrum.data(), true);
            std::copy (designSpectrum.begin(), designSpectrum.begin() + spectrumSize, filterSpectrum (bank, filter, p));
        }
    }
}

//==============================================================================
void QuillCrossover::processLinearPhase (const float* const* input, juce::AudioBuffer<float>* bands, int numSamples)
{
    const auto B = blockSize();
    int offset = 0;

    // Every output sample comes from the block before the one being gathered, so calls of any
    // length give the output of whole-block calls.
    while (offset < numSamples)
    {
        const auto m = std::min (numSamples - offset, B - blockFill);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<size_t> (c);
            std::copy (input[c] + offset, input[c] + offset + m, inputBlocks[ch].data() + B + blockFill);

            for (int band = 0; band < numBands; ++band)
            {
                const auto* source = bandBlocks[ch][static_cast<size_t> (band)].data() + blockFill;
                std::copy (source, source + m, bands[band].getWritePointer (c, offset));
            }
        }

        blockFill += m;
        offset += m;

        if (blockFill == B)
        {
            processLinearPhaseBlock();
            blockFill = 0;
        }
    }
}

void QuillCrossover::convolvePartitions (int bank, ChannelAccumulators& destination)
{
    SpectrumSet set;
    jassert (numPartitions <= static_cast<int> (std::size (set.filters[0])));
    static_assert (numChannels == numConvolvedChannels);
    set.numPartitions = numPartitions;
    set.numBins = fftSize / 2 + 1;

    // Partition p meets the input spectrum of p blocks ago.
    for (int p = 0; p < numPartitions; ++p)
    {
        const auto slot = (spectrumPos - p + numPartitions) % numPartitions;

        for (int c = 0; c < numChannels; ++c)
            set.inputs[c][p] = inputSpectra.data() + (c * numPartitions + slot) * spectrumSize;

        for (int f = 0; f < numSplits; ++f)
            set.filters[f][p] = filterSpectrum (bank, f, p);
    }

    for (size_t c = 0; c < numChannels; ++c)
        for (size_t f = 0; f < numSplits; ++f)
            set.accumulators[c][f] = destination[c][f].data();

    multiplyAccumulate (set);

    // Overlap-save keeps samples B .. 2 B - 1 of each inverse transform, scaled by 1 / N, at the
    // same place in the accumulator (whose spectrum is used up by then). The first two filters'
    // outputs share one complex transform: with Y0 = a + i b and Y1 = c + i d, the spectrum of
    // y0 + i y1 is (a - d) + i (b + c) at bin k and (a + d) + i (c - b) at bin N - k. Bins 0 and N / 2
    // of a real signal are real, as the real inverse transform takes them.
    const auto B = blockSize();
    const auto N = fftSize;
    const auto scale = 1.0f / static_cast<float> (N);

    for (auto& channel : set.accumulators)
    {
        auto* const y0 = channel[0];
        auto* const y1 = channel[1];
        auto* const pair = pairSpectrum.data();

        pair[0] = y0[0];
        pair[1] = y1[0];
        pair[N] = y0[N];
        pair[N + 1] = y1[N];

        for (int k = 1; k < N / 2; ++k)
        {
            const auto a = y0[2 * k], b = y0[2 * k + 1], c = y1[2 * k], d = y1[2 * k + 1];
            pair[2 * k] = a - d;
            pair[2 * k + 1] = b + c;
            pair[2 * (N - k)] = a + d;
            pair[2 * (N - k) + 1] = c - b;
        }

        fft->inverseComplex (pair, fftScratch.data());

        for (int k = B; k < 2 * B; ++k)
        {
            y0[k] = fftScratch[static_cast<size_t> (2 * k)] * scale;
            y1[k] = fftScratch[static_cast<size_t> (2 * k + 1)] * scale;
        }

        auto* const y2 = channel[2];
        fft->inverse (y2, fftScratch.data());

        for (int k = B; k < 2 * B; ++k)
            y2[k] = fftScratch[static_cast<size_t> (k)] * scale;
    }
}

void QuillCrossover::processLinearPhaseBlock()
{
    const auto L = firLatency();
    const auto B = blockSize();
    const auto N = fftSize;

    // A waiting design is claimed for this block; from now until the end of the block no designer
    // touches it.
    auto expected = static_cast<int> (sparePending);
    const auto pending = spareBank.compare_exchange_strong (expected, spareTakingOver);
    // A restored state's design at once only while nothing has come out of the filters since the
    // signal memory was cleared; once a block has run, its output may have been heard. Decided
    // here, on the audio thread, so that a restore racing the first blocks is judged by them.
    const auto atOnce = pending && takeOverAtOnce.load() && ! blockRunSinceReset;
    const auto bank = activeBank.load();

    for (int c = 0; c < numChannels; ++c)
    {
        fft->forward (inputBlocks[static_cast<size_t> (c)].data(),
                      inputSpectra.data() + (c * numPartitions + spectrumPos) * spectrumSize);
    }

    // A design taken over at once: the output of an FIR depends only on its input and its taps, so
    // from this block on the crossover sounds exactly as if it had always had the new filters.
    convolvePartitions (atOnce ? 1 - bank : bank, accumulators);

    // Takeover: one block that moves linearly from the old filters to the new ones and ends fully
    // on the new ones. Each band stays a difference of filter outputs, so the band sum is the
    // delayed input throughout.
    if (pending && ! atOnce)
    {
        convolvePartitions (1 - bank, pendingAccumulators);

        for (size_t c = 0; c < numChannels; ++c)
            for (size_t f = 0; f < numSplits; ++f)
            {
                auto* current = accumulators[c][f].data() + B;
                const auto* next = pendingAccumulators[c][f].data() + B;

                for (int k = 0; k < B; ++k)
                {
                    const auto weight = static_cast<float> (k + 1) / static_cast<float> (B);
                    current[k] += weight * (next[k] - current[k]);
                }
            }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        const auto ch = static_cast<size_t> (c);
        auto& block = inputBlocks[ch];
        const auto* y0 = accumulators[ch][0].data() + B;
        const auto* y1 = accumulators[ch][1].data() + B;
        const auto* y2 = accumulators[ch][2].data() + B;
        auto* const dry = fftScratch.data();
        auto& out = bandBlocks[ch];
        auto* const out0 = out[0].data();
        auto* const out1 = out[1].data();
        auto* const out2 = out[2].data();
        auto* const out3 = out[3].data();

        // Both channels start from the same ring position.
        pushAndReadDelayed (dryRings[ch].data(), dryMask, dryPos, block.data() + B, dry, B, L);

        for (int k = 0; k < B; ++k)
        {
            out0[k] = y0[k];
            out1[k] = y1[k] - y0[k];
            out2[k] = y2[k] - y1[k];
            out3[k] = dry[k] - y2[k];
        }

        // The gathered block becomes the history half of the next FFT frame.
        std::copy (block.begin() + B, block.begin() + N, block.begin());
    }

    dryPos = (dryPos + B) & dryMask;

    spectrumPos = (spectrumPos + 1) % numPartitions;

    blockRunSinceReset = true;

    if (pending)
    {
        activeBank.store (1 - bank);
        spareBank.store (spareFree);
    }
}

} // namespace qm
