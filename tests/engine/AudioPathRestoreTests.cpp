// Crossover frequencies that reach a running processor from a state restore or, in an offline render,
// from the host's automation: the linear-phase filters must keep up with the render, however fast
// it runs, and come in without a cut once audio has run.
#include "AudioTestHelpers.h"
#include "QuillCrossoverTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using Access = QuillmontAudioProcessorTestAccess;
using CrossoverAccess = qm::QuillCrossoverTestAccess;
using namespace qm::testing;
namespace ids = qm::ParameterIds;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
/** The linear-phase crossover's block: a takeover starts with the first block completed after it. */
constexpr int crossoverBlock = 256;

/** Processes one host block of the buffer in place. */
void renderBlock (QuillmontAudioProcessor& processor, juce::AudioBuffer<float>& buffer, int block)
{
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock (view, midi);
}

/** The host state of a processor with the linear-phase crossover, "Band 2 Level" at -24 dB so that
    the split is heard (with every band at 0 dB the bands add up to the delayed input, whatever the
    filters), and the given middle crossover frequency. Nothing after the crossover keeps memory with
    the default widths and spreads. */
juce::MemoryBlock audibleSplitState (float crossover2Hz)
{
    QuillmontAudioProcessor source;
    setParameter (source, ids::crossoverHQ, 1.0f);
    setParameter (source, ids::bandLevel[1], -24.0f);
    setParameter (source, ids::crossover[1], crossover2Hz);

    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

void restore (QuillmontAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

/** A processor given the state before it is prepared, as a host opening a project does. */
std::unique_ptr<QuillmontAudioProcessor> preparedWith (const juce::MemoryBlock& state, bool offline)
{
    auto processor = std::make_unique<QuillmontAudioProcessor>();
    processor->setNonRealtime (offline);
    restore (*processor, state);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** The output went from the old sound to the new one over one crossover block, starting somewhere
    in [earliest, latest]: up to the start it is the old sound, over the block it moves linearly to
    the new one (1 - (k + 1) / 256 of the distance left at sample k), and after it it is the new
    sound. The band outputs are differences of filter outputs, and everything after the crossover is
    linear and without memory here, so the output mixes the two sounds with the fade's weights. */
void expectCrossfade (const juce::AudioBuffer<float>& output,
                      const juce::AudioBuffer<float>& oldSound,
                      const juce::AudioBuffer<float>& newSound,
                      int earliest,
                      int latest)
{
    const auto start = firstDifference (output, oldSound);
    ASSERT_GE (start, earliest) << "changed before the restore";
    ASSERT_LE (start, latest) << "not taken over by the first block after the restore";
    ASSERT_LE (start + crossoverBlock, output.getNumSamples());

    double left = 0.0, fadeLeft = 0.0, distance = 0.0;

    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < crossoverBlock; ++k)
        {
            const auto i = start + k;
            const auto d = static_cast<double> (oldSound.getSample (channel, i)) - newSound.getSample (channel, i);
            const auto e = static_cast<double> (output.getSample (channel, i)) - newSound.getSample (channel, i);
            const auto weight = static_cast<double> (k + 1) / crossoverBlock;
            left += e * e;
            fadeLeft += (1.0 - weight) * (1.0 - weight) * d * d;
            distance += d * d;
        }

    ASSERT_GT (distance, 0.0) << "the two sounds are alike";
    // A cut leaves nothing of the distance; the fade about 0.58 of it over the block.
    EXPECT_NEAR (std::sqrt (left / distance), std::sqrt (fadeLeft / distance), 0.02) << "a crossfade over one block, from sample " << start;
    EXPECT_EQ (firstDifference (output, newSound, start + crossoverBlock), -1) << "the new sound after the fade";
}

//==============================================================================
// The host restores a state on its message thread while its audio thread renders as fast as it can
// (a user preset, an undo, an A/B compare). Audio has run, so the restored frequencies come in over
// the same one-block crossfade as an automated change, by the first crossover block that completes
// after the restore at the latest; in real time and offline alike. Only one frequency changes, so
// the audio thread can never see half of the restore's values.
class ThreadedStateRestore : public ::testing::TestWithParam<bool>
{
protected:
    /** Renders into output on a thread of its own while restoreNow runs on this one, until
        blocksAfterRestore blocks have started after it returned; returns the blocks done before it
        began and when it returned. With startTogether the render starts with the restore, else
        twenty blocks earlier. */
    template <typename Restore>
    std::pair<int, int> renderAround (QuillmontAudioProcessor& processor, juce::AudioBuffer<float>& output, bool startTogether, Restore&& restoreNow)
    {
        std::atomic<int> blocksDone { 0 }, stopAt { maxBlocks };
        std::atomic<bool> go { ! startTogether };

        std::thread audioThread ([&]
                                 {
                                     while (! go.load())
                                         std::this_thread::yield();

                                     for (int block = 0; block < stopAt.load(); ++block)
                                     {
                                         renderBlock (processor, output, block);
                                         blocksDone.store (block + 1);
                                     } });

        if (! startTogether)
            while (blocksDone.load() < 20)
                std::this_thread::yield();

        go.store (true);
        const auto doneBeforeRestore = blocksDone.load();
        restoreNow();
        const auto doneAtRestore = blocksDone.load();
        stopAt.store (std::min (maxBlocks, doneAtRestore + blocksAfterRestore));
        audioThread.join();
        numBlocks = blocksDone.load();
        EXPECT_GE (numBlocks, doneAtRestore + blocksAfterRestore) << "the restore took longer than the whole input";
        return { doneBeforeRestore, doneAtRestore };
    }

    /** Renders the first numBlocks blocks of the input through a processor given the state before
        preparation. */
    juce::AudioBuffer<float> reference (const juce::MemoryBlock& state, const juce::AudioBuffer<float>& input) const
    {
        auto processor = preparedWith (state, GetParam());
        juce::AudioBuffer<float> output (2, numBlocks * blockSize);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, 0, input, channel, 0, output.getNumSamples());

        for (int block = 0; block < numBlocks; ++block)
            renderBlock (*processor, output, block);

        return output;
    }

    static juce::AudioBuffer<float> firstBlocks (juce::AudioBuffer<float>& buffer, int blocks)
    {
        return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), 2, 0, blocks * blockSize);
    }

    // Room for however long the restore takes; the render stops a little after it.
    static constexpr int maxBlocks = 4000, blocksAfterRestore = 20;
    int numBlocks = 0;
};

TEST_P (ThreadedStateRestore, WhilePlayingIsCrossfadedInByTheNextBlock)
{
    const auto offline = GetParam();
    auto input = makeNoise (maxBlocks * blockSize, 31);
    const auto oldState = audibleSplitState (1000.0f), newState = audibleSplitState (1500.0f);
    auto processor = preparedWith (oldState, offline);
    auto output = input;

    const auto [doneBeforeRestore, doneAtRestore] = renderAround (*processor, output, false, [&]
                                                                  { restore (*processor, newState); });

    // At the latest, the crossover block that ends half-way through the first host block started
    // after the restore takes the design over; its output follows it.
    auto rendered = firstBlocks (output, numBlocks);
    expectCrossfade (rendered, reference (oldState, input), reference (newState, input), doneBeforeRestore * blockSize, (doneAtRestore + 1) * blockSize + crossoverBlock);
}

// The restore races the host's first block after preparation: it may find no audio processed yet
// and ask for a takeover at once, while blocks run before its design is ready. Either the restored
// filters sound from the first block, or, once anything came out of the filters, they are
// crossfaded in: never cut in. Repeated to meet both orders.
TEST_P (ThreadedStateRestore, RacingTheFirstBlockSoundsAtOnceOrCrossfades)
{
    const auto offline = GetParam();
    auto input = makeNoise (maxBlocks * blockSize, 33);
    const auto oldState = audibleSplitState (1000.0f), newState = audibleSplitState (1500.0f);
    constexpr int attempts = 8;

    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        SCOPED_TRACE ("attempt " + std::to_string (attempt));
        auto processor = preparedWith (oldState, offline);
        auto output = input;

        const auto [doneBeforeRestore, doneAtRestore] = renderAround (*processor, output, true, [&]
                                                                      { restore (*processor, newState); });
        juce::ignoreUnused (doneBeforeRestore);

        auto rendered = firstBlocks (output, numBlocks);
        const auto newSound = reference (newState, input);

        if (firstDifference (rendered, newSound) == -1)
            continue; // At once, before anything came out of the filters.

        expectCrossfade (rendered, reference (oldState, input), newSound, 0, (doneAtRestore + 1) * blockSize + crossoverBlock);
    }
}

INSTANTIATE_TEST_SUITE_P (Render, ThreadedStateRestore, ::testing::Values (false, true), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param ? "Offline" : "RealTime"); });

//==============================================================================
// Offline, host automation in the first block after a restore before audio replaces the restored
// design before any block took it over: the newer design still takes over at once, so the render
// equals one of a processor that had those frequencies from the start.
TEST (OfflineRender, AutomationInTheFirstBlockAfterARestoreBeforeAudioSoundsAtOnce)
{
    constexpr int numBlocks = 12;
    const auto input = makeNoise (numBlocks * blockSize, 34);
    auto processor = preparedWith (audibleSplitState (1000.0f), true);
    restore (*processor, audibleSplitState (1500.0f));
    setParameter (*processor, ids::crossover[1], 2000.0f);

    const auto output = render (*processor, input, blockSize);
    const auto expected = render (*preparedWith (audibleSplitState (2000.0f), true), input, blockSize);
    EXPECT_GT (firstDifference (output, render (*preparedWith (audibleSplitState (1500.0f), true), input, blockSize)), 0);
    EXPECT_EQ (firstDifference (output, expected), -1);
}

//==============================================================================
// Offline, a frequency change from the host's automation is designed before the render goes on: the
// render equals a real-time one that gave the design thread all the time it needed.
TEST (OfflineRender, WaitsForTheDesignOfAFrequencyChange)
{
    constexpr int numBlocks = 40, changeAtBlock = 10;
    const auto input = makeNoise (numBlocks * blockSize, 32);

    auto offline = makePrepared (true, false, sampleRate, blockSize);
    auto patient = makePrepared (true, false, sampleRate, blockSize);
    offline->setNonRealtime (true);
    auto output = input, expected = input;

    for (int block = 0; block < numBlocks; ++block)
    {
        if (block == changeAtBlock)
        {
            for (auto* processor : { offline.get(), patient.get() })
                setParameter (*processor, ids::crossover[1], 1500.0f);

            // The real-time processor publishes the change and waits for the design thread.
            Access::poll (*patient);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

            while (! CrossoverAccess::bankPending (Access::crossover (*patient)) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            ASSERT_TRUE (CrossoverAccess::bankPending (Access::crossover (*patient)));
        }

        renderBlock (*offline, output, block);
        renderBlock (*patient, expected, block);
    }

    EXPECT_EQ (CrossoverAccess::designedHz (Access::crossover (*offline))[1], 1500.0f);
    EXPECT_EQ (firstDifference (output, expected), -1);
}
} // namespace
