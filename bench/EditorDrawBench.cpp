// The product editor's drawing cost with the software renderer at 100 %: a full repaint of the
// whole content into an image, and one steady 33 ms editor tick while audio feeds the meters, scope
// and analyser: the refresh from the processor plus repainting exactly the areas it marked dirty,
// clipped as a window's repaint would be. Audio processing between ticks is not timed.
// Targets: a full repaint within 10 ms, a tick within 3 ms (a tenth of the tick) on average.

#include "QuillmontAudioProcessor.h"
#include "QuillmontAudioProcessorEditor.h"
#include "QuillmontContent.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr double benchSampleRate = 48000.0;
/** One editor tick of audio at 48 kHz: 33 ms. */
constexpr int samplesPerTick = 1584;
constexpr int benchBlockSize = 528; // three blocks a tick

/** Collects the areas that the content and its children ask to have redrawn, as the window's peer
    would; the content owns it once installed. */
struct DirtyAreas : juce::CachedComponentImage
{
    explicit DirtyAreas (juce::Component& c) :
        component (c) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::Component& component;
    juce::RectangleList<int> areas;
};

/** An open editor on a prepared processor, drawn into an image of the content's size. */
struct OpenEditor
{
    OpenEditor()
    {
        processor.setRateAndBufferSizeDetails (benchSampleRate, benchBlockSize);
        processor.prepareToPlay (benchSampleRate, benchBlockSize);
        QuillmontAudioProcessorEditor::installAsProcessorEditor();
        editor.reset (processor.createEditor());
        content = dynamic_cast<QuillmontAudioProcessorEditor&> (*editor).getQuillmontContent();
        jassert (content != nullptr);
        content->setVisible (true);

        // Wide noise, with the right channel partly independent: every meter, the scope and the
        // analyser have something to draw.
        juce::Random random (7);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto common = random.nextFloat() - 0.5f;
            audio.setSample (0, i, common);
            audio.setSample (1, i, 0.6f * common + 0.4f * (random.nextFloat() - 0.5f));
        }
    }

    ~OpenEditor()
    {
        editor.reset();
    }

    void feedOneTick()
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < samplesPerTick; start += benchBlockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, benchBlockSize);
            processor.processBlock (block, midi);
        }
    }

    juce::ScopedJuceInitialiser_GUI gui;
    QuillmontAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    QuillmontContent* content = nullptr;
    juce::AudioBuffer<float> audio { 2, samplesPerTick };
    juce::Image image { juce::Image::ARGB, QuillmontContent::contentWidth, QuillmontContent::contentHeight, true, juce::SoftwareImageType() };
};

void BM_EditorFullRepaint (benchmark::State& state)
{
    OpenEditor open;

    for (auto _ : state)
    {
        juce::Graphics g (open.image);
        open.content->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (open.image.getPixelAt (520, 213));
    }
}

void BM_EditorSteadyTick (benchmark::State& state)
{
    OpenEditor open;
    auto* dirty = new DirtyAreas (*open.content);
    open.content->setCachedComponentImage (dirty);

    const auto tick = [&]
    {
        open.content->refreshFromProcessor();

        if (! dirty->areas.isEmpty())
        {
            juce::Graphics g (open.image);
            g.reduceClipRegion (dirty->areas);
            open.content->paintEntireComponent (g, false);
            dirty->areas.clear();
        }
    };

    // Past the first ticks, which fill the meters' and scope's history.
    for (int i = 0; i < 30; ++i)
    {
        open.feedOneTick();
        tick();
    }

    juce::int64 dirtyPixels = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        open.feedOneTick();
        state.ResumeTiming();

        open.content->refreshFromProcessor();

        for (const auto& area : dirty->areas)
            dirtyPixels += area.getWidth() * area.getHeight();

        if (! dirty->areas.isEmpty())
        {
            juce::Graphics g (open.image);
            g.reduceClipRegion (dirty->areas);
            open.content->paintEntireComponent (g, false);
            dirty->areas.clear();
        }
    }

    state.counters["dirtyPixelsPerTick"] = benchmark::Counter (static_cast<double> (dirtyPixels), benchmark::Counter::kAvgIterations);
}
} // namespace

BENCHMARK (BM_EditorFullRepaint)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_EditorSteadyTick)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
