// The linear-phase mode of QuillCrossover: filter design (design thread, or prepare) and the
// partitioned convolution (audio thread).

#include "QuillCrossover.h"

#include <cmath>

namespace qm
{
namespace
{
    // LR4 low-pass magnitude 1 / (1 + r^4) for r = tan (w / 2) / tan (pi fc / fs); the
    // design loop computes tan (w / 2) once per bin for all three cutoffs.
    double lr4FromTangents (double binTangent, double cutoffTangent)
    {
        // At the cutoff r = 1, which gives 0.5 (-6 dB), the LR4 crossover point.
        const auto r = binTangent / cutoffTangent;
        const auto r2 = r * r;
        return 1.0 / (1.0 + r2 * r2);
    }

    double cutoffTangent (double fc, double fs)
    {
        // The same clamp as the minimum-phase designers: keeps the tangent finite and positive.
        constexpr double lowestHz = 1.0;
        constexpr double highestRatio = 0.4995;
        // !(fc >= 1) also catches NaN. The upper bound keeps pi * fc / fs below pi / 2; at 48 kHz
        // a 30 kHz request becomes 23976 Hz.
        const auto clamped = ! (fc >= lowestHz) ? lowestHz : std::min (fc, highestRatio * fs);
        return std::tan (juce::MathConstants<double>::pi * clamped / fs);
    }
} // namespace

double QuillCrossover::lr4Magnitude (double w, double fc, double fs)
{
    const auto halfW = w * 0.5;

    // At or past Nyquist the tangent would blow up or turn negative. Returning 0 matches the
    // low-pass stopband.
    if (halfW >= juce::MathConstants<double>::halfPi)
        return 0.0;

    return lr4FromTangents (std::tan (halfW), cutoffTangent (fc, fs));
}

float* QuillCrossover::filterSpectrum (int bank, int filter, int partition) noexcept
{
    // Laid out bank by bank, then filter, then partition, each spectrumSize floats long. For
    // example, bank 1, filter 0, partition 2 starts at ((numSplits + 0) * numPartitions + 2) *
    // spectrumSize.
    const auto offset = ((bank * numSplits + filter) * numPartitions + partition) * spectrumSize;
    return filterSpectra.data() + offset;
}

void QuillCrossover::designLinearPhase (int bank, float f1, float f2, float f3)
{
    jassert (designFft != nullptr && partitionFft != nullptr);

    const auto L = static_cast<int> (firLatency);
    const auto B = static_cast<int> (blockSize);
    const auto N = fftSize;
    const auto M = designFft->getSize();
    const auto lastTap = 2 * L;
    const auto fs = sampleRate;

    // Only the three cutoff tangents are fixed per design; the loop below computes one tangent per
    // bin.
    const double tangents[numSplits] { cutoffTangent (f1, fs), cutoffTangent (f2, fs), cutoffTangent (f3, fs) };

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
                // Filter 0 is LP1 * LP2, filter 1 is LP2, and filter 2 is LP2 + (1 - LP2) * LP3.
                // Each filter is the sum of the bands below it, so a band is the difference of
                // neighbouring filters.
                const auto m2 = lr4FromTangents (binTangent, tangents[1]);

                if (filter == 0)
                    magnitude = lr4FromTangents (binTangent, tangents[0]) * m2;
                else if (filter == 1)
                    magnitude = m2;
                else
                    magnitude = m2 + (1.0 - m2) * lr4FromTangents (binTangent, tangents[2]);
            }

            // Only the real entries (even indices) are written and the imaginary ones stay zero.
            // The inverse transform therefore yields a real, symmetric, zero-phase impulse
            // response.
            designSpectrum[static_cast<size_t> (2 * j)] = static_cast<float> (magnitude);
        }

        designFft->performRealOnlyInverseTransform (designSpectrum.data());

        // Centred on tap L and cut to 2 L + 1 taps, no window.
        for (int t = 0; t <= lastTap; ++t)
            designTaps[static_cast<size_t> (t)] = designSpectrum[static_cast<size_t> ((t - L + M) % M)];

        for (int p = 0; p < numPartitions; ++p)
        {
            // Each partition is B taps zero-padded into an N-point frame before its forward
            // transform.
            std::fill (designSpectrum.begin(), designSpectrum.begin() + 2 * N, 0.0f);

            const auto first = p * B;
            // The last partition can hold fewer than B taps. With B = 256 and 513 taps, partition
            // 2 holds one.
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
    const auto B = static_cast<int> (blockSize);
    // This path handles exactly two channels, so input must hold two channel pointers.
    numChannels = 2;
    int offset = 0;

    // Every output sample comes from the block before the one being gathered, so calls of any
    // length give the output of whole-block calls.
    while (offset < numSamples)
    {
        // Takes only what fits in the current block. With B = 256, blockFill = 200 and 100
        // samples, it copies 56, processes the block, then copies 44.
        const auto m = std::min (numSamples - offset, B - blockFill);

        for (int c = 0; c < numChannels; ++c)
        {
            const auto ch = static_cast<size_t> (c);
            // New samples go into the second half of the frame, after the B history samples.
            std::copy (input[c] + offset, input[c] + offset + m, inputBlocks[ch].data() + B + blockFill);

            for (int band = 0; band < numBands; ++band)
            {
                // Output is read from the block computed when the previous block filled, at the
                // same fill position.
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

void QuillCrossover::convolvePartitions (int channel,
                                         int bank,
                                         std::array<std::vector<float>, numSplits>& destination)
{
    const auto numBins = fftSize / 2 + 1;
    float* acc[numSplits];

    for (int f = 0; f < numSplits; ++f)
        acc[f] = destination[static_cast<size_t> (f)].data();

    for (int p = 0; p < numPartitions; ++p)
    {
        // Pairs partition p of each filter with the input spectrum from p blocks ago. With 4
        // partitions, spectrumPos 1 and p = 2, this reads slot 3.
        const auto slot = (spectrumPos - p + numPartitions) % numPartitions;
        const auto* X = inputSpectra.data() + (channel * numPartitions + slot) * spectrumSize;

        for (int f = 0; f < numSplits; ++f)
        {
            const auto* H = filterSpectrum (bank, f, p);
            auto* a = acc[f];

            // The first partition writes, the others add: the accumulator needs no clearing.
            if (p == 0)
            {
                // Complex product (xr + i xi)(hr + i hi) on the interleaved real/imaginary bins.
                for (int k = 0; k < numBins; ++k)
                {
                    const auto xr = X[2 * k], xi = X[2 * k + 1];
                    const auto hr = H[2 * k], hi = H[2 * k + 1];
                    a[2 * k] = xr * hr - xi * hi;
                    a[2 * k + 1] = xi * hr + xr * hi;
                }
            }
            else
            {
                for (int k = 0; k < numBins; ++k)
                {
                    const auto xr = X[2 * k], xi = X[2 * k + 1];
                    const auto hr = H[2 * k], hi = H[2 * k + 1];
                    a[2 * k] += xr * hr - xi * hi;
                    a[2 * k + 1] += xi * hr + xr * hi;
                }
            }
        }
    }

    // Back to the time domain. The samples from index B onward are the ones read below as filter
    // outputs.
    for (auto* a : acc)
        fft->performRealOnlyInverseTransform (a);
}

void QuillCrossover::processLinearPhaseBlock()
{
    const auto L = static_cast<int> (firLatency);
    const auto B = static_cast<int> (blockSize);
    const auto N = fftSize;

    // Loaded once, so both channels use the same bank and the same takeover decision for this
    // block.
    const auto pending = bankPending.load();
    const auto bank = activeBank.load();
    // Each channel's dry ring walks from the same start, so both end at the same dryPos.
    auto startPos = dryPos;

    for (int c = 0; c < numChannels; ++c)
    {
        const auto ch = static_cast<size_t> (c);
        auto& block = inputBlocks[ch];

        std::fill (fftScratch.begin(), fftScratch.end(), 0.0f);
        std::copy (block.begin(), block.begin() + N, fftScratch.begin());
        fft->performRealOnlyForwardTransform (fftScratch.data(), true);
        std::copy (fftScratch.begin(),
                   fftScratch.begin() + spectrumSize,
                   inputSpectra.begin() + (c * numPartitions + spectrumPos) * spectrumSize);

        convolvePartitions (c, bank, accumulators);

        // Takeover: one block that moves linearly from the old filters to the new ones and ends
        // fully on the new ones. Each band stays a difference of filter outputs, so the band sum
        // is the delayed input throughout.
        if (pending)
        {
            convolvePartitions (c, 1 - bank, pendingAccumulators);

            for (size_t f = 0; f < numSplits; ++f)
            {
                auto* current = accumulators[f].data() + B;
                const auto* next = pendingAccumulators[f].data() + B;

                for (int k = 0; k < B; ++k)
                {
                    // The weight climbs to exactly 1 on the block's last sample. With B = 4 the
                    // weights are 0.25, 0.5, 0.75 and 1.
                    const auto weight = static_cast<float> (k + 1) / static_cast<float> (B);
                    current[k] += weight * (next[k] - current[k]);
                }
            }
        }

        const auto* y0 = accumulators[0].data() + B;
        const auto* y1 = accumulators[1].data() + B;
        const auto* y2 = accumulators[2].data() + B;
        auto* ring = dryRings[ch].data();
        const auto* newest = block.data() + B;
        auto& out = bandBlocks[ch];
        auto pos = startPos;

        for (int k = 0; k < B; ++k)
        {
            // dryMask wraps the ring index. Reading L samples back delays the dry input to match
            // the FIR filters centred on tap L.
            pos = (pos + 1) & dryMask;
            ring[pos] = newest[k];
            const auto dry = ring[(pos - L) & dryMask];

            out[0][static_cast<size_t> (k)] = y0[k];
            // The four bands telescope, so their sum is the delayed dry input.
            out[1][static_cast<size_t> (k)] = y1[k] - y0[k];
            out[2][static_cast<size_t> (k)] = y2[k] - y1[k];
            out[3][static_cast<size_t> (k)] = dry - y2[k];
        }

        dryPos = pos;

        // The gathered block becomes the history half of the next FFT frame.
        std::copy (block.begin() + B, block.begin() + N, block.begin());
    }

    // Advanced after both channels, so both channels wrote their spectrum into the same slot.
    spectrumPos = (spectrumPos + 1) % numPartitions;

    // After the takeover block the new bank becomes active, and the next block uses it alone.
    if (pending)
    {
        activeBank.store (1 - bank);
        bankPending.store (false);
    }
}

} // namespace qm
