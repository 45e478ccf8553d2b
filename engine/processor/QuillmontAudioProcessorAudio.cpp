// The processor's audio path: the parameter poll and dispatch, and block processing in chunks,
// which runs the dry delay, the faded quality switch, the bypass crossfade and the analysis feeds
// in their order. Everything here except prepareToPlay and the sizing helpers runs on the audio
// thread: no lock, no allocation while the host renders in real time.

#include "QuillmontAudioProcessor.h"

#include "FallbackSampleRate.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Ramp length in seconds, floor (seconds x rate) samples.
constexpr double bandSmootherSeconds = 0.02;

// While band widths ramp, the band stereo processor runs in pieces of at most this many samples,
// its widths updated before each piece: smooth enough for a 20 ms ramp at a fraction of the cost
// of per-sample updates.
constexpr int widthUpdateInterval = 32;

/** A switch parameter is on from the middle of its 0..1 range up. */
bool isOn (float value) noexcept
{
    return value >= 0.5f;
}

float clampToUnit (float value) noexcept
{
    return juce::jlimit (0.0f, 1.0f, value);
}

size_t toIndex (int index) noexcept
{
    return static_cast<size_t> (index);
}

/** Whether every sample of both channels is finite: an infinity or a NaN has all exponent bits
    set. An or-reduction of integer flags, so that the loop vectorises. */
bool allFinite (const float* left, const float* right, int n) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000;
    std::uint32_t nonFinite = 0;

    for (int i = 0; i < n; ++i)
    {
        std::uint32_t l, r;
        std::memcpy (&l, left + i, sizeof (l));
        std::memcpy (&r, right + i, sizeof (r));
        nonFinite |= static_cast<std::uint32_t> ((l & exponentBits) == exponentBits) | static_cast<std::uint32_t> ((r & exponentBits) == exponentBits);
    }

    return nonFinite == 0;
}
} // namespace

//==============================================================================
void QuillmontAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : qm::fallbackSampleRate;

    ensureBlockSize (maximumExpectedSamplesPerBlock);

    // Redesigns only when the rate changed; the reset runs in any case.
    bandStereo.setSampleRate (sampleRate);
    bandStereo.reset();

    crossover.prepare (sampleRate,
                       rawValues[toIndex (qm::crossoverFirstIndex)]->load(),
                       rawValues[toIndex (qm::crossoverFirstIndex + 1)]->load(),
                       rawValues[toIndex (qm::crossoverFirstIndex + 2)]->load());

    // While the host is stopped the quality modes switch at once, without a fade; caching the two
    // values keeps the next poll from treating them as changes.
    const auto spreadHQ = rawValues[toIndex (qm::spreadHQIndex)]->load();
    const auto crossoverHQ = rawValues[toIndex (qm::crossoverHQIndex)]->load();
    requestedSpreadHQ = isOn (spreadHQ);
    requestedCrossoverHQ = isOn (crossoverHQ);
    crossover.setLinearPhase (requestedCrossoverHQ);
    bandStereo.setHighQuality (requestedSpreadHQ);
    cachedValues[toIndex (qm::spreadHQIndex)] = spreadHQ;
    cachedValues[toIndex (qm::crossoverHQIndex)] = crossoverHQ;

    qualityState.prepare (sampleRate);

    for (int band = 0; band < qm::numBands; ++band)
    {
        bandLevel[toIndex (band)].reset (sampleRate, bandSmootherSeconds);
        bandWidth[toIndex (band)].reset (sampleRate, bandSmootherSeconds);
    }

    bypassMix.prepare (sampleRate, isOn (rawValues[toIndex (qm::bypassIndex)]->load()));

    prepareDryDelay();
    snapSmoothersPending = true;

    pendingLatency.store (activeLatency());
    processedSinceReset.store (false);
    reportLatency();
}

void QuillmontAudioProcessor::reset()
{
    clearSignalMemory();
    processedSinceReset.store (false);
}

void QuillmontAudioProcessor::ensureBlockSize (int n)
{
    const auto capacity = std::max (n, 1);

    if (capacity <= preparedBlockSize)
        return;

    for (auto& bandBuffer : bandBuffers)
        bandBuffer.setSize (2, capacity);

    dryBuffer.setSize (2, capacity);
    fadeGains.setSize (1, capacity);
    preparedBlockSize = capacity;
}

void QuillmontAudioProcessor::prepareDryDelay()
{
    // Sized for both high-quality modes at the prepared rate, so a quality switch never resizes;
    // the two extra samples keep the write position clear of the oldest sample read. Before the
    // first preparation the band stereo processor may still run at its own default rate: the
    // larger of the two half-lengths covers both.
    const auto spreadLatency = std::max (BandStereoProcessor::highQualityLatency (sampleRate), bandStereo.firHalfLength);
    dryDelay.prepare (qm::QuillCrossover::linearPhaseLatency (sampleRate) + spreadLatency);
}

//==============================================================================
void QuillmontAudioProcessor::pollParameters() noexcept
{
    for (int index = 0; index < qm::numParameters; ++index)
    {
        const auto value = rawValues[toIndex (index)]->load (std::memory_order_relaxed);

        // A value that is not a number (a misbehaving host) is ignored, keeping the last applied
        // one, rather than turning every later sample into NaN.
        if (std::isnan (value))
            continue;

        auto& cached = cachedValues[toIndex (index)];

        // != is also true when the cache entry is NaN, so the first poll applies every value.
        if (value != cached)
        {
            // The cache is written first, so a dispatch that reads other cached values sees
            // every value up to this index as new.
            cached = value;
            parameterChanged (index, value);
        }
    }

    // Several frequency changes in one poll cost one redesign.
    if (crossoverDirty)
    {
        crossoverDirty = false;
        crossover.setFrequencies (cachedValues[toIndex (qm::crossoverFirstIndex)],
                                  cachedValues[toIndex (qm::crossoverFirstIndex + 1)],
                                  cachedValues[toIndex (qm::crossoverFirstIndex + 2)]);
    }
}

void QuillmontAudioProcessor::parameterChanged (int index, float value) noexcept
{
    jassert (index >= 0 && index < qm::numParameters);
    const auto& spec = qm::parameterTable[toIndex (index)];
    const auto band = spec.band;

    switch (spec.effect)
    {
        case qm::ParameterEffect::none:
            break;
        case qm::ParameterEffect::inputGain:
            inputGain.setGainDb (value);
            break;
        case qm::ParameterEffect::outputGain:
            outputGain.setGainDb (value);
            break;
        case qm::ParameterEffect::crossoverFrequency:
            crossoverDirty = true;
            break;
        case qm::ParameterEffect::bandLevel:
        {
            // dB to a linear gain, in single precision; the bottom of the range is silence.
            const auto gain = value <= qm::bandLevelMinDb ? 0.0f : std::pow (10.0f, value / 20.0f);
            bandLevel[toIndex (band)].setTargetValue (gain);
            break;
        }
        case qm::ParameterEffect::bandWidth:
        case qm::ParameterEffect::bandSpread:
            updateBandStereoTargets (band);
            break;
        case qm::ParameterEffect::bandBypass:
            bandBypassed[toIndex (band)] = isOn (value);
            updateBandStereoTargets (band);
            break;
        case qm::ParameterEffect::bandSolo:
            bandMixer.setSolo (value, band);
            break;
        case qm::ParameterEffect::bandMute:
            bandMixer.setMute (value, band);
            break;
        case qm::ParameterEffect::spreadMonoBelow:
            bandStereo.setSpreadMonoBelow (value);
            break;
        case qm::ParameterEffect::sourceMonoBelow:
            bandStereo.setSourceMonoBelow (value);
            break;
        case qm::ParameterEffect::spreadAmount:
            spreadAmount = clampToUnit (value);

            for (int b = 0; b < qm::numBands; ++b)
                updateBandStereoTargets (b);

            break;
        case qm::ParameterEffect::masterWidth:
            masterWidth = clampToUnit (value);

            for (int b = 0; b < qm::numBands; ++b)
                updateBandStereoTargets (b);

            break;
        case qm::ParameterEffect::spreadHighQuality:
            requestedSpreadHQ = isOn (value);
            break;
        case qm::ParameterEffect::crossoverHighQuality:
            requestedCrossoverHQ = isOn (value);
            break;
        case qm::ParameterEffect::limiter:
            outputGain.clipEnabled = isOn (value);
            break;
    }
}

void QuillmontAudioProcessor::updateBandStereoTargets (int band) noexcept
{
    float width = 1.0f;
    float spread = 0.0f;

    if (! bandBypassed[toIndex (band)])
    {
        // A NaN entry is one the first poll has not reached yet: widths are applied before spreads.
        const auto cachedWidth = cachedValues[toIndex (qm::widthFirstIndex + band)];
        const auto cachedSpread = cachedValues[toIndex (qm::spreadFirstIndex + band)];
        width = (std::isnan (cachedWidth) ? 1.0f : cachedWidth) * masterWidth;
        spread = (std::isnan (cachedSpread) ? 0.0f : cachedSpread) * spreadAmount;
    }

    bandWidth[toIndex (band)].setTargetValue (clampToUnit (width));
    bandStereo.setSpread (clampToUnit (spread), band);
}

//==============================================================================
void QuillmontAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto previous = forceBypass;
    forceBypass = true;
    processBlock (buffer, midi);
    forceBypass = previous;
}

void QuillmontAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    pollParameters();

    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels < 2)
        return;

    // Offline, nothing is heard as it is rendered, so the render waits for the linear-phase design
    // of a frequency change instead of running ahead of the design thread. The standard crossover
    // needs no design; one that is asked for the linear phase gets it before the switch.
    if (isNonRealtime() && (requestedCrossoverHQ || crossoverLinearPhaseActive()))
        crossover.designCurrentFrequencies();

    // Nothing has been heard since the host prepared or reset the processor, so a changed quality
    // request needs no fade: it applies the way prepareToPlay applies it.
    if (! qualityState.isSwitching() && qualityRequestDiffers()
        && ! processedSinceReset.load (std::memory_order_relaxed))
        applyQualityRequestsAtOnce();

    if (getTotalNumInputChannels() == 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);

    for (int channel = 2; channel < numChannels; ++channel)
        buffer.clear (channel, 0, numSamples);

    bypassMix.setBypassed (forceBypass || isOn (cachedValues[toIndex (qm::bypassIndex)]));

    if (snapSmoothersPending)
    {
        bypassMix.skipToTarget();

        for (int band = 0; band < qm::numBands; ++band)
        {
            bandLevel[toIndex (band)].setCurrentAndTargetValue (bandLevel[toIndex (band)].getTargetValue());
            bandWidth[toIndex (band)].setCurrentAndTargetValue (bandWidth[toIndex (band)].getTargetValue());
        }

        snapSmoothersPending = false;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const auto n = std::min (numSamples - start, preparedBlockSize);
        auto* chunkLeft = left + start;
        auto* chunkRight = right + start;

        processChunk (chunkLeft, chunkRight, n);

        if (outputGain.clipped)
            clipIndicator.store (true, std::memory_order_relaxed);

        if (! allFinite (chunkLeft, chunkRight, n))
        {
            clearSignalMemory();
            juce::FloatVectorOperations::clear (chunkLeft, n);
            juce::FloatVectorOperations::clear (chunkRight, n);
        }
    }

    if (numSamples > 0)
        processedSinceReset.store (true, std::memory_order_relaxed);
}

void QuillmontAudioProcessor::processChunk (float* left, float* right, int n) noexcept
{
    const float* const input[] { left, right };
    float* const dry[] { dryBuffer.getWritePointer (0), dryBuffer.getWritePointer (1) };
    // Delayed by the modes active at the start of the chunk.
    dryDelay.process (input, dry, n, activeLatency());

    const auto switchModes = [this]
    { return switchQualityModes(); };
    qualityState.startChunk (qualityRequestDiffers(), switchModes);
    const auto qualityFading = qualityState.isSwitching();

    if (qualityFading)
        qualityState.computeGains (fadeGains.getWritePointer (0), n);

    inputGain.processWithoutClip (left, right, n);

    inputScope.write (left, right, n);
    inputMeter.write (left, right, n);

    crossover.process (input, bandBuffers.data(), n);

    for (int band = 0; band < qm::numBands; ++band)
    {
        auto& level = bandLevel[toIndex (band)];
        auto* bandLeft = bandBuffers[toIndex (band)].getWritePointer (0);
        auto* bandRight = bandBuffers[toIndex (band)].getWritePointer (1);

        if (! level.isSmoothing())
        {
            const auto gain = level.getCurrentValue();

            if (gain != 1.0f)
            {
                juce::FloatVectorOperations::multiply (bandLeft, gain, n);
                juce::FloatVectorOperations::multiply (bandRight, gain, n);
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                const auto gain = level.getNextValue();
                bandLeft[i] *= gain;
                bandRight[i] *= gain;
            }
        }
    }

    processBandStereo (n);

    bandMixer.mixBands (bandBuffers.data(), left, right, n);

    const auto bypassing = bypassMix.isActive();
    const auto* gains = fadeGains.getReadPointer (0);

    if (qualityFading && ! bypassing)
    {
        juce::FloatVectorOperations::multiply (left, gains, n);
        juce::FloatVectorOperations::multiply (right, gains, n);
    }

    outputGain.process (left, right, n);

    if (bypassing)
    {
        bypassMix.process (left, right, dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1), n);

        // While bypassing, the quality fade acts on the mix, so the dry signal dips with it too.
        if (qualityFading)
        {
            juce::FloatVectorOperations::multiply (left, gains, n);
            juce::FloatVectorOperations::multiply (right, gains, n);
        }
    }

    outputScope.write (left, right, n);
    outputMeter.write (left, right, n);
    qm::accumulateCorrelation (correlation, left, right, n);
    stereoScope.write (left, right, n);
}

void QuillmontAudioProcessor::processBandStereo (int n) noexcept
{
    const auto anyWidthMoving = std::any_of (bandWidth.begin(), bandWidth.end(), [] (const auto& width)
                                             { return width.isSmoothing(); });

    if (! anyWidthMoving)
    {
        for (int band = 0; band < qm::numBands; ++band)
            bandStereo.setWidth (clampToUnit (bandWidth[toIndex (band)].getCurrentValue()), band);

        bandStereo.process (bandBuffers.data(), n);
        return;
    }

    for (int offset = 0; offset < n; offset += widthUpdateInterval)
    {
        const auto m = std::min (widthUpdateInterval, n - offset);

        for (int band = 0; band < qm::numBands; ++band)
        {
            auto& width = bandWidth[toIndex (band)];
            width.skip (m);
            bandStereo.setWidth (clampToUnit (width.getCurrentValue()), band);
            bandViews[toIndex (band)].setDataToReferTo (bandBuffers[toIndex (band)].getArrayOfWritePointers(), 2, offset, m);
        }

        bandStereo.process (bandViews.data(), m);
    }
}

//==============================================================================
int QuillmontAudioProcessor::switchQualityModes() noexcept
{
    // Each setter resets its own filters when its mode changes.
    if (crossoverLinearPhaseActive() != requestedCrossoverHQ)
        crossover.setLinearPhase (requestedCrossoverHQ);

    if (spreadHighQualityActive() != requestedSpreadHQ)
        bandStereo.setHighQuality (requestedSpreadHQ);

    pendingLatency.store (activeLatency());

    // Silence until the new filters are full: a linear-phase crossover answers fully after its
    // whole FIR (2L + 1 taps) has passed behind its block delay, the FIR Hilbert after 2A samples.
    // A mode switched off needs no wait.
    return (crossoverLinearPhaseActive() ? 2 * crossover.firLatency() + crossover.blockSize() : 0)
           + (spreadHighQualityActive() ? 2 * static_cast<int> (bandStereo.firHalfLength) : 0);
}

void QuillmontAudioProcessor::applyQualityRequestsAtOnce() noexcept
{
    // Each setter resets its own filters when its mode changes; the dry rings hold nothing yet
    // that could be heard.
    crossover.setLinearPhase (requestedCrossoverHQ);
    bandStereo.setHighQuality (requestedSpreadHQ);
    pendingLatency.store (activeLatency());
}

void QuillmontAudioProcessor::clearSignalMemory() noexcept
{
    crossover.reset();
    bandStereo.reset();
    dryDelay.reset();
}

bool QuillmontAudioProcessor::qualityRequestDiffers() const noexcept
{
    return crossoverLinearPhaseActive() != requestedCrossoverHQ || spreadHighQualityActive() != requestedSpreadHQ;
}

bool QuillmontAudioProcessor::crossoverLinearPhaseActive() const noexcept
{
    return crossover.linearPhase();
}

bool QuillmontAudioProcessor::spreadHighQualityActive() const noexcept
{
    return bandStereo.highQuality;
}

int QuillmontAudioProcessor::activeLatency() const noexcept
{
    return latencyOfModes (crossoverLinearPhaseActive(), spreadHighQualityActive());
}

int QuillmontAudioProcessor::latencyOfModes (bool crossoverHQ, bool spreadHQ) const noexcept
{
    return (crossoverHQ ? crossover.firLatency() + crossover.blockSize() : 0)
           + (spreadHQ ? static_cast<int> (bandStereo.firHalfLength) : 0);
}
