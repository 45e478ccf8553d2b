#include "BandStereoProcessor.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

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
/** The high-quality delay frames hold this many of the longest blocks beyond the delay itself. */
constexpr int delaySlackBlocks = 8;
/** The FIR Hilbert transformer's half-length in seconds (its latency), and its smallest length. */
constexpr double firHalfLengthSeconds = 0.005;
constexpr int minimumFirHalfLength = 8;

/** Moves value toward target by at most step, landing exactly on it. */
inline double rampToward (double value, double target, double step) noexcept
{
    if (value < target)
        return std::min (value + step, target);

    if (value > target)
        return std::max (value - step, target);

    return value;
}

bool isBandIndex (int band) noexcept
{
    return band >= 0 && band < BandStereoProcessor::numBands;
}

//==============================================================================
// The four bands run as the four lanes of one vector: every band has the same filter structure, so
// every operation of the scalar recurrence becomes one operation on four doubles. Each lane computes
// exactly the scalar recurrence in the same order (no fused multiply-adds), so the result does not
// depend on the vector width. Values pass by reference: a vector passed by value would be passed
// differently by the baseline and the wide entry points.
#if defined(__GNUC__)
using Lanes = double __attribute__ ((vector_size (4 * sizeof (double))));
using LaneMask = long long __attribute__ ((vector_size (4 * sizeof (long long))));

inline __attribute__ ((always_inline)) void setLane (Lanes& lanes, int lane, double value) noexcept
{
    lanes[lane] = value;
}

inline __attribute__ ((always_inline)) double getLane (const Lanes& lanes, int lane) noexcept
{
    return lanes[lane];
}

/** Each lane of a where the mask is set, of b elsewhere. */
inline __attribute__ ((always_inline)) void selectLanes (Lanes& result, const LaneMask& mask, const Lanes& a, const Lanes& b) noexcept
{
    result = reinterpret_cast<Lanes> ((mask & reinterpret_cast<LaneMask> (a)) | (~mask & reinterpret_cast<LaneMask> (b)));
}

/** Per lane, value moved toward target by at most step, landing exactly on it: the same result
    as the scalar rampToward, as max (min (value + step, target), value - step). */
inline __attribute__ ((always_inline)) void rampLanesToward (Lanes& value, const Lanes& target, const Lanes& step) noexcept
{
    const Lanes up = value + step;
    const Lanes down = value - step;
    Lanes lower;
    selectLanes (lower, target < up, target, up);
    selectLanes (value, lower < down, down, lower);
}
#else
struct Lanes
{
    double v[4];

    friend Lanes operator+ (Lanes a, Lanes b) { return { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] }; }
    friend Lanes operator- (Lanes a, Lanes b) { return { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] }; }
    friend Lanes operator* (Lanes a, Lanes b) { return { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] }; }
    Lanes& operator+= (Lanes b) { return *this = *this + b; }
    Lanes& operator-= (Lanes b) { return *this = *this - b; }
};

inline void setLane (Lanes& lanes, int lane, double value) noexcept { lanes.v[lane] = value; }
inline double getLane (const Lanes& lanes, int lane) noexcept { return lanes.v[lane]; }

inline void rampLanesToward (Lanes& value, const Lanes& target, const Lanes& step) noexcept
{
    for (int lane = 0; lane < 4; ++lane)
        value.v[lane] = rampToward (value.v[lane], target.v[lane], step.v[lane]);
}
#endif

static_assert (BandStereoProcessor::numBands == 4, "one lane per band");

/** The lanes of an array of lane vectors as plain doubles, four to a vector. */
inline double* laneValues (Lanes* lanes) noexcept
{
    static_assert (sizeof (Lanes) == 4 * sizeof (double));
    return reinterpret_cast<double*> (lanes);
}

inline __attribute__ ((always_inline)) void broadcast (Lanes& lanes, double value) noexcept
{
    lanes = Lanes { value, value, value, value };
}

/** Sample i of the four bands' channels (a band's channel in sources[band]) as one vector. */
inline __attribute__ ((always_inline)) void loadFrame (Lanes& frame, const float* const* sources, int i) noexcept
{
    frame = Lanes { static_cast<double> (sources[0][i]), static_cast<double> (sources[1][i]), static_cast<double> (sources[2][i]), static_cast<double> (sources[3][i]) };
}

/** Writes one sample of the four bands' left and right channels (band b's at outputs[2 b] and
    outputs[2 b + 1]), rounded to float. */
inline __attribute__ ((always_inline)) void storeFrame (float* const* outputs, int i, const Lanes& left, const Lanes& right) noexcept
{
#if defined(__GNUC__)
    using FloatLanes = float __attribute__ ((vector_size (4 * sizeof (float))));
    const auto leftSamples = __builtin_convertvector(left, FloatLanes);
    const auto rightSamples = __builtin_convertvector(right, FloatLanes);
#else
    const auto& leftSamples = left.v;
    const auto& rightSamples = right.v;
#endif

    for (int lane = 0; lane < 4; ++lane)
    {
        outputs[2 * lane][i] = static_cast<float> (leftSamples[lane]);
        outputs[2 * lane + 1][i] = static_cast<float> (rightSamples[lane]);
    }
}

/** One second-order section per lane, coefficients the same in every lane, transposed direct
    form II; x is replaced by the output. */
struct LaneSection
{
    Lanes b0, b1, b2, a1, a2;
};

inline __attribute__ ((always_inline)) void runLaneSection (const LaneSection& c, Lanes* s, Lanes& x) noexcept
{
    const Lanes y = c.b0 * x + s[0];
    // The feedback term last: from one output to the next runs a multiply, a subtraction and an
    // addition, the shortest chain of dependent operations this form allows.
    s[0] = (c.b1 * x + s[1]) - c.a1 * y;
    s[1] = c.b2 * x - c.a2 * y;
    x = y;
}

/** Four all-pass sections (c - z^-2) / (1 - c z^-2) in series per lane; state holds x[n-1],
    x[n-2], y[n-1], y[n-2] per section; x is replaced by the output. */
inline __attribute__ ((always_inline)) void runLaneAllPassChain (const Lanes* c, Lanes* state, Lanes& x) noexcept
{
    for (int k = 0; k < 4; ++k)
    {
        Lanes* st = state + 4 * k;
        const Lanes y = c[k] * (x + st[3]) - st[1];
        st[1] = st[0];
        st[0] = x;
        st[3] = st[2];
        st[2] = y;
        x = y;
    }
}

/** Everything the lane kernel reads but does not change during a call. */
struct LaneSettings
{
    Lanes width, spreadTarget, spreadMask, half, step;
    Lanes chainA[4], chainB[4];
    LaneSection sideSections[2], spreadHighPass, spreadAllPass;
    double spreadActive, rampStep;
};

/** The states of the all-pass chains of the four bands, one lane each: the standard mode's. */
struct ChainLaneStates
{
    Lanes referenceLeft[16], referenceRight[16];
    Lanes delayLeft, delayRight;
    Lanes quadrature[16];
};

struct NoChainLaneStates
{
};

/** The filter states of the four bands, one lane each; the all-pass chains' only in standard
    mode, so that the high-quality mode neither gathers nor copies them. */
template <bool isHighQuality>
struct LaneStates : std::conditional_t<isHighQuality, NoChainLaneStates, ChainLaneStates>
{
    Lanes spreadHighPass[4];
    Lanes allPass[4];
    Lanes sideHighPass[4];
    Lanes amount;
};

/** What the kernel has to run: no phase-aligned path and no spread (idle); spreads or the path
    crossfade still moving toward their targets (ramping); everything at its target (steady), where
    the ramps would leave every value as it is. */
enum class Phase
{
    idle,
    ramping,
    steady
};

/** Runs the per-sample recurrence of all four bands (one lane per band) from inputs to outputs,
    band b's left and right channels at [2 b] and [2 b + 1]; the two may be the same buffers. In
    high-quality mode the input first goes into the delay frames at delayLeft and delayRight, and
    the recurrence runs on the frames halfLength behind them, with the FIR Hilbert output in
    hilbert. Returns the crossfade position at the end. */
template <bool isHighQuality, bool sourceMonoOn, Phase phase>
inline __attribute__ ((always_inline)) double runBandLanes (const LaneSettings& p,
                                                            LaneStates<isHighQuality>& states,
                                                            const float* const* inputs,
                                                            float* const* outputs,
                                                            Lanes* delayLeft,
                                                            Lanes* delayRight,
                                                            int halfLength,
                                                            const Lanes* hilbert,
                                                            int numSamples,
                                                            double fade) noexcept
{
    const float* const leftInputs[] { inputs[0], inputs[2], inputs[4], inputs[6] };
    const float* const rightInputs[] { inputs[1], inputs[3], inputs[5], inputs[7] };

    // The whole block goes in before any of it comes out: with a block longer than the delay,
    // its later samples read its earlier ones.
    if constexpr (isHighQuality)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            loadFrame (delayLeft[i], leftInputs, i);
            loadFrame (delayRight[i], rightInputs, i);
        }
    }

    // Local copies keep the states in registers as far as they fit.
    LaneStates<isHighQuality> st = states;

    for (int i = 0; i < numSamples; ++i)
    {
        Lanes l, r;

        if constexpr (isHighQuality)
        {
            l = delayLeft[i - halfLength];
            r = delayRight[i - halfLength];
        }
        else
        {
            loadFrame (l, leftInputs, i);
            loadFrame (r, rightInputs, i);
        }

        Lanes side = (l - r) * p.half * p.width;

        if constexpr (sourceMonoOn)
        {
            runLaneSection (p.sideSections[0], st.sideHighPass, side);
            runLaneSection (p.sideSections[1], st.sideHighPass + 2, side);
        }

        const Lanes mid = (l + r) * p.half;
        Lanes outL = mid + side;
        Lanes outR = mid - side;

        if constexpr (phase != Phase::idle)
        {
            Lanes alignedL = outL;
            Lanes alignedR = outR;
            Lanes s;

            if constexpr (! isHighQuality)
            {
                // Chain A's output goes through a one-sample delay.
                Lanes chainLeft = outL;
                runLaneAllPassChain (p.chainA, st.referenceLeft, chainLeft);
                alignedL = st.delayLeft;
                st.delayLeft = chainLeft;

                Lanes chainRight = outR;
                runLaneAllPassChain (p.chainA, st.referenceRight, chainRight);
                alignedR = st.delayRight;
                st.delayRight = chainRight;

                s = mid;
                runLaneAllPassChain (p.chainB, st.quadrature, s);
            }
            else
            {
                s = hilbert[i];
            }

            runLaneSection (p.spreadAllPass, st.allPass, alignedL);
            runLaneSection (p.spreadAllPass, st.allPass + 2, alignedR);

            // Steady means the crossfade sits on the phase-aligned path (at 0 with no spread the
            // processor is idle), where the mix is the aligned signal up to double rounding.
            Lanes f;
            broadcast (f, fade);

            if constexpr (phase == Phase::steady)
            {
                outL = alignedL;
                outR = alignedR;
            }
            else
            {
                outL += (alignedL - outL) * f;
                outR += (alignedR - outR) * f;
            }

            // Lanes without spread add nothing; their spread states are put back by the caller.
            if constexpr (phase == Phase::ramping)
                rampLanesToward (st.amount, p.spreadTarget, p.step);

            Lanes added = s * st.amount;
            runLaneSection (p.spreadHighPass, st.spreadHighPass, added);
            runLaneSection (p.spreadHighPass, st.spreadHighPass + 2, added);
            if constexpr (phase == Phase::steady)
                added = added * p.spreadMask;
            else
                added = added * f * p.spreadMask;

            outL += added;
            outR -= added;

            if constexpr (phase == Phase::ramping)
                fade = rampToward (fade, p.spreadActive, p.rampStep);
        }

        storeFrame (outputs, i, outL, outR);
    }

    states = st;
    return fade;
}

template <bool isHighQuality, bool sourceMonoOn, Phase phase>
double runBandLanesBaseline (const LaneSettings& p, LaneStates<isHighQuality>& states, const float* const* inputs, float* const* outputs, Lanes* delayLeft, Lanes* delayRight, int halfLength, const Lanes* hilbert, int numSamples, double fade) noexcept
{
    return runBandLanes<isHighQuality, sourceMonoOn, phase> (p, states, inputs, outputs, delayLeft, delayRight, halfLength, hilbert, numSamples, fade);
}

// The same code compiled for 256-bit vectors, chosen at run time; the results are identical.
template <bool isHighQuality, bool sourceMonoOn, Phase phase>
QUILLMONT_WIDE_VECTORS double runBandLanesWide (const LaneSettings& p, LaneStates<isHighQuality>& states, const float* const* inputs, float* const* outputs, Lanes* delayLeft, Lanes* delayRight, int halfLength, const Lanes* hilbert, int numSamples, double fade) noexcept
{
    return runBandLanes<isHighQuality, sourceMonoOn, phase> (p, states, inputs, outputs, delayLeft, delayRight, halfLength, hilbert, numSamples, fade);
}

template <bool isHighQuality, bool sourceMonoOn, Phase phase>
double runBandLanesDispatched (const LaneSettings& p, LaneStates<isHighQuality>& states, const float* const* inputs, float* const* outputs, Lanes* delayLeft, Lanes* delayRight, int halfLength, const Lanes* hilbert, int numSamples, double fade) noexcept
{
    if (qm::cpuHasWideVectors())
        return runBandLanesWide<isHighQuality, sourceMonoOn, phase> (p, states, inputs, outputs, delayLeft, delayRight, halfLength, hilbert, numSamples, fade);

    return runBandLanesBaseline<isHighQuality, sourceMonoOn, phase> (p, states, inputs, outputs, delayLeft, delayRight, halfLength, hilbert, numSamples, fade);
}

/** mid[i] = (left[i] + right[i]) / 2 in double precision, for i below numSamples. */
inline __attribute__ ((always_inline)) void midKernel (const float* left, const float* right, double* mid, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        mid[i] = (static_cast<double> (left[i]) + static_cast<double> (right[i])) * 0.5;
}

void midBaseline (const float* left, const float* right, double* mid, int numSamples) noexcept
{
    midKernel (left, right, mid, numSamples);
}

QUILLMONT_WIDE_VECTORS void midWide (const float* left, const float* right, double* mid, int numSamples) noexcept
{
    midKernel (left, right, mid, numSamples);
}

// Chosen while the module loads rather than on the audio thread's first call.
const auto computeMid = qm::cpuHasWideVectors() ? midWide : midBaseline;

template <bool isHighQuality>
using BandLanesFunction = double (*) (const LaneSettings&, LaneStates<isHighQuality>&, const float* const*, float* const*, Lanes*, Lanes*, int, const Lanes*, int, double) noexcept;

template <bool isHighQuality, bool sourceMonoOn>
BandLanesFunction<isHighQuality> chooseBandLanesFor (Phase phase) noexcept
{
    switch (phase)
    {
        case Phase::idle:
            return runBandLanesDispatched<isHighQuality, sourceMonoOn, Phase::idle>;
        case Phase::ramping:
            return runBandLanesDispatched<isHighQuality, sourceMonoOn, Phase::ramping>;
        case Phase::steady:
            break;
    }

    return runBandLanesDispatched<isHighQuality, sourceMonoOn, Phase::steady>;
}

template <bool isHighQuality>
BandLanesFunction<isHighQuality> chooseBandLanes (bool sourceMonoOn, Phase phase) noexcept
{
    return sourceMonoOn ? chooseBandLanesFor<isHighQuality, true> (phase) : chooseBandLanesFor<isHighQuality, false> (phase);
}
} // namespace

//==============================================================================
BandStereoProcessor::BandStereoProcessor()
{
    for (size_t k = 0; k < static_cast<size_t> (allPassOrder); ++k)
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
        width[static_cast<size_t> (band)] = juce::jlimit (0.0f, 1.0f, w);
}

void BandStereoProcessor::setSpread (float s, int band) noexcept
{
    jassert (isBandIndex (band));

    if (isBandIndex (band) && ! std::isnan (s))
        spreadTarget[static_cast<size_t> (band)] = juce::jlimit (0.0f, 1.0f, s);
}

void BandStereoProcessor::setSpreadMonoBelow (float hz) noexcept
{
    if (std::isnan (hz))
        return;

    const float corner = hz < lowestMonoBelowHz ? lowestMonoBelowHz
                                                : std::min (hz, static_cast<float> (highestCornerRatio * sampleRate));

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
                                                : std::min (hz, static_cast<float> (highestCornerRatio * sampleRate));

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

    leftDelay.reset();
    rightDelay.reset();

    hilbertTransformer.reset();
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

        qm::Biquad section;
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
    return std::max (minimumFirHalfLength, static_cast<int> (std::lround (fs * firHalfLengthSeconds)));
}

void BandStereoProcessor::designHilbertFir()
{
    firHalfLength = highQualityLatency (sampleRate);

    const int halfLength = firHalfLength;
    const int numTaps = (halfLength + 1) / 2;
    firCoefficients.resize (static_cast<size_t> (numTaps));

    // Ideal Hilbert taps 2 / (i pi) at the odd offsets i, under the right half of a Blackman
    // window that spans 2 D + 1 taps.
    for (int k = 0; k < numTaps; ++k)
    {
        const int i = 2 * k + 1;
        const double phase = static_cast<double> (halfLength + i) / (2.0 * halfLength);
        const double window = 0.42 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * phase)
                              + 0.08 * std::cos (2.0 * juce::MathConstants<double>::twoPi * phase);
        firCoefficients[static_cast<size_t> (k)] = window * 2.0 / (i * juce::MathConstants<double>::pi);
    }

    leftDelay.prepare (halfLength, firBlockSize);
    rightDelay.prepare (halfLength, firBlockSize);

    hilbertTransformer.prepare (firCoefficients, halfLength);
}

//==============================================================================
void BandStereoProcessor::DelayLine::prepare (int delayInSamples, int longestBlock)
{
    delay = delayInSamples;

    // Room for the delay and a stretch of blocks past it (at least one longest block): the delay
    // moves to the front at most once per stretch.
    frames.assign (static_cast<size_t> (delay + std::max (delay, delaySlackBlocks * longestBlock)), BandFrame {});
    writePosition = delay;
}

void BandStereoProcessor::DelayLine::reset() noexcept
{
    std::fill (frames.begin(), frames.end(), BandFrame {});
    // Behind the write position lie `delay` frames of silence.
    writePosition = delay;
}

BandStereoProcessor::BandFrame* BandStereoProcessor::DelayLine::nextBlock (int numSamples) noexcept
{
    if (writePosition + numSamples > static_cast<int> (frames.size()))
    {
        std::memmove (frames.data(), frames.data() + writePosition - delay, static_cast<size_t> (delay) * sizeof (BandFrame));
        writePosition = delay;
    }

    auto* const block = frames.data() + writePosition;
    writePosition += numSamples;
    return block;
}

//==============================================================================
void BandStereoProcessor::process (juce::AudioBuffer<float>* bands, int numSamples) noexcept
{
    jassert (bands != nullptr);

    if (bands == nullptr || numSamples <= 0)
        return;

    // Every processed band must see the same samples so that the shared crossfade stays in step.
    int n = numSamples;
    std::array<bool, numBands> usable {};

    for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
    {
        usable[band] = bands[band].getNumChannels() >= 2;
        jassert (usable[band] && bands[band].getNumSamples() >= numSamples);

        if (usable[band])
            n = std::min (n, bands[band].getNumSamples());
    }

    if (n <= 0)
        return;

    bool anySpread = false;

    for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
        anySpread = anySpread || spreadTarget[band] != 0.0f || spread[band] != 0.0;

    const bool idle = activity == 0.0 && ! anySpread;

    if (idle)
        clearPhaseAlignedStates();

    const bool sourceMonoOn = sourceMonoBelowHz >= lowestMonoBelowHz;
    const double startActivity = activity;

    std::array<bool, numBands> active {}, hasSpread {};
    bool anyActive = false;

    for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
    {
        hasSpread[band] = spreadTarget[band] != 0.0f || spread[band] != 0.0;
        const bool nothingToDo = ! hasSpread[band] && width[band] == 1.0f && ! sourceMonoOn && idle && ! highQuality;
        active[band] = usable[band] && ! nothingToDo;
        anyActive = anyActive || active[band];
    }

    if (! anyActive)
    {
        activity = idle ? 0.0 : startActivity;
        return;
    }

    // Every band starts the block from the same crossfade position and ends it at the same one.
    const double endActivity = highQuality ? processLanes<true> (bands, active, hasSpread, n, idle, sourceMonoOn, startActivity)
                                           : processLanes<false> (bands, active, hasSpread, n, idle, sourceMonoOn, startActivity);

    activity = idle ? 0.0 : endActivity;
}

template <bool isHighQuality>
double BandStereoProcessor::processLanes (juce::AudioBuffer<float>* bands,
                                          const std::array<bool, numBands>& active,
                                          const std::array<bool, numBands>& hasSpread,
                                          int numSamples,
                                          bool idle,
                                          bool sourceMonoOn,
                                          double startActivity) noexcept
{
    const double rampStep = 1.0 / (rampSeconds * sampleRate);
    const int halfLength = firHalfLength;

    LaneSettings settings;
    broadcast (settings.half, 0.5);
    broadcast (settings.step, rampStep);
    settings.rampStep = rampStep;
    settings.spreadActive = std::find (hasSpread.begin(), hasSpread.end(), true) != hasSpread.end() ? 1.0 : 0.0;

    const auto toLanes = [] (LaneSection& lanes, const qm::Biquad& c)
    {
        broadcast (lanes.b0, c.b0);
        broadcast (lanes.b1, c.b1);
        broadcast (lanes.b2, c.b2);
        broadcast (lanes.a1, c.a1);
        broadcast (lanes.a2, c.a2);
    };

    toLanes (settings.sideSections[0], sourceMonoSections[0]);
    toLanes (settings.sideSections[1], sourceMonoSections[1]);
    toLanes (settings.spreadHighPass, spreadHighPass);
    toLanes (settings.spreadAllPass, spreadAllPass);

    for (size_t k = 0; k < static_cast<size_t> (allPassOrder); ++k)
    {
        broadcast (settings.chainA[k], allPassA[k]);
        broadcast (settings.chainB[k], allPassB[k]);
    }

    LaneStates<isHighQuality> states;

    for (int band = 0; band < numBands; ++band)
    {
        const auto b = static_cast<size_t> (band);
        setLane (settings.width, band, width[b]);
        setLane (settings.spreadTarget, band, spreadTarget[b]);
        setLane (settings.spreadMask, band, hasSpread[b] ? 1.0 : 0.0);

        if constexpr (! isHighQuality)
        {
            for (size_t k = 0; k < static_cast<size_t> (chainStates); ++k)
            {
                setLane (states.referenceLeft[k], band, referenceState[b][0][k]);
                setLane (states.referenceRight[k], band, referenceState[b][1][k]);
                setLane (states.quadrature[k], band, quadratureState[b][k]);
            }

            setLane (states.delayLeft, band, referenceState[b][0][chainStates]);
            setLane (states.delayRight, band, referenceState[b][1][chainStates]);
        }

        for (size_t k = 0; k < 4; ++k)
        {
            setLane (states.spreadHighPass[k], band, spreadHighPassState[b][k]);
            setLane (states.allPass[k], band, allPassState[b][k]);
            setLane (states.sideHighPass[k], band, sourceMonoState[b][k]);
        }

        setLane (states.amount, band, spread[b]);
    }

    // Spreads and crossfade at their targets stay there: the steady kernel leaves out the ramps.
    bool ramping = startActivity != settings.spreadActive;

    for (int band = 0; band < numBands; ++band)
        ramping = ramping || getLane (states.amount, band) != getLane (settings.spreadTarget, band);

    const auto phase = idle ? Phase::idle : (ramping ? Phase::ramping : Phase::steady);
    jassert (phase != Phase::steady || startActivity == 1.0);
    const auto runLanes = chooseBandLanes<isHighQuality> (sourceMonoOn, phase);

    // Bands that are not processed run on silence into scratch, so that every lane stays finite.
    static const float silence[firBlockSize] {};
    float discarded[firBlockSize];
    const float* inputs[2 * numBands];
    float* outputs[2 * numBands];
    double fade = startActivity;

    if constexpr (! isHighQuality)
    {
        for (int channel = 0; channel < 2 * numBands; ++channel)
        {
            auto& band = bands[channel / 2];
            const bool isActive = active[static_cast<size_t> (channel / 2)];
            outputs[channel] = isActive ? band.getWritePointer (channel % 2) : discarded;
            inputs[channel] = isActive ? outputs[channel] : silence;
        }

        // In runs no longer than the scratch that bands not processed write to.
        for (int start = 0; start < numSamples; start += firBlockSize)
        {
            const int blockLength = std::min (firBlockSize, numSamples - start);
            fade = runLanes (settings, states, inputs, outputs, nullptr, nullptr, 0, nullptr, blockLength, fade);

            for (int channel = 0; channel < 2 * numBands; ++channel)
            {
                if (outputs[channel] != discarded)
                {
                    inputs[channel] += blockLength;
                    outputs[channel] += blockLength;
                }
            }
        }
    }
    else
    {
        Lanes laneHilbert[firBlockSize];
        double mid[numBands][firBlockSize];
        const double* hilbertInputs[numBands];
        double* hilbertOutputs[numBands];

        for (int start = 0; start < numSamples; start += firBlockSize)
        {
            const int blockLength = std::min (firBlockSize, numSamples - start);

            for (int band = 0; band < numBands; ++band)
            {
                const auto b = static_cast<size_t> (band);

                for (int channel = 0; channel < 2; ++channel)
                {
                    outputs[2 * band + channel] = active[b] ? bands[band].getWritePointer (channel) + start : discarded;
                    inputs[2 * band + channel] = active[b] ? outputs[2 * band + channel] : silence;
                }

                // The transformer keeps every band's mid history, spread or not, so that a spread
                // that starts later has its output right from its first sample.
                const float* const blockLeft = inputs[2 * band];
                const float* const blockRight = inputs[2 * band + 1];

                computeMid (blockLeft, blockRight, mid[b], blockLength);

                hilbertInputs[b] = mid[b];
                hilbertOutputs[b] = hasSpread[b] ? laneValues (laneHilbert) + band : nullptr;

                if (hilbertOutputs[b] == nullptr)
                    for (int i = 0; i < blockLength; ++i)
                        laneValues (laneHilbert)[band + i * numBands] = 0.0;
            }

            hilbertTransformer.process (hilbertInputs, hilbertOutputs, blockLength, numBands);

            auto* const delayLeft = reinterpret_cast<Lanes*> (leftDelay.nextBlock (blockLength));
            auto* const delayRight = reinterpret_cast<Lanes*> (rightDelay.nextBlock (blockLength));
            fade = runLanes (settings, states, inputs, outputs, delayLeft, delayRight, halfLength, laneHilbert, blockLength, fade);
        }
    }

    // Bands that were not processed keep their states; bands without spread keep the states of the
    // quadrature chain and the spread high-pass, which only run while a band has spread.
    for (int band = 0; band < numBands; ++band)
    {
        const auto b = static_cast<size_t> (band);

        if (! active[b])
            continue;

        if constexpr (! isHighQuality)
        {
            for (size_t k = 0; k < static_cast<size_t> (chainStates); ++k)
            {
                referenceState[b][0][k] = getLane (states.referenceLeft[k], band);
                referenceState[b][1][k] = getLane (states.referenceRight[k], band);
            }

            referenceState[b][0][chainStates] = getLane (states.delayLeft, band);
            referenceState[b][1][chainStates] = getLane (states.delayRight, band);
        }

        for (size_t k = 0; k < 4; ++k)
        {
            allPassState[b][k] = getLane (states.allPass[k], band);
            sourceMonoState[b][k] = getLane (states.sideHighPass[k], band);
        }

        if (hasSpread[b])
        {
            if constexpr (! isHighQuality)
                for (size_t k = 0; k < static_cast<size_t> (chainStates); ++k)
                    quadratureState[b][k] = getLane (states.quadrature[k], band);

            for (size_t k = 0; k < 4; ++k)
                spreadHighPassState[b][k] = getLane (states.spreadHighPass[k], band);

            spread[b] = getLane (states.amount, band);
        }
    }

    return fade;
}
