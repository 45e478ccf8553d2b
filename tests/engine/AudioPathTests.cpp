/*
 * Tests of the processor's audio path in every quality mode. They check that output does not
 * depend on how the host splits the stream, that bypass ramps to the latency-delayed dry signal
 * and back, and that non-finite input silences one chunk before processing recovers. They also
 * cover channel layouts, the clip indicator, reset, preparation with bad rates, and processing
 * before the first prepare. Most tests render the same input through two processors and compare
 * them with firstDifference, which gives -1 where the buffers agree, optionally from a start
 * sample. The helpers here build constant, delayed and sliced buffers, and check buffers for exact
 * silence or finiteness.
 */
#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

using Access = QuillmontAudioProcessorTestAccess;
using namespace qm::testing;
namespace ids = qm::ParameterIds;

namespace
{
// processBlock takes the MIDI buffer by non-const reference, so a named empty buffer is shared by
// every call.
juce::MidiBuffer noMidi;

// DC input. Once settled it passes the minimum-phase crossover unchanged, so the output stage sees
// this level.
juce::AudioBuffer<float> makeConstant (int numSamples, float value)
{
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

    return buffer;
}

// Models the dry signal after the processor's latency: each channel moves right by delay samples,
// and the first delay samples stay zero.
juce::AudioBuffer<float> delayed (const juce::AudioBuffer<float>& input, int delay)
{
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    output.clear();

    for (int channel = 0; channel < 2; ++channel)
        for (int i = delay; i < input.getNumSamples(); ++i)
            output.setSample (channel, i, input.getSample (channel, i - delay));

    return output;
}

// Copies samples [start, start + n) so that firstDifference can compare one range; start + n must
// stay inside the buffer.
juce::AudioBuffer<float> slice (const juce::AudioBuffer<float>& buffer, int start, int n)
{
    juce::AudioBuffer<float> result (2, n);

    for (int channel = 0; channel < 2; ++channel)
        result.copyFrom (channel, 0, buffer, channel, start, n);

    return result;
}

// Compares with exact zero, since the silenced chunks and the latency lead-in must be exactly
// zero, not merely quiet.
bool isSilent (const juce::AudioBuffer<float>& buffer, int start, int n)
{
    for (int channel = 0; channel < 2; ++channel)
        for (int i = start; i < start + n; ++i)
            if (buffer.getSample (channel, i) != 0.0f)
                return false;

    return true;
}

// Catches NaN as well as either infinity, on every channel the buffer has.
bool isFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

// Each parameter is a QualityMode giving the crossoverHQ and spreadHQ flags, the latency at 48 kHz
// and a name for the test.
class AudioPathModes : public ::testing::TestWithParam<QualityMode>
{
};

std::string modeName (const ::testing::TestParamInfo<QualityMode>& testCase)
{
    return testCase.param.name;
}
} // namespace

//==============================================================================
// With settled parameters the output must not depend on how the host cuts the stream: the chunk
// loop, the dry ring and the crossover's block gathering all carry their state across calls.
TEST_P (AudioPathModes, OutputDoesNotDependOnHostBlockSize)
{
    const auto mode = GetParam();
    const auto input = makeNoise (16384, 7);

    // The reference split is 512, the prepared block size.
    auto reference = makePrepared (mode.crossoverHQ, mode.spreadHQ);
    setBusySettings (*reference);
    const auto expected = render (*reference, input, 512);

    // 1500 is cut into 512 + 512 + 476; 4096 is larger than the prepared size.
    for (const int hostBlock : { 1, 64, 1500, 4096 })
    {
        // A fresh processor for each host block size, so no state carries over from the previous
        // size.
        auto processor = makePrepared (mode.crossoverHQ, mode.spreadHQ);
        setBusySettings (*processor);
        const auto output = render (*processor, input, hostBlock);

        EXPECT_EQ (firstDifference (expected, output), -1) << "host block " << hostBlock;
        EXPECT_TRUE (isFinite (output));
    }
}

TEST_P (AudioPathModes, BypassReachesTheDelayedDrySignalAndReturns)
{
    const auto mode = GetParam();
    constexpr int rampLength = 1440; // floor (0.03 x 48000)
    constexpr int blockSize = 256;
    const auto input = makeNoise (48 * blockSize, 11);

    // Both processors get the same settings, but only the first is bypassed; the reference gives
    // the wet signal for every sample.
    auto processor = makePrepared (mode.crossoverHQ, mode.spreadHQ, 48000.0, blockSize);
    auto reference = makePrepared (mode.crossoverHQ, mode.spreadHQ, 48000.0, blockSize);

    for (auto* p : { processor.get(), reference.get() })
    {
        setBusySettings (*p);
        setParameter (*p, ids::masterWidth, 0.3f); // the wet signal then differs from the dry one
    }

    // 4096 is block 16 of 256 samples, so the bypass change lands exactly on a block start and the
    // ramp begins there.
    constexpr int bypassOn = 4096;
    // 4096 + 3072 = 7168, well past the end of the ramp at 4096 + 1439 = 5535.
    constexpr int bypassOff = bypassOn + 12 * blockSize; // fully bypassed for a while
    static_assert (bypassOff > bypassOn + rampLength);
    // What the fully bypassed output must equal: the input, late by the mode's latency.
    const auto dry = delayed (input, mode.latencyAt48k);

    // Processing is in place, so both buffers start as copies of the input.
    juce::AudioBuffer<float> output (input), wet (input);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        if (start == bypassOn)
            setParameter (*processor, ids::bypass, 1.0f);

        if (start == bypassOff)
            setParameter (*processor, ids::bypass, 0.0f);

        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, blockSize);
        processor->processBlock (block, noMidi);
        juce::AudioBuffer<float> referenceBlock (wet.getArrayOfWritePointers(), 2, start, blockSize);
        reference->processBlock (referenceBlock, noMidi);
    }

    // Before the bypass the two processors must agree exactly.
    EXPECT_EQ (firstDifference (slice (output, 0, bypassOn), slice (wet, 0, bypassOn)), -1);

    // The ramp's last sample is fully dry; the one before is not yet.
    const auto fullyDry = bypassOn + rampLength - 1;
    EXPECT_NE (output.getSample (0, fullyDry - 1), dry.getSample (0, fullyDry - 1));
    // From 5535 up to the return at 7168, the output is exactly the delayed dry signal.
    EXPECT_EQ (firstDifference (slice (output, fullyDry, bypassOff - fullyDry), slice (dry, fullyDry, bypassOff - fullyDry)), -1);

    // The wet path ran underneath all along, so the return lands on exactly the unbypassed output.
    const auto fullyWet = bypassOff + rampLength - 1;
    // The return ramp runs from 7168 to 8607; the sample before 8607 is still mixed.
    EXPECT_NE (output.getSample (0, fullyWet - 1), wet.getSample (0, fullyWet - 1));
    EXPECT_EQ (firstDifference (output, wet, fullyWet), -1);
}

TEST_P (AudioPathModes, NonFiniteInputSilencesItsChunkAndProcessingRecovers)
{
    const auto mode = GetParam();
    constexpr int blockSize = 512;
    auto input = makeNoise (blockSize * 40, 5);
    constexpr int poisonedBlock = 10;
    // NaN on the left channel at sample 5220 and infinity on the right at 5221, both in block 10.
    input.setSample (0, poisonedBlock * blockSize + 100, std::numeric_limits<float>::quiet_NaN());
    input.setSample (1, poisonedBlock * blockSize + 101, std::numeric_limits<float>::infinity());

    auto processor = makePrepared (mode.crossoverHQ, mode.spreadHQ);
    setBusySettings (*processor);
    const auto output = render (*processor, input, blockSize);

    ASSERT_TRUE (isFinite (output));
    // Blocks before the poison must still carry sound.
    EXPECT_FALSE (isSilent (output, 0, poisonedBlock * blockSize));

    // In the standard modes the poisoned block itself is silenced; with latency the bad samples
    // reach the output later, and that chunk is silenced instead.
    int firstSilentBlock = -1;

    // Scans forward from the poisoned block for the first block that is all zeros.
    for (int block = poisonedBlock; block < 40 && firstSilentBlock < 0; ++block)
        if (isSilent (output, block * blockSize, blockSize))
            firstSilentBlock = block;

    ASSERT_GE (firstSilentBlock, poisonedBlock);

    // Without latency, the bad samples come out in their own block.
    if (mode.latencyAt48k == 0)
    {
        EXPECT_EQ (firstSilentBlock, poisonedBlock);
    }

    // Every filter and dry ring was cleared: later blocks equal those of a processor that was
    // reset at the same point.
    auto reference = makePrepared (mode.crossoverHQ, mode.spreadHQ);
    setBusySettings (*reference);
    // The reference never sees the non-finite samples; its poisoned block is fed zeros instead.
    auto clean = input;
    clean.clear (poisonedBlock * blockSize, blockSize);
    juce::AudioBuffer<float> expected (clean);

    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> view (expected.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
        reference->processBlock (view, noMidi);

        // Resetting the reference and zeroing its output at the silenced block mimics what the
        // processor did there.
        if (block == firstSilentBlock)
        {
            reference->reset();
            view.clear();
        }
    }

    // The comparison starts at the silenced block, because with latency the blocks between poison
    // and silence hold different audio in the two renders.
    EXPECT_EQ (firstDifference (output, expected, firstSilentBlock * blockSize), -1);
    // The last ten blocks must be audible again.
    EXPECT_FALSE (isSilent (output, 30 * blockSize, 10 * blockSize));
}

INSTANTIATE_TEST_SUITE_P (AllQualityModes, AudioPathModes, ::testing::ValuesIn (qualityModes), modeName);

//==============================================================================
TEST (AudioPath, LongBlockIsProcessedInChunksOfThePreparedSize)
{
    const auto input = makeNoise (1500, 3);
    auto whole = makePrepared (false, false);
    auto pieces = makePrepared (false, false);

    // A change just before the block starts ramps that run across the chunk boundaries.
    for (auto* p : { whole.get(), pieces.get() })
    {
        // Both processors get the same warm-up noise, so their states match when the settings
        // change.
        auto warmUp = makeNoise (512, 1);
        p->processBlock (warmUp, noMidi);
        setBusySettings (*p);
    }

    // A single 1500-sample call, which the processor must split internally.
    const auto wholeOutput = render (*whole, input, 1500);

    juce::AudioBuffer<float> pieceOutput (input);
    int start = 0;

    // The split that the whole-block call is expected to reproduce: 512 + 512 + 476 = 1500.
    for (const int n : { 512, 512, 476 })
    {
        juce::AudioBuffer<float> view (pieceOutput.getArrayOfWritePointers(), 2, start, n);
        pieces->processBlock (view, noMidi);
        start += n;
    }

    EXPECT_EQ (firstDifference (wholeOutput, pieceOutput), -1);
}

// While widths ramp the band stereo processor runs in 32-sample pieces with the width advanced by
// 32 steps before each; host blocks that are multiples of 32 therefore hear the same ramp.
TEST (AudioPath, WidthRampsAdvanceEvery32Samples)
{
    const auto input = makeNoise (4096, 13);
    juce::AudioBuffer<float> outputs[3];
    int index = 0;

    for (const int hostBlock : { 512, 32, 96 })
    {
        auto processor = makePrepared (false, false);
        setBusySettings (*processor);
        // 1024 samples settle the busy settings before the width changes start their ramps.
        render (*processor, makeNoise (1024, 2), 512);

        setParameter (*processor, ids::width[0], 0.0f);
        setParameter (*processor, ids::width[3], 0.2f);
        setParameter (*processor, ids::masterWidth, 0.9f);
        outputs[index++] = render (*processor, input, hostBlock);

        // 20 ms at 48 kHz: 960 samples, long over after 4096.
        EXPECT_FALSE (Access::bandWidth (*processor, 0).isSmoothing());
        // The band's width target is the band width times the master width: 0.2 x 0.9 = 0.18.
        EXPECT_FLOAT_EQ (Access::bandWidth (*processor, 3).getCurrentValue(), 0.2f * 0.9f);
    }

    EXPECT_EQ (firstDifference (outputs[0], outputs[1]), -1);
    EXPECT_EQ (firstDifference (outputs[0], outputs[2]), -1);
}

TEST (AudioPath, MonoInputFeedsBothChannels)
{
    QuillmontAudioProcessor mono;
    auto layout = mono.getBusesLayout();
    // Only the input bus becomes mono; the output stays stereo.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (mono.setBusesLayout (layout));
    ASSERT_EQ (mono.getTotalNumInputChannels(), 1);
    mono.prepareToPlay (48000.0, 512);
    setBusySettings (mono);

    auto stereo = makePrepared (false, false);
    setBusySettings (*stereo);

    auto input = makeNoise (4096, 9);
    auto duplicated = input;
    // The stereo reference gets the left channel on both sides; the mono processor is given the
    // same two-channel noise, and the test expects only its first channel to count as input.
    duplicated.copyFrom (1, 0, input, 0, 0, input.getNumSamples());

    const auto monoOutput = render (mono, input, 512);
    const auto stereoOutput = render (*stereo, duplicated, 512);

    EXPECT_EQ (firstDifference (monoOutput, stereoOutput), -1);
}

TEST (AudioPath, BuffersWithoutTwoChannelsPassAndExtraChannelsAreCleared)
{
    auto processor = makePrepared (false, false);
    setBusySettings (*processor);

    // A one-channel buffer must come back sample for sample unchanged.
    juce::AudioBuffer<float> single (1, 256);
    single.copyFrom (0, 0, makeNoise (256, 2), 0, 0, 256);
    const auto before = single;
    processor->processBlock (single, noMidi);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (single.getSample (0, i), before.getSample (0, i));

    // With three channels, the third must be cleared while the first still carries processed
    // sound.
    juce::AudioBuffer<float> three (3, 256);
    for (int channel = 0; channel < 3; ++channel)
        three.copyFrom (channel, 0, makeNoise (256, 4), 0, 0, 256);

    processor->processBlock (three, noMidi);
    EXPECT_EQ (three.getMagnitude (2, 0, 256), 0.0f);
    EXPECT_GT (three.getMagnitude (0, 0, 256), 0.0f);
}

TEST (AudioPath, ProcessBlockBypassedCrossfadesToDryAndBack)
{
    constexpr int rampLength = 1440; // floor (0.03 x 48000)
    constexpr int blockSize = 2048;
    auto processor = makePrepared (false, false, 48000.0, blockSize);
    setParameter (*processor, ids::masterWidth, 0.0f); // the wet signal is mono

    const auto input = makeNoise (3 * blockSize, 21);
    auto output = input;
    // Three views over one buffer, so the in-place output of all three calls can be compared
    // against the input at any sample.
    juce::AudioBuffer<float> blocks[] { { output.getArrayOfWritePointers(), 2, 0, blockSize },
                                        { output.getArrayOfWritePointers(), 2, blockSize, blockSize },
                                        { output.getArrayOfWritePointers(), 2, 2 * blockSize, blockSize } };

    processor->processBlock (blocks[0], noMidi);
    // The bypassed call starts the ramp to dry at sample 2048.
    processor->processBlockBypassed (blocks[1], noMidi);
    processor->processBlock (blocks[2], noMidi);

    // 2048 + 1439 = 3487. Both quality flags are off, so there is no latency and the dry signal is
    // the undelayed input.
    const auto toDry = blockSize + rampLength - 1;
    EXPECT_NE (output.getSample (0, toDry - 1), input.getSample (0, toDry - 1));
    EXPECT_EQ (firstDifference (slice (output, toDry, 2 * blockSize - toDry), slice (input, toDry, 2 * blockSize - toDry)), -1);

    const auto toWet = 2 * blockSize + rampLength - 1;
    // The wet signal is mono, so unequal channels at 5534 show that the stereo dry signal is still
    // in the mix; from 5535 on the channels match.
    EXPECT_NE (output.getSample (0, toWet - 1), output.getSample (1, toWet - 1));

    for (int i = toWet; i < 3 * blockSize; ++i)
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
}

//==============================================================================
namespace
{
struct ClipCase
{
    const char* name;
    float level;
    bool limiter;
    bool bypass;
    float expectedPeak; // 0 = only check that nothing exceeds full scale
    // Whether takeClipIndicator should report a clip after the render.
    bool expectClip;
};

// Lets gtest print a case by its name.
std::ostream& operator<< (std::ostream& stream, const ClipCase& value)
{
    return stream << value.name;
}

class ClipIndicator : public ::testing::TestWithParam<ClipCase>
{
};
} // namespace

// A DC level passes the minimum-phase crossover unchanged once settled (the all-passes have unit
// gain at 0 Hz), so the output stage sees the input level.
TEST_P (ClipIndicator, FollowsTheOutputStage)
{
    const auto clipCase = GetParam();
    auto processor = makePrepared (false, false);
    setParameter (*processor, ids::limiter, clipCase.limiter ? 1.0f : 0.0f);
    setParameter (*processor, ids::bypass, clipCase.bypass ? 1.0f : 0.0f);
    processor->prepareToPlay (48000.0, 512); // the bypass starts settled

    // Only the second half is measured, after the crossover has settled on the DC level.
    const auto output = render (*processor, makeConstant (8192, clipCase.level), 512);
    const auto peak = output.getMagnitude (0, 4096, 4096);

    if (clipCase.bypass)
    {
        EXPECT_EQ (peak, clipCase.level); // fully bypassed: the dry signal, untouched
    }
    else
    {
        // With the limiter on, a 1.5 input must come out at full scale; with it off, at 1.5.
        EXPECT_NEAR (peak, clipCase.expectedPeak, 1.0e-4f);
    }

    if (clipCase.limiter && ! clipCase.bypass)
    {
        // The limiter must hold over the whole render, settling included.
        EXPECT_LE (output.getMagnitude (0, 0, 8192), 1.0f);
    }

    // The bypassed case expects a clip with an output of 1.5, so the indicator reports what the
    // output stage sees, not only the wet path.
    EXPECT_EQ (processor->takeClipIndicator(), clipCase.expectClip);
    EXPECT_FALSE (processor->takeClipIndicator()); // taken once
}

// Four cases: below full scale, and over it with the limiter off, the limiter on, and bypass on.
INSTANTIATE_TEST_SUITE_P (Cases,
                          ClipIndicator,
                          ::testing::Values (ClipCase { "BelowFullScale", 0.5f, true, false, 0.5f, false },
                                             ClipCase { "OverWithLimiterOff", 1.5f, false, false, 1.5f, true },
                                             ClipCase { "OverWithLimiterOn", 1.5f, true, false, 1.0f, true },
                                             ClipCase { "OverWhileBypassed", 1.5f, true, true, 1.5f, true }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
TEST (AudioPath, ResetClearsFiltersAndDryRingsButKeepsSmoothers)
{
    // With the linear-phase crossover on, the latency at 48 kHz is 2304 samples.
    auto processor = makePrepared (true, false);
    setParameter (*processor, ids::bypass, 1.0f);
    // Preparing after setting bypass makes the bypass start settled, so the output is the delayed
    // dry signal.
    processor->prepareToPlay (48000.0, 512);

    render (*processor, makeNoise (8192, 1), 512);
    setParameter (*processor, ids::width[0], 0.2f);
    // Width ramps last 960 samples at 48 kHz, so 64 samples leave the ramp running when reset is
    // called.
    render (*processor, makeNoise (64, 1), 64); // a width ramp in progress

    processor->reset();

    EXPECT_TRUE (Access::bandWidth (*processor, 0).isSmoothing());
    // The dry ring is empty again: the delayed dry signal of new input starts with 2304 zeros.
    const auto output = render (*processor, makeConstant (4096, 0.25f), 512);
    EXPECT_TRUE (isSilent (output, 0, 2304));
    // The dry signal arrives exactly at the latency, unscaled, since the processor is fully
    // bypassed.
    EXPECT_EQ (output.getSample (0, 2304), 0.25f);
}

TEST (AudioPath, PrepareWithoutAPositiveRateUses48k)
{
    auto processor = std::make_unique<QuillmontAudioProcessor>();
    setParameter (*processor, ids::crossoverHQ, 1.0f);

    setParameter (*processor, ids::bypass, 1.0f);

    // Zero, a negative rate and NaN must each fall back to 48 kHz.
    for (const double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN() })
    {
        processor->prepareToPlay (rate, 512);
        // The same latency as a real 48 kHz prepare.
        EXPECT_EQ (processor->getLatencySamples(), 2304);

        // The dry delay is prepared for that rate too: bypassed input comes out by the latency.
        const auto output = render (*processor, makeConstant (4096, 0.25f), 512);
        EXPECT_TRUE (isSilent (output, 0, 2304));
        EXPECT_EQ (output.getSample (0, 2304), 0.25f);
    }
}

TEST (AudioPath, BlockCapacityOnlyGrows)
{
    QuillmontAudioProcessor processor;
    // Before any prepare, the capacity is 512.
    EXPECT_EQ (Access::preparedBlockSize (processor), 512);

    processor.prepareToPlay (48000.0, 1024);
    EXPECT_EQ (Access::preparedBlockSize (processor), 1024);

    // A smaller block keeps the capacity at 1024.
    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (Access::preparedBlockSize (processor), 1024);
}

TEST (AudioPath, ProcessesBeforeTheFirstPrepare)
{
    QuillmontAudioProcessor processor;
    setBusySettings (processor);
    // Never prepared, and host blocks of 700 exceed the default 512-sample capacity, so the
    // chunking also runs unprepared.
    const auto output = render (processor, makeNoise (2048, 8), 700);

    EXPECT_TRUE (isFinite (output));
    EXPECT_GT (output.getMagnitude (0, 0, 2048), 0.0f);
}
