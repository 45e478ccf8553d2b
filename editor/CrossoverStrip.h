#pragma once

#include "FreqField.h"
#include "MonoLine.h"
#include "SpectrumAnalyser.h"
#include "SplitLine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class ProductHost;

namespace qm::ui
{
/** The crossover editor of the control strip: one logarithmic frequency axis from 20 Hz to 22 kHz
    across its width, showing the four bands as tinted regions over the live input spectrum, a split
    line and a frequency field per crossover, and the two mono-below lines along the top and bottom
    edges with their dashed markers across the bands.

    The strip has no timer: the refresh cycle calls `update` once per editor tick, which analyses
    the input, moves the handles when a crossover changed, fades the frequency fields in while the
    pointer is over the bands (and out after it left), and repaints. Dragged and typed crossovers
    stay a factor 1 / 0.71 apart from each other and from 25 Hz and 22 kHz; automation and presets
    are not held to that.

    Message thread only; the spectrum is read from the processor's input ring without a lock.
*/
class CrossoverStrip : public juce::Component
{
public:
    static constexpr int numCrossovers = 3;

    CrossoverStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameters);
    ~CrossoverStrip() override;

    /** Called on every editor tick by the refresh cycle. */
    void update();

    /** The value that crossover k (0 to 2) may take for a wish of `hz`: at least a factor 1 / 0.71
        from its neighbours and the edges 25 Hz and 22 kHz. Where the neighbours leave no room
        (crossovers out of order), only the edges apply. */
    float constrainCrossover (int k, float hz) const;

    /** Places the split lines and frequency fields at the current crossover values. */
    void layoutHandles();

    void paint (juce::Graphics& g) override;
    void resized() override;

    SplitLine& getSplitLine (int k) { return *splitLines[static_cast<size_t> (k)]; }
    mw::ui::FreqField& getFreqField (int k) { return *freqFields[static_cast<size_t> (k)]; }
    MonoLine& getSpreadMonoLine() noexcept { return spreadMonoLine; }
    MonoLine& getSourceMonoLine() noexcept { return sourceMonoLine; }
    const mw::ui::SpectrumAnalyser& getAnalyser() const noexcept { return *analyser; }
    float getFieldAlpha() const noexcept { return fieldAlpha; }

    /** The rectangle of the band regions, the spectrum and the split lines. */
    juce::Rectangle<int> getInnerArea() const;

private:
    float getCrossoverHz (int k) const;
    bool wantsFieldsShown() const;
    void drawMonoMarker (juce::Graphics& g, const MonoLine& line) const;

    std::array<std::unique_ptr<SplitLine>, numCrossovers> splitLines;
    std::array<std::unique_ptr<mw::ui::FreqField>, numCrossovers> freqFields;
    MonoLine spreadMonoLine;
    MonoLine sourceMonoLine;
    juce::AudioProcessorValueTreeState& parameters;
    std::array<juce::RangedAudioParameter*, numCrossovers> crossoverParameters {};
    std::unique_ptr<mw::ui::SpectrumAnalyser> analyser;
    float fieldAlpha = 0.0f;
    std::array<float, numCrossovers> shownCrossoverHz { -1.0f, -1.0f, -1.0f };

    // Built again on every paint, their storage kept.
    juce::Path spectrumFill, spectrumLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverStrip)
};
} // namespace qm::ui
