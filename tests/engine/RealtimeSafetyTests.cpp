/*
 * Checks that the processor's audio callbacks allocate no heap memory, across a range of settings
 * and live changes. A first test shows that the counter sees allocations at all. Each Scenario
 * then prepares a processor at 48 kHz with 512-sample blocks and applies its setUp once. It feeds
 * one second of two-channel noise in host blocks of the scenario's own size. Before each block,
 * the betweenBlocks hook changes parameters or state outside the counted region, and only the
 * processBlock or processBlockBypassed call is counted; the per-block counts are summed and must
 * total zero.
 */
#include "AllocationCounter.h"
#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

using Access = QuillmontAudioProcessorTestAccess;
using namespace qm::testing;
using qm::ScopedAllocationCounter;
namespace ids = qm::ParameterIds;

TEST (AllocationCounter, SeesOperatorNewAndMalloc)
{
    ScopedAllocationCounter counter;
    // make_unique of a 16-float vector makes two allocations, the vector object and its buffer, so
    // at least 2 must be seen.
    auto vector = std::make_unique<std::vector<float>> (16);
    const auto afterNew = counter.count();
    EXPECT_GE (afterNew, 2);

    // JUCE's HeapBlock allocates with malloc directly.
    if (ScopedAllocationCounter::countsMalloc())
    {
        juce::HeapBlock<float> block (16);
        EXPECT_GT (counter.count(), afterNew);
    }
}

namespace
{
/** One scenario: how to set the processor up, and what to change between the processed blocks. */
struct Scenario
{
    const char* name;
    // Passed with spreadHQ to makePrepared; the prepared block size is always 512, whatever
    // hostBlockSize says.
    bool crossoverHQ;
    bool spreadHQ;
    // Samples per processing call; this may differ from the prepared 512, as in the 4096- and
    // 1-sample scenarios.
    int hostBlockSize;
    // Run once after preparation, before any block is processed.
    std::function<void (QuillmontAudioProcessor&)> setUp;
    // Called before each block with the block's index from 0, outside the counted region.
    std::function<void (QuillmontAudioProcessor&, int block)> betweenBlocks;
    // When true, blocks 0 to 3 of every 8 go through processBlockBypassed and the next 4 through
    // processBlock.
    bool bypassedCall = false;
};

// Lets the test framework print a scenario by its name in failure messages.
std::ostream& operator<< (std::ostream& stream, const Scenario& value)
{
    return stream << value.name;
}

void noChange (QuillmontAudioProcessor&, int) {}
void busy (QuillmontAudioProcessor& p) { setBusySettings (p); }

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> result;

    // One steady scenario per quality mode, with 512-sample blocks and nothing changed between
    // them.
    for (const auto& mode : qualityModes)
        result.push_back ({ mode.name, mode.crossoverHQ, mode.spreadHQ, 512, busy, noChange });

    result.push_back ({ "QualitySwitchBothWays",
                        false,
                        false,
                        512,
                        busy,
                        [] (QuillmontAudioProcessor& p, int block)
                        {
                            // Both HQ switches go on before block 1, and crossover HQ goes off
                            // again before block 30, so switching both ways happens while audio
                            // flows.
                            if (block == 1)
                            {
                                setParameter (p, ids::crossoverHQ, 1.0f);
                                setParameter (p, ids::spreadHQ, 1.0f);
                            }

                            if (block == 30)
                                setParameter (p, ids::crossoverHQ, 0.0f);
                        } });
    result.push_back ({ "BypassCrossfade",
                        true,
                        true,
                        256,
                        busy,
                        [] (QuillmontAudioProcessor& p, int block)
                        {
                            // With 256-sample blocks, bypass turns on before block 2 and off
                            // before block 20, so both crossfade directions are processed.
                            if (block == 2 || block == 20)
                                setParameter (p, ids::bypass, block == 2 ? 1.0f : 0.0f);
                        } });
    result.push_back ({ "ProcessBlockBypassed", false, true, 512, busy, noChange, true });
    result.push_back ({ "RampingWidthsLevelsAndSpreads",
                        false,
                        false,
                        512,
                        busy,
                        [] (QuillmontAudioProcessor& p, int block)
                        {
                            // x steps through 0, 1/7, ... 6/7 and repeats, and each block moves to
                            // another band; master width thus ranges from 1 down to about 0.571
                            // and the band level from 0 to about -10.29.
                            const auto x = static_cast<float> (block % 7) / 7.0f;
                            setParameter (p, ids::width[block % qm::numBands], x);
                            setParameter (p, ids::masterWidth, 1.0f - x * 0.5f);
                            setParameter (p, ids::bandLevel[(block + 1) % qm::numBands], -12.0f * x);
                            setParameter (p, ids::spread[(block + 2) % qm::numBands], x);
                        } });
    result.push_back ({ "FrequencyAndFilterChanges",
                        true,
                        false,
                        512,
                        busy,
                        [] (QuillmontAudioProcessor& p, int block)
                        {
                            // x runs from 0 to 4, so the three crossovers sweep 100-180, 1200-1600
                            // and 6000-7200 and stay in ascending order at every step.
                            const auto x = static_cast<float> (block % 5);
                            setParameter (p, ids::crossover[0], 100.0f + 20.0f * x);
                            setParameter (p, ids::crossover[1], 1200.0f + 100.0f * x);
                            setParameter (p, ids::crossover[2], 6000.0f + 300.0f * x);
                            setParameter (p, ids::monoBelow, 100.0f + 10.0f * x);
                            setParameter (p, ids::sourceMonoBelow, 60.0f + 10.0f * x);
                        } });
    result.push_back ({ "SoloMuteBandBypassLimiter",
                        false,
                        true,
                        512,
                        busy,
                        [] (QuillmontAudioProcessor& p, int block)
                        {
                            // Solo toggles every block, mute every 2 blocks, band bypass every 3
                            // and the limiter every 4, each on a band index shifted by one.
                            setParameter (p, ids::solo[block % qm::numBands], static_cast<float> (block % 2));
                            setParameter (p, ids::mute[(block + 1) % qm::numBands], static_cast<float> ((block / 2) % 2));
                            setParameter (p, ids::bandBypass[(block + 2) % qm::numBands], static_cast<float> ((block / 3) % 2));
                            setParameter (p, ids::limiter, static_cast<float> ((block / 4) % 2));
                            setParameter (p, ids::outputGain, 12.0f);
                        } });
    result.push_back ({ "StateRestoredBeforeAndWhilePlaying",
                        true,
                        false,
                        512,
                        busy,
                        [] (QuillmontAudioProcessor& p, int block)
                        {
                            // A restore brings its own linear-phase design, which the audio thread
                            // takes over at once before any audio and crossfades to while playing.
                            if (block == 0 || block == 10)
                            {
                                const auto state = linearPhaseState (block == 0 ? 1500.0f : 700.0f);
                                p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                            }
                        } });
    // 4096 is eight times the prepared 512; only 11 whole blocks fit in the 48000 samples.
    result.push_back ({ "HostBlocksLargerThanPrepared", true, true, 4096, busy, noChange });
    // 48000 processing calls of one sample each.
    result.push_back ({ "SingleSampleBlocks", true, true, 1, busy, noChange });

    return result;
}

class RealtimeSafety : public ::testing::TestWithParam<Scenario>
{
};
} // namespace

// Parameters are changed outside the counted region (the host's side); only the processing calls
// are counted. Every analysis feed is on, and one block carries a NaN through the guard.
TEST_P (RealtimeSafety, ProcessingAllocatesNothing)
{
    const auto& scenario = GetParam();
    auto processor = makePrepared (scenario.crossoverHQ, scenario.spreadHQ, 48000.0, 512);
    scenario.setUp (*processor);

    processor->getInputScope().active = true;
    processor->getOutputScope().active = true;
    processor->getInputPeakMeter().active = true;
    processor->getOutputPeakMeter().active = true;
    processor->getCorrelation().active = true;
    processor->getStereoScope().active = true;

    constexpr int totalSamples = 48000;
    auto input = makeNoise (totalSamples, 77);
    // Sample 24000 of channel 0 is NaN; with 512-sample blocks it falls inside block 46, which
    // covers samples 23552 to 24063.
    input.setSample (0, totalSamples / 2, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;

    const auto blockSize = scenario.hostBlockSize;
    long allocations = 0;
    int block = 0;

    // Only whole blocks are processed: with 512 that is 93 blocks, and the last 384 samples are
    // left out.
    for (int start = 0; start + blockSize <= totalSamples; start += blockSize, ++block)
    {
        scenario.betweenBlocks (*processor, block);
        // Refers to the input's channel data at offset start and is processed in place; it is
        // built before the counter, so its own construction is not counted.
        juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, blockSize);

        ScopedAllocationCounter counter;

        if (scenario.bypassedCall && block % 8 < 4)
            processor->processBlockBypassed (view, midi);
        else
            processor->processBlock (view, midi);

        allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0);
    // Recorded in the test report, so a pass shows whether malloc was counted or only operator
    // new.
    RecordProperty ("mallocCounted", ScopedAllocationCounter::countsMalloc() ? "yes" : "no, operator new only");
}

// One test per scenario, named by the scenario's name, so every name must consist of valid
// test-name characters.
INSTANTIATE_TEST_SUITE_P (EveryMode, RealtimeSafety, ::testing::ValuesIn (scenarios()), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
