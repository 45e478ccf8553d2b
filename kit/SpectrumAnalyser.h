#pragma once

#include "AnalysisFeeds.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace mw::ui
{
/** The smoothed spectrum of a processor's mono analysis ring, laid out on a logarithmic frequency
    axis: by default the crossover axis (x = ln (f / 20) * width / ln (1100): 20 Hz at the left
    edge, 22 kHz at the right), or the axis of the display that draws it.

    The owner calls `update` once per editor tick and asks for paths when it paints. An update
    analyses the 4096 newest samples with a Hann window only when the ring moved since the previous
    update; otherwise the curve falls toward the floor. Levels carry a tilt of +3 dB per octave
    around 1 kHz, rise by 60 % of the distance per update and fall by at most 2 dB per update.

    Thread safety: the ring is written by the audio thread and read here without a lock. Only the
    ring's `readerPos` is written by the analyser. A window torn by the writer overtaking the copy
    is accepted. A window that holds a non-finite sample reads as silence as a whole for that
    update (the curve falls toward the floor), so one bad block cannot leave the curve at infinity
    or NaN for good (the smoothing would otherwise carry it on).

    Memory: everything but the levels is allocated at construction; the levels are reallocated
    only when the width changes the number of display points. `fillPath` reuses a path's storage.
*/
class SpectrumAnalyser
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;

    /** The level of silence and of a stopped feed, in dB. */
    static constexpr float floorDb = -90.0f;

    /** A logarithmic frequency axis: `lowHz` at x = 0, `highHz` at the axis' full width. */
    struct FrequencyAxis
    {
        float lowHz;
        float highHz;
    };

    /** The crossover strip's axis, 20 Hz to 22 kHz. */
    static constexpr FrequencyAxis crossoverAxis { 20.0f, 22000.0f };

    explicit SpectrumAnalyser (qm::ScopeBuffer& sourceRing);

    /** Recomputes the levels for an axis of `width` pixels (one point every 2 pixels) from the
        newest samples, if any arrived. `sampleRate` should be above 0; anything else reads as
        48 kHz. An axis whose ends are not positive and rising reads as the crossover axis. */
    void update (float width, double sampleRate, FrequencyAxis axis = crossoverAxis);

    /** The curve of the levels in `area`: -6 dB at the top, -78 dB at the bottom (72 dB over the
        height, one pixel of margin at each edge). A closed path adds the bottom edge for filling.
        Empty before the first update. */
    juce::Path createPath (juce::Rectangle<float> area, bool closed) const;

    /** `createPath` into an existing path, reusing its storage. */
    void fillPath (juce::Path& path, juce::Rectangle<float> area, bool closed) const;

    /** The smoothed level in dB of each display point, point i lying at x = 2i. */
    const std::vector<float>& getLevels() const noexcept { return levels; }

    /** The analysis window's coefficients. */
    const juce::Array<float>& getWindow() const noexcept { return window; }

private:
    void analyseNewestSamples (int writePosition) noexcept;
    float magnitudeAt (float lowHz, float centreHz, float highHz, float binHz) const noexcept;

    qm::ScopeBuffer* source;
    juce::dsp::FFT fft { fftOrder };
    juce::Array<float> window;

    /** The windowed samples and their transform. The complex transform is used because the real-only
        one of JUCE's FFTW engine allocates a scratch buffer on every call. */
    std::vector<juce::dsp::Complex<float>> transformInput, transformOutput;

    /** The magnitudes of bins 0 to fftSize / 2 of the latest analysis. */
    std::vector<float> magnitudes;
    std::vector<float> levels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyser)
};
} // namespace mw::ui
