/*
 * Checks how the processor turns raw parameter values into DSP settings when a processed block
 * triggers its poll. The poll copies each value into a cache and dispatches only values that
 * changed. The dispatch converts decibels to linear gains and multiplies band widths by the master
 * width. It also holds bypassed bands at full width, sends one crossover update for several
 * frequency changes and keeps the previous setting when a value is NaN. A second group renders the
 * same noise through pairs of settings that the dispatch must treat alike and requires identical
 * output. Private state is reached through the two test-access classes.
 */
#include "AudioTestHelpers.h"
#include "QuillCrossoverTestAccess.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <utility>
#include <vector>

using Access = QuillmontAudioProcessorTestAccess;
using namespace qm::testing;
namespace ids = qm::ParameterIds;

namespace
{
// Shared empty MIDI buffer for every processBlock call; no test here sends MIDI.
juce::MidiBuffer noMidi;

// The processed output is discarded: the block only runs the parameter poll and dispatch.
void processOneBlock (QuillmontAudioProcessor& processor, int numSamples = 512)
{
    auto buffer = makeNoise (numSamples, 17);
    processor.processBlock (buffer, noMidi);
}
} // namespace

TEST (ParameterPoll, FirstCallAppliesEveryValueAndTheNextNone)
{
    QuillmontAudioProcessor processor;
    // All values are set before preparation and before any block, so the first poll must apply
    // every one of them.
    setParameter (processor, ids::inputGain, 6.0f);
    setParameter (processor, ids::outputGain, -4.5f);
    setParameter (processor, ids::bandLevel[1], -6.0f);
    setParameter (processor, ids::width[2], 0.4f);
    setParameter (processor, ids::masterWidth, 0.5f);
    setParameter (processor, ids::spreadAmount, 0.25f);
    setParameter (processor, ids::bandBypass[3], 1.0f);
    setParameter (processor, ids::limiter, 0.0f);
    setParameter (processor, ids::spreadHQ, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    processOneBlock (processor);

    // After the first block, every cached value equals the raw parameter value.
    for (int index = 0; index < qm::numParameters; ++index)
        EXPECT_EQ (Access::cachedValue (processor, index), processor.getValueTreeState().getRawParameterValue (QuillmontAudioProcessor::getParameterIDs()[index])->load()) << index;

    // Levels become linear gains: +6 dB, -4.5 dB and -6 dB.
    EXPECT_FLOAT_EQ (Access::inputGain (processor).gain, 1.9952623f);
    // -4.5 dB is 10^(-4.5/20), about 0.5957; the limiter being off shows up as clipping disabled.
    EXPECT_FLOAT_EQ (Access::outputGain (processor).gain, 0.5956621f);
    EXPECT_FALSE (Access::outputGain (processor).clipEnabled);
    // -6 dB gives 10^(-6/20), about 0.5012.
    EXPECT_FLOAT_EQ (Access::bandLevel (processor, 1).getTargetValue(), 0.5011872f);
    // The band width is scaled by the master width: 0.4 × 0.5 = 0.2, and band 0 at full width
    // gives 1 × 0.5 = 0.5.
    EXPECT_FLOAT_EQ (Access::bandWidth (processor, 2).getTargetValue(), 0.2f);
    EXPECT_FLOAT_EQ (Access::bandWidth (processor, 0).getTargetValue(), 0.5f);
    EXPECT_FLOAT_EQ (Access::bandWidth (processor, 3).getTargetValue(), 1.0f); // bypassed band
    EXPECT_FLOAT_EQ (Access::spreadAmount (processor), 0.25f);
    EXPECT_TRUE (Access::requestedSpreadHQ (processor));
    // The request sequence is saved so the second block can prove the crossover was not asked for
    // a new design.
    const auto requestSeqAfterFirstBlock = qm::QuillCrossoverTestAccess::requestSeq (Access::crossover (processor));

    // The first block starts without ramps.
    EXPECT_FALSE (Access::bandWidth (processor, 2).isSmoothing());
    EXPECT_FALSE (Access::bandLevel (processor, 1).isSmoothing());

    // Overwrite what the dispatch wrote; a poll that re-applied anything would restore it.
    Access::inputGain (processor).gain = 0.125f;
    Access::outputGain (processor).clipEnabled = true;
    Access::masterWidth (processor) = 0.75f;
    Access::spreadAmount (processor) = 0.75f;
    Access::bandBypassed (processor, 3) = false;
    Access::bandLevel (processor, 1).setCurrentAndTargetValue (0.5f);
    Access::bandWidth (processor, 2).setCurrentAndTargetValue (0.5f);

    // No parameter has changed since the first block, so this poll must dispatch nothing.
    processOneBlock (processor);

    EXPECT_EQ (Access::inputGain (processor).gain, 0.125f);
    EXPECT_TRUE (Access::outputGain (processor).clipEnabled);
    EXPECT_EQ (Access::masterWidth (processor), 0.75f);
    EXPECT_EQ (Access::spreadAmount (processor), 0.75f);
    EXPECT_FALSE (Access::bandBypassed (processor, 3));
    EXPECT_EQ (Access::bandLevel (processor, 1).getTargetValue(), 0.5f);
    EXPECT_EQ (Access::bandWidth (processor, 2).getTargetValue(), 0.5f);
    // An unchanged sequence means no crossover frequency was sent again.
    EXPECT_EQ (qm::QuillCrossoverTestAccess::requestSeq (Access::crossover (processor)), requestSeqAfterFirstBlock);
}

TEST (ParameterPoll, PrepareCachesTheQualityFlags)
{
    QuillmontAudioProcessor processor;
    // A processed block comes first, and "Crossover HQ" is then changed after it.
    processOneBlock (processor);
    setParameter (processor, ids::crossoverHQ, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    // Overwrite the request: only a poll that saw "Crossover HQ" as changed would set it again.
    Access::requestedCrossoverHQ (processor) = false;
    // The poll sees no change because prepareToPlay already cached the new flag.
    Access::poll (processor);
    EXPECT_FALSE (Access::requestedCrossoverHQ (processor));
}

// Each crossover update that changes a frequency advances the crossover's request sequence by 2.
TEST (ParameterPoll, ThreeFrequencyChangesCauseOneCrossoverUpdate)
{
    using Crossover = qm::QuillCrossoverTestAccess;
    auto processor = makePrepared (false, false);
    processOneBlock (*processor);
    const auto sequenceBefore = Crossover::requestSeq (Access::crossover (*processor));

    setParameter (*processor, ids::crossover[0], 150.0f);
    setParameter (*processor, ids::crossover[1], 1500.0f);
    setParameter (*processor, ids::crossover[2], 7000.0f);
    processOneBlock (*processor);

    // Three frequency changes in one block advance the sequence by 2, which is one update, and
    // carry all three values.
    EXPECT_EQ (Crossover::requestSeq (Access::crossover (*processor)), sequenceBefore + 2);
    EXPECT_EQ (Crossover::splitHz (Access::crossover (*processor)), (std::array<float, 3> { 150.0f, 1500.0f, 7000.0f }));
    // The dirty flag is cleared once the update is sent.
    EXPECT_FALSE (Access::crossoverDirty (*processor));

    // A further block without changes leaves the sequence where it was.
    processOneBlock (*processor);
    EXPECT_EQ (Crossover::requestSeq (Access::crossover (*processor)), sequenceBefore + 2);
}

TEST (ParameterPoll, BandLevelAtTheBottomOfTheRangeIsSilence)
{
    auto processor = makePrepared (false, false);

    // -120 must map to exactly zero gain and -200 to zero as well. At -119.9 the gain is
    // 10^(-119.9/20), about 1.0116e-6.
    setRawParameter (*processor, ids::bandLevel[0], -120.0f);
    setRawParameter (*processor, ids::bandLevel[1], -119.9f);
    setRawParameter (*processor, ids::bandLevel[2], -200.0f);
    processOneBlock (*processor);

    EXPECT_EQ (Access::bandLevel (*processor, 0).getTargetValue(), 0.0f);
    EXPECT_NEAR (Access::bandLevel (*processor, 1).getTargetValue(), 1.0116e-6f, 1.0e-9f);
    EXPECT_EQ (Access::bandLevel (*processor, 2).getTargetValue(), 0.0f);
}

TEST (ParameterPoll, BypassedBandKeepsFullWidthAndNoSpread)
{
    auto processor = makePrepared (false, false);
    setParameter (*processor, ids::bandBypass[1], 1.0f);
    setParameter (*processor, ids::width[1], 0.3f);
    setParameter (*processor, ids::masterWidth, 0.5f);
    processOneBlock (*processor);

    // The bypassed band stays at 1.0 even though its own width is 0.3 and the master width is 0.5.
    EXPECT_FLOAT_EQ (Access::bandWidth (*processor, 1).getTargetValue(), 1.0f);
    EXPECT_FLOAT_EQ (Access::bandWidth (*processor, 0).getTargetValue(), 0.5f);

    // A later master width change must not reach the bypassed band either.
    setParameter (*processor, ids::masterWidth, 0.8f);
    processOneBlock (*processor);
    EXPECT_FLOAT_EQ (Access::bandWidth (*processor, 1).getTargetValue(), 1.0f);

    setParameter (*processor, ids::bandBypass[1], 0.0f);
    processOneBlock (*processor);
    // Un-bypassing applies the current values: 0.3 × 0.8 = 0.24.
    EXPECT_FLOAT_EQ (Access::bandWidth (*processor, 1).getTargetValue(), 0.24f);
}

TEST (ParameterPoll, ValueThatIsNotANumberKeepsThePreviousSetting)
{
    auto processor = makePrepared (false, false);
    setParameter (*processor, ids::masterWidth, 0.5f);
    processOneBlock (*processor);

    // NaN is written into a width, a level, a gain, a mono-below frequency and a crossover
    // frequency.
    for (const auto* id : { ids::masterWidth, ids::bandLevel[0], ids::inputGain, ids::monoBelow, ids::crossover[1] })
        setRawParameter (*processor, id, std::numeric_limits<float>::quiet_NaN());

    auto buffer = makeNoise (4096, 3);
    processor->processBlock (buffer, noMidi);

    // The previous master width and the default band level survive, and both channels still carry
    // signal.
    EXPECT_EQ (Access::masterWidth (*processor), 0.5f);
    EXPECT_EQ (Access::bandLevel (*processor, 0).getTargetValue(), 1.0f);
    EXPECT_GT (buffer.getMagnitude (0, 0, 4096), 0.0f);
    EXPECT_GT (buffer.getMagnitude (1, 0, 4096), 0.0f);
}

//==============================================================================
// Parameter values that the dispatch must treat alike produce identical audio.
namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// Two setting lists, a and b, are applied at sampleRate on top of the busy settings; each must
// produce the same audio.
struct Equivalence
{
    const char* name;
    double sampleRate;
    Settings a, b;
};

std::ostream& operator<< (std::ostream& stream, const Equivalence& equivalence)
{
    return stream << equivalence.name;
}

class EquivalentSettings : public ::testing::TestWithParam<Equivalence>
{
};
} // namespace

TEST_P (EquivalentSettings, ProduceIdenticalOutput)
{
    const auto& equivalence = GetParam();
    const auto input = makeNoise (8192, 31);

    const auto run = [&] (const Settings& settings)
    {
        // A fresh processor for each run, so the two renders share no state.
        auto processor = makePrepared (false, false, equivalence.sampleRate);
        setBusySettings (*processor);

        for (const auto& [id, value] : settings)
            setRawParameter (*processor, id, value);

        return render (*processor, input, 512);
    };

    // A firstDifference of -1 is taken to mean the two renders have no differing sample.
    EXPECT_EQ (firstDifference (run (equivalence.a), run (equivalence.b)), -1);
}

// The cases cover several mappings. A mono-below frequency under 20 Hz acts as 20. At 800 Hz,
// whose Nyquist is 400, a mono-below of 500 acts as 392. A source mono-below under 20 turns it
// off. Solo overrides mute on the same band.
INSTANTIATE_TEST_SUITE_P (
    Dispatch,
    EquivalentSettings,
    ::testing::Values (
        // Halving is exact in binary, so 0.6 x 0.5 is the float 0.3.
        Equivalence { "SpreadTimesSpreadAmount",
                      48000.0,
                      { { ids::spreadAmount, 0.5f }, { ids::spread[0], 0.6f }, { ids::spread[1], 1.0f }, { ids::spread[2], 0.8f }, { ids::spread[3], 0.4f } },
                      { { ids::spreadAmount, 1.0f }, { ids::spread[0], 0.3f }, { ids::spread[1], 0.5f }, { ids::spread[2], 0.4f }, { ids::spread[3], 0.2f } } },
        Equivalence { "MonoBelowRaisedTo20Hz", 48000.0, { { ids::monoBelow, 10.0f } }, { { ids::monoBelow, 20.0f } } },
        Equivalence { "MonoBelowLimitedBelowNyquist", 800.0, { { ids::monoBelow, 500.0f } }, { { ids::monoBelow, 392.0f } } },
        Equivalence { "SourceMonoBelowUnder20IsOff", 48000.0, { { ids::sourceMonoBelow, 19.9f } }, { { ids::sourceMonoBelow, 0.0f } } },
        Equivalence { "SoloWinsOverMute", 48000.0, { { ids::solo[1], 1.0f }, { ids::mute[1], 1.0f } }, { { ids::solo[1], 1.0f } } }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });
