#include "SpectrumAnalyser.h"

#include "FallbackSampleRate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mw::ui
{
namespace
{
    // One display point every 2 pixels.
    constexpr float pixelsPerPoint = 2.0f;

    // The ring holds twice the transform size; the newest fftSize samples are analysed.
    static_assert (qm::ScopeBuffer::size >= SpectrumAnalyser::fftSize);

    constexpr int nyquistBin = SpectrumAnalyser::fftSize / 2;
    constexpr int highestUsedBin = nyquistBin - 1;

    // A full-scale sine gives a bin magnitude of fftSize / 2 times the Hann window's gain of 0.5.
    constexpr float fullScaleMagnitude = SpectrumAnalyser::fftSize * 0.25f;

    // +3 dB per octave around 1 kHz, so that pink noise reads level.
    constexpr float tiltDbPerOctave = 3.0f;
    constexpr float tiltPivotHz = 1000.0f;

    constexpr float riseFraction = 0.6f;
    constexpr float fallDbPerUpdate = 2.0f;

    // The drawn range: -6 dB at the top, 72 dB down to the bottom.
    constexpr float topDb = -6.0f;
    constexpr float drawnRangeDb = 72.0f;

    /** The frequency at x on an axis `width` wide from `lowHz` over a span of e^logRatio. */
    float axisFrequency (float x, float width, float lowHz, float logRatio) noexcept
    {
        return lowHz * std::exp (logRatio * std::clamp (x / width, 0.0f, 1.0f));
    }
} // namespace

SpectrumAnalyser::SpectrumAnalyser (qm::ScopeBuffer& sourceRing) :
    source (&sourceRing),
    transformInput (static_cast<size_t> (fftSize)),
    transformOutput (static_cast<size_t> (fftSize)),
    magnitudes (static_cast<size_t> (nyquistBin) + 1, 0.0f)
{
    // A symmetric Hann window, 0 at both ends.
    window.ensureStorageAllocated (fftSize);

    for (int k = 0; k < fftSize; ++k)
    {
        const auto argument = juce::MathConstants<float>::twoPi * static_cast<float> (k) / static_cast<float> (fftSize - 1);
        window.add (static_cast<float> (0.5 - 0.5 * static_cast<double> (std::cos (argument))));
    }
}

void SpectrumAnalyser::update (float width, double sampleRate, FrequencyAxis axis)
{
    // Owners pass 48 kHz before the host set a rate; a rate that still is not above 0 would turn
    // every bin index into garbage, so it reads as that same default.
    jassert (sampleRate > 0.0);

    if (! (sampleRate > 0.0))
        sampleRate = qm::fallbackSampleRate;

    const auto pointCount = static_cast<size_t> (std::max (juce::roundToInt (width * 0.5f) + 1, 2));

    if (levels.size() != pointCount)
        levels.assign (pointCount, floorDb);

    // Read once: the audio thread keeps moving it.
    const auto writePosition = source->writePos.load (std::memory_order_acquire);
    const auto hasNewSamples = writePosition != source->readerPos;

    if (hasNewSamples)
    {
        source->readerPos = writePosition;
        analyseNewestSamples (writePosition);
    }

    jassert (axis.lowHz > 0.0f && axis.highHz > axis.lowHz);

    if (! (axis.lowHz > 0.0f && axis.highHz > axis.lowHz && std::isfinite (axis.highHz)))
        axis = crossoverAxis;

    const auto binHz = static_cast<float> (sampleRate) / static_cast<float> (fftSize);
    const auto axisWidth = std::max (width, 1.0f);
    const auto axisLogRatio = std::log (axis.highHz / axis.lowHz);
    const auto frequencyAt = [&] (float x)
    { return axisFrequency (x, axisWidth, axis.lowHz, axisLogRatio); };

    for (size_t i = 0; i < pointCount; ++i)
    {
        auto target = floorDb;

        if (hasNewSamples)
        {
            const auto x = pixelsPerPoint * static_cast<float> (i);
            const auto centreHz = frequencyAt (x);
            const auto magnitude = magnitudeAt (frequencyAt (x - 1.0f), centreHz, frequencyAt (x + 1.0f), binHz) / fullScaleMagnitude;

            // A magnitude that overflowed to infinity counts as silence, like a non-finite sample.
            if (magnitude > 0.0f && std::isfinite (magnitude))
            {
                auto db = std::max (20.0f * std::log10 (magnitude), floorDb);

                if (db > floorDb)
                    db = std::max (db + tiltDbPerOctave * std::log2 (centreHz / tiltPivotHz), floorDb);

                target = db;
            }
        }

        auto& level = levels[i];

        if (target >= level)
            level += (target - level) * riseFraction;
        else
            level = std::max (level - fallDbPerUpdate, target);
    }
}

void SpectrumAnalyser::analyseNewestSamples (int writePosition) noexcept
{
    const auto oldest = static_cast<std::uint32_t> (writePosition) - static_cast<std::uint32_t> (fftSize);

    for (int i = 0; i < fftSize; ++i)
    {
        const auto index = (oldest + static_cast<std::uint32_t> (i)) & static_cast<std::uint32_t> (qm::ScopeBuffer::mask);
        // The ring is filled before the audio path's guard against non-finite output, so a sample
        // may be NaN or infinite. It is taken as it is: the transform spreads it over every bin,
        // and `update` then reads the whole window as silence.
        const auto sample = source->samples[index].load (std::memory_order_relaxed);
        transformInput[static_cast<size_t> (i)] = { sample * window.getUnchecked (i), 0.0f };
    }

    fft.perform (transformInput.data(), transformOutput.data(), false);

    for (size_t bin = 0; bin < magnitudes.size(); ++bin)
        magnitudes[bin] = std::abs (transformOutput[bin]);
}

float SpectrumAnalyser::magnitudeAt (float lowHz, float centreHz, float highHz, float binHz) const noexcept
{
    // A point spanning less than two bins interpolates between the two bins around its centre.
    if (highHz - lowHz < 2.0f * binHz)
    {
        const auto position = std::clamp (centreHz / binHz, 1.0f, static_cast<float> (highestUsedBin - 1));
        const auto bin = static_cast<int> (position);
        const auto fraction = position - static_cast<float> (bin);

        return (1.0f - fraction) * magnitudes[static_cast<size_t> (bin)] + fraction * magnitudes[static_cast<size_t> (bin + 1)];
    }

    // A wider point takes the largest bin in its span, so narrow peaks keep their height.
    const auto lowBin = std::clamp (static_cast<int> (std::floor (lowHz / binHz)), 1, highestUsedBin);
    const auto highBin = std::clamp (static_cast<int> (std::ceil (highHz / binHz)), lowBin, highestUsedBin);
    auto largest = 0.0f;

    for (int bin = lowBin; bin <= highBin; ++bin)
        largest = std::max (largest, magnitudes[static_cast<size_t> (bin)]);

    return largest;
}

juce::Path SpectrumAnalyser::createPath (juce::Rectangle<float> area, bool closed) const
{
    juce::Path path;
    fillPath (path, area, closed);
    return path;
}

void SpectrumAnalyser::fillPath (juce::Path& path, juce::Rectangle<float> area, bool closed) const
{
    path.clear();

    if (levels.empty())
        return;

    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();

    if (closed)
        path.startNewSubPath (x, y + h);

    for (size_t i = 0; i < levels.size(); ++i)
    {
        const auto px = std::min (x + pixelsPerPoint * static_cast<float> (i), x + w);
        const auto py = y + 1.0f + (h - 2.0f) * std::clamp ((topDb - levels[i]) / drawnRangeDb, 0.0f, 1.0f);

        if (i == 0 && ! closed)
            path.startNewSubPath (px, py);
        else
            path.lineTo (px, py);
    }

    if (closed)
    {
        path.lineTo (x + w, y + h);
        path.closeSubPath();
    }
}
} // namespace mw::ui
