// Crossover frequencies that reach a running processor from a state restore or, in an offline render,
// from the host's automation: the linear-phase filters must keep up with the render, however fast
// it runs.
#include "AudioTestHelpers.h"
#include "QuillCrossoverTestAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

void expectSameFrom (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& expected, int from)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = from; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
}

//==============================================================================
// The host restores a state on its message thread while its audio thread renders as fast as it can.
// Blocks that start once the restore has returned use the restored frequencies: one crossover block
// later, the output is that of a processor that had the state from the start (the bands' FIR output
// depends only on the input and the filters, and the rest of the default path keeps no memory).
// Only one frequency changes, so the audio thread can never see half of the restore's values.
class ThreadedStateRestore : public ::testing::TestWithParam<bool>
{
};

TEST_P (ThreadedStateRestore, BlocksAfterItUseTheRestoredFrequencies)
{
    const auto offline = GetParam();
    // Room for however long the restore takes; the render stops a little after it.
    constexpr int maxBlocks = 4000, blocksAfterRestore = 20;
    auto input = makeNoise (maxBlocks * blockSize, 31);
    const auto state = linearPhaseState (1500.0f);

    auto processor = makePrepared (true, false, sampleRate, blockSize);
    processor->setNonRealtime (offline);
    auto output = input;
    std::atomic<int> blocksDone { 0 }, stopAt { maxBlocks };

    std::thread audioThread ([&]
                             {
                                 for (int block = 0; block < stopAt.load(); ++block)
                                 {
                                     renderBlock (*processor, output, block);
                                     blocksDone.store (block + 1);
                                 } });

    while (blocksDone.load() < 20)
        std::this_thread::yield();

    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    const auto doneAtRestore = blocksDone.load();
    stopAt.store (doneAtRestore + blocksAfterRestore);
    audioThread.join();

    const auto numBlocks = blocksDone.load();
    ASSERT_GE (numBlocks, doneAtRestore + blocksAfterRestore) << "the restore took longer than the whole input";

    QuillmontAudioProcessor reference;
    reference.setNonRealtime (offline);
    reference.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    reference.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> rendered (input.getArrayOfWritePointers(), 2, 0, numBlocks * blockSize), outputRendered (output.getArrayOfWritePointers(), 2, 0, numBlocks * blockSize);
    const auto expected = render (reference, rendered, blockSize);

    EXPECT_GT (firstDifference (outputRendered, expected), 0) << "the states sound different before the restore";
    expectSameFrom (outputRendered, expected, (doneAtRestore + 1) * blockSize + crossoverBlock);
}

INSTANTIATE_TEST_SUITE_P (Render, ThreadedStateRestore, ::testing::Values (false, true), [] (const auto& caseInfo)
                          { return std::string (caseInfo.param ? "Offline" : "RealTime"); });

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
