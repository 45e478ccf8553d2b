#include "BandStereoProcessor.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** Coefficients of the published pair of 4th-order all-pass chains whose outputs differ in phase
    by 90 degrees over most of the audio band once the reference chain's output is delayed by one
    sample. Each section is (c - z^-2) / (1 - c z^-2) with c the square of these values. */
constexpr double referenceChainRoots[] { 0.6923878, 0.9360654322959, 0.9882295226860, 0.9987488452737 };
constexpr double quadratureChainRoots[] { 0.4021921162426, 0.8561710882420, 0.9722909545651, 0.9952884791278 };

/** Q of a 2nd-order Butterworth high-pass. */
constexpr double butterworthQ = 0.70710678118654752440;
/** Qs of the two sections of a 4th-order Butterworth high-pass. */
constexpr double butterworth4Q1 = 0.5411961;
constexpr double butterworth4Q2 = 1.30656296;

/** Below this a mono-below frequency means "as low as allowed" (spread) or "off" (source). */
constexpr float lowestMonoBelowHz = 20.0f;
/** Corners stay below the Nyquist frequency so that the bilinear design stays stable. */
constexpr double highestCornerRatio = 0.49;

/** A full 0 to 1 change of a spread or of the path crossfade takes this long. */
constexpr double rampSeconds = 0.03;
/** The FIR Hilbert transformer's half-length in seconds (its latency), and its smallest length. */
constexpr double firHalfLengthSeconds = 0.005;
constexpr int minimumFirHalfLength = 8;
/** Hilbert outputs computed together: enough independent sums to hide the add latency with
    two-lane and four-lane vectors alike, few enough to stay in registers. */
constexpr int hilbertGroupSize = 32;

/** Moves value toward target by at most step, landing exactly on it. */
inline double rampToward (double value, double target, double step) noexcept
{
    if (value < target)
        return std::min (value + step, target);

    if (value > target)
        return std::max (value - step, target);

    return value;
}

/** Four sections (c - z^-2) / (1 - c z^-2) in series; state holds x[n-1], x[n-2], y[n-1],
    y[n-2] per section. */
inline double runAllPassChain (const std::array<double, 4>& c, double* state, double x) noexcept
{
    for (size_t k = 0; k < 4; ++k)
    {
        double* s = state + 4 * k;
        const double y = c[k] * (x + s[3]) - s[1];
        s[1] = s[0];
        s[0] = x;
        s[3] = s[2];
        s[2] = y;
        x = y;
    }

    return x;
}

/** Outputs of the FIR Hilbert transformer, computed in groups whose sums stay in registers
    while the taps run: each tap then costs two vector loads per group instead of a load and a
    store of every output as well. Each output's sum runs over the taps in order, whatever the
    grouping. The last group may run past numSamples (the window holds a whole FIR block); those
    results are dropped. */
inline __attribute__ ((always_inline)) void hilbertKernel (const double* window,
                                                           const double* coefficients,
                                                           size_t numTaps,
                                                           int halfLength,
                                                           double* output,
                                                           int numSamples) noexcept
{
    constexpr int group = hilbertGroupSize;

    for (int start = 0; start < numSamples; start += group)
    {
        double sum[group] {};

        for (size_t k = 0; k < numTaps; ++k)
        {
            const int offset = 2 * (int) k + 1;
            const double c = coefficients[k];
            const double* newer = window + halfLength + offset + start;
            const double* older = window + halfLength - offset + start;

            for (int i = 0; i < group; ++i)
                sum[i] += c * (newer[i] - older[i]);
        }

        std::copy_n (sum, std::min (group, numSamples - start), output + start);
    }
}

void runHilbertKernelBaseline (const double* window, const double* coefficients, size_t numTaps, int halfLength, double* output, int numSamples) noexcept
{
    hilbertKernel (window, coefficients, numTaps, halfLength, output, numSamples);
}

// The same sums for 256-bit vectors, chosen at run time; the results are identical.
QUILLMONT_WIDE_VECTORS void runHilbertKernelWide (const double* window, const double* coefficients, size_t numTaps, int halfLength, double* output, int numSamples) noexcept
{
    hilbertKernel (window, coefficients, numTaps, halfLength, output, numSamples);
}

void runHilbertKernel (const double* window, const double* coefficients, size_t numTaps, int halfLength, double* output, int numSamples) noexcept
{
    if (qm::cpuHasWideVectors())
        runHilbertKernelWide (window, coefficients, numTaps, halfLength, output, numSamples);
    else
        runHilbertKernelBaseline (window, coefficients, numTaps, halfLength, output, numSamples);
}

bool isBandIndex (int band) noexcept
{
    return band >= 0 && band < BandStereoProcessor::numBands;
}
} // namespace

//==============================================================================
void BandStereoProcessor::DelayLine::prepare (int numSamples)
{
    const int size = juce::nextPowerOfTwo (std::max (numSamples, 1));
    buffer.assign ((size_t) size, 0.0);
    mask = size - 1;
    pos = 0;
}

void BandStereoProcessor::DelayLine::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0);
    pos = 0;
}

void BandStereoProcessor::DelayLine::copyHistory (double* destination, int numSamples) const noexcept
{
    jassert (numSamples >= 0 && numSamples <= size());

    const int oldest = (pos - numSamples + 1) & mask;
    const int firstPart = std::min (numSamples, size() - oldest);
    std::memcpy (destination, buffer.data() + oldest, (size_t) firstPart * sizeof (double));
    std::memcpy (destination + firstPart, buffer.data(), (size_t) (numSamples - firstPart) * sizeof (double));
}

//==============================================================================
BandStereoProcessor::BandStereoProcessor()
{
    for (size_t k = 0; k < (size_t) allPassOrder; ++k)
    {
        allPassA[k] = referenceChainRoots[k] * referenceChainRoots[k];
        allPassB[k] = quadratureChainRoots[k] * quadratureChainRoots[k];
    }

    updateFilters();
    designHilbertFir();
}

void BandStereoProcessor::setWidth (float w, int band) noexcept
{
    jassert (isBandIndex (band));

    if (isBandIndex (band) && ! std::isnan (w))
        width[(size_t) band] = juce::jlimit (0.0f, 1.0f, w);
}

void BandStereoProcessor::setSpread (float s, int band) noexcept
{
    jassert (isBandIndex (band));

    if (isBandIndex (band) && ! std::isnan (s))
        spreadTarget[(size_t) band] = juce::jlimit (0.0f, 1.0f, s);
}

void BandStereoProcessor::setSpreadMonoBelow (float hz) noexcept
{
    if (std::isnan (hz))
        return;

    const float corner = hz < lowestMonoBelowHz ? lowestMonoBelowHz
                                                : std::min (hz, (float) (highestCornerRatio * sampleRate));

    if (juce::approximatelyEqual (corner, spreadMonoBelowHz))
        return;

    spreadMonoBelowHz = corner;
    updateFilters();
}

void BandStereoProcessor::setSourceMonoBelow (float hz) noexcept
{
    if (std::isnan (hz))
        return;

    const float corner = hz < lowestMonoBelowHz ? 0.0f
                                                : std::min (hz, (float) (highestCornerRatio * sampleRate));

    if (juce::approximatelyEqual (corner, sourceMonoBelowHz))
        return;

    sourceMonoBelowHz = corner;
    updateFilters();
}

void BandStereoProcessor::setHighQuality (bool on) noexcept
{
    if (on == highQuality)
        return;

    highQuality = on;
    reset();
}

void BandStereoProcessor::setSampleRate (double fs)
{
    if (! (fs > 0.0) || ! std::isfinite (fs) || juce::approximatelyEqual (fs, sampleRate))
        return;

    sampleRate = fs;
    updateFilters();
    designHilbertFir();
    reset();
}

void BandStereoProcessor::reset() noexcept
{
    clearPhaseAlignedStates();

    for (auto& state : sourceMonoState)
        state.fill (0.0);

    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        leftDelay[band].reset();
        rightDelay[band].reset();
        midDelay[band].reset();
    }

    spread.fill (0.0);
    activity = 0.0;
}

void BandStereoProcessor::clearPhaseAlignedStates() noexcept
{
    for (auto& state : quadratureState)
        state.fill (0.0);

    for (auto& channels : referenceState)
        for (auto& state : channels)
            state.fill (0.0);

    for (auto& state : allPassState)
        state.fill (0.0);

    for (auto& state : spreadHighPassState)
        state.fill (0.0);
}

//==============================================================================
void BandStereoProcessor::updateFilters() noexcept
{
    // A corner stored at an earlier, higher rate may lie above the current Nyquist limit; the
    // design clamps it so that the filters stay stable while the stored setting is kept.
    const auto designHighPass = [fs = sampleRate] (double hz, double q)
    {
        const double f = std::min (hz, highestCornerRatio * fs);
        const double k = std::tan (juce::MathConstants<double>::pi * f / fs);
        const double norm = 1.0 / (k * k + k / q + 1.0);

        Section section;
        section.b0 = norm;
        section.b1 = -2.0 * norm;
        section.b2 = norm;
        section.a1 = 2.0 * (k * k - 1.0) * norm;
        section.a2 = (k * k - k / q + 1.0) * norm;
        return section;
    };

    spreadHighPass = designHighPass (spreadMonoBelowHz, butterworthQ);

    // The all-pass with the high-pass's poles has the phase of the squared high-pass (a
    // Linkwitz-Riley high-pass), so the main path matches the spread's phase shift.
    spreadAllPass.b0 = spreadHighPass.a2;
    spreadAllPass.b1 = spreadHighPass.a1;
    spreadAllPass.b2 = 1.0;
    spreadAllPass.a1 = spreadHighPass.a1;
    spreadAllPass.a2 = spreadHighPass.a2;

    if (sourceMonoBelowHz >= lowestMonoBelowHz)
    {
        sourceMonoSections[0] = designHighPass (sourceMonoBelowHz, butterworth4Q1);
        sourceMonoSections[1] = designHighPass (sourceMonoBelowHz, butterworth4Q2);
    }
}

int BandStereoProcessor::highQualityLatency (double fs) noexcept
{
    return std::max (minimumFirHalfLength, (int) std::lround (fs * firHalfLengthSeconds));
}

void BandStereoProcessor::designHilbertFir()
{
    firHalfLength = highQualityLatency (sampleRate);

    const int halfLength = firHalfLength;
    const int numTaps = (halfLength + 1) / 2;
    firCoefficients.resize ((size_t) numTaps);

    // Ideal Hilbert taps 2 / (i pi) at the odd offsets i, under the right half of a Blackman
    // window that spans 2 D + 1 taps.
    for (int k = 0; k < numTaps; ++k)
    {
        const int i = 2 * k + 1;
        const double phase = (double) (halfLength + i) / (2.0 * halfLength);
        const double window = 0.42 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * phase)
                              + 0.08 * std::cos (2.0 * juce::MathConstants<double>::twoPi * phase);
        firCoefficients[(size_t) k] = window * 2.0 / (i * juce::MathConstants<double>::pi);
    }

    // The left and right lines are read D steps back, the mid line up to 2 D steps back.
    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        leftDelay[band].prepare (halfLength + 2);
        rightDelay[band].prepare (halfLength + 2);
        midDelay[band].prepare (2 * halfLength + 2);
    }

    firWindow.assign ((size_t) (2 * halfLength + firBlockSize), 0.0);
}

//==============================================================================
void BandStereoProcessor::computeHilbert (const double* window, double* output, int numSamples) const noexcept
{
    static_assert (firBlockSize % hilbertGroupSize == 0);
    runHilbertKernel (window, firCoefficients.data(), firCoefficients.size(), firHalfLength, output, numSamples);
}

void BandStereoProcessor::process (juce::AudioBuffer<float>* bands, int numSamples) noexcept
{
    jassert (bands != nullptr);

    if (bands == nullptr || numSamples <= 0)
        return;

    // Every processed band must see the same samples so that the shared crossfade stays in step.
    int n = numSamples;
    std::array<bool, numBands> usable {};

    for (size_t band = 0; band < (size_t) numBands; ++band)
    {
        usable[band] = bands[band].getNumChannels() >= 2;
        jassert (usable[band] && bands[band].getNumSamples() >= numSamples);

        if (usable[band])
            n = std::min (n, bands[band].getNumSamples());
    }

    if (n <= 0)
        return;

    bool anySpread = false;

    for (size_t band = 0; band < (size_t) numBands; ++band)
        anySpread = anySpread || spreadTarget[band] != 0.0f || spread[band] != 0.0;

    const double spreadActive = anySpread ? 1.0 : 0.0;
    const bool idle = activity == 0.0 && ! anySpread;

    if (idle)
        clearPhaseAlignedStates();

    const bool sourceMonoOn = sourceMonoBelowHz >= lowestMonoBelowHz;

    // Every band starts the block from the same crossfade position and, since none is skipped
    // while the path is active, all of them end it at the same position.
    const double startActivity = activity;
    double endActivity = startActivity;

    for (int band = 0; band < numBands; ++band)
    {
        if (! usable[(size_t) band])
            continue;

        const bool hasSpread = spreadTarget[(size_t) band] != 0.0f || spread[(size_t) band] != 0.0;

        if (! hasSpread && width[(size_t) band] == 1.0f && ! sourceMonoOn && idle && ! highQuality)
            continue;

        auto* left = bands[band].getWritePointer (0);
        auto* right = bands[band].getWritePointer (1);

        endActivity = highQuality ? processBand<true> (band, left, right, n, idle, spreadActive, startActivity)
                                  : processBand<false> (band, left, right, n, idle, spreadActive, startActivity);
    }

    activity = idle ? 0.0 : endActivity;
}

template <bool isHighQuality>
double BandStereoProcessor::processBand (int bandIndex,
                                         float* left,
                                         float* right,
                                         int numSamples,
                                         bool idle,
                                         double spreadActive,
                                         double startActivity) noexcept
{
    const auto band = (size_t) bandIndex;
    const bool hasSpread = spreadTarget[band] != 0.0f || spread[band] != 0.0;
    const bool sourceMonoOn = sourceMonoBelowHz >= lowestMonoBelowHz;
    const double bandWidth = width[band];
    const double target = spreadTarget[band];
    const double step = 1.0 / (rampSeconds * sampleRate);
    const int halfLength = firHalfLength;

    // Local copies keep the states in registers: the compiler cannot prove that the float
    // samples do not overlap the member arrays' storage otherwise.
    auto reference = referenceState[band];
    auto quadrature = quadratureState[band];
    auto highPass = spreadHighPassState[band];
    auto allPass = allPassState[band];
    auto sideHighPass = sourceMonoState[band];
    const auto sideSection0 = sourceMonoSections[0];
    const auto sideSection1 = sourceMonoSections[1];
    const auto highPassSection = spreadHighPass;
    const auto allPassSection = spreadAllPass;
    const auto chainA = allPassA;
    const auto chainB = allPassB;

    const auto runSection = [] (const Section& c, double* s, double x) noexcept
    {
        const double y = c.b0 * x + s[0];
        s[0] = c.b1 * x - c.a1 * y + s[1];
        s[1] = c.b2 * x - c.a2 * y;
        return y;
    };

    double fade = startActivity;
    double amount = spread[band];
    double hilbert[firBlockSize];

    for (int start = 0; start < numSamples; start += firBlockSize)
    {
        const int blockLength = std::min (firBlockSize, numSamples - start);
        float* const blockLeft = left + start;
        float* const blockRight = right + start;

        if constexpr (isHighQuality)
        {
            // The Hilbert output of the whole block is computed up front from a linear copy of
            // the mid history, so that the FIR runs over contiguous samples.
            double* const window = firWindow.data();

            if (hasSpread)
                midDelay[band].copyHistory (window, 2 * halfLength);

            for (int i = 0; i < blockLength; ++i)
            {
                const double mid = ((double) blockLeft[i] + (double) blockRight[i]) * 0.5;
                midDelay[band].push (mid);
                window[2 * halfLength + i] = mid;
            }

            if (hasSpread)
                computeHilbert (window, hilbert, blockLength);
        }

        for (int i = 0; i < blockLength; ++i)
        {
            double l = blockLeft[i];
            double r = blockRight[i];
            double s = 0.0;

            if constexpr (isHighQuality)
            {
                leftDelay[band].push (l);
                rightDelay[band].push (r);
                l = leftDelay[band].get (halfLength);
                r = rightDelay[band].get (halfLength);

                if (hasSpread)
                    s = hilbert[i];
            }

            double side = (l - r) * 0.5 * bandWidth;

            if (sourceMonoOn)
                side = runSection (sideSection1, sideHighPass.data() + 2, runSection (sideSection0, sideHighPass.data(), side));

            const double mid = (l + r) * 0.5;
            double outL = mid + side;
            double outR = mid - side;

            if (! idle)
            {
                double alignedL = outL;
                double alignedR = outR;

                if constexpr (! isHighQuality)
                {
                    // Chain A's output goes through a one-sample delay, kept in its last state.
                    const double chainLeft = runAllPassChain (chainA, reference[0].data(), outL);
                    alignedL = reference[0][chainStates];
                    reference[0][chainStates] = chainLeft;

                    const double chainRight = runAllPassChain (chainA, reference[1].data(), outR);
                    alignedR = reference[1][chainStates];
                    reference[1][chainStates] = chainRight;

                    if (hasSpread)
                        s = runAllPassChain (chainB, quadrature.data(), mid);
                }

                alignedL = runSection (allPassSection, allPass.data(), alignedL);
                alignedR = runSection (allPassSection, allPass.data() + 2, alignedR);

                outL += (alignedL - outL) * fade;
                outR += (alignedR - outR) * fade;

                if (hasSpread)
                {
                    amount = rampToward (amount, target, step);
                    const double firstStage = runSection (highPassSection, highPass.data(), s * amount);
                    const double added = runSection (highPassSection, highPass.data() + 2, firstStage) * fade;
                    outL += added;
                    outR -= added;
                }

                fade = rampToward (fade, spreadActive, step);
            }

            blockLeft[i] = (float) outL;
            blockRight[i] = (float) outR;
        }
    }

    referenceState[band] = reference;
    quadratureState[band] = quadrature;
    spreadHighPassState[band] = highPass;
    allPassState[band] = allPass;
    sourceMonoState[band] = sideHighPass;
    spread[band] = amount;

    return fade;
}
