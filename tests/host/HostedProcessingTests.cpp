// Audio through the built bundle as a VST3 host drives it.
#include "HostTestSupport.h"
#include "host/AudioFileReader.h"
#include "host/FloatWavWriter.h"
#include "host/Render.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    struct RateAndBlock
    {
        double sampleRate;
        int blockSize;
    };

    // gtest looks up PrintTo in the parameter's namespace, so failures name the case by its rate
    // and block size instead of dumping the struct's bytes.
    void PrintTo (const RateAndBlock& c, std::ostream* stream)
    {
        *stream << c.sampleRate << " Hz, " << c.blockSize << " samples";
    }

    struct ProcessingAtRateAndBlockSize : public ::testing::TestWithParam<RateAndBlock>
    {
    };

    // A reference instance processes the same input in 512-sample blocks; every sample must agree
    // within 1e-5, so any output that depends on where block boundaries fall shows up as a
    // difference, even with 1-sample blocks.
    TEST_P (ProcessingAtRateAndBlockSize, OutputIsFiniteAndIndependentOfTheBlockSize)
    {
        const auto [sampleRate, blockSize] = GetParam();
        // A fifth of a second: long enough for several of the largest blocks.
        const auto input = makeTestSignal (sampleRate, 0.2);
        constexpr int referenceBlockSize = 512;

        auto instance = createInstance (sampleRate, blockSize);
        auto reference = createInstance (sampleRate, referenceBlockSize);
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (reference, nullptr);

        const auto output = processInBlocks (*instance, input, sampleRate, blockSize);
        const auto expected = processInBlocks (*reference, input, sampleRate, referenceBlockSize);

        // Checked first and fatal, so a non-finite output stops the test with one message before
        // the sample comparison.
        ASSERT_TRUE (allFiniteAndNormal (output));
        // A silent output would match a silent reference, so a non-zero magnitude is required too.
        EXPECT_GT (output.getMagnitude (0, output.getNumSamples()), 0.0f);

        // ASSERT_NEAR stops at the first mismatch, so a block-size dependence reports one channel
        // and sample rather than thousands of failures.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (channel, i), expected.getSample (channel, i), 1.0e-5f)
                    << "channel " << channel << ", sample " << i;
    }

    // Three rates times four block sizes give twelve cases, named like "44100Hz_1"; block 512 is
    // among them, where instance and reference are driven alike.
    INSTANTIATE_TEST_SUITE_P (HostedPlugin,
                              ProcessingAtRateAndBlockSize,
                              ::testing::ValuesIn ([]
                                                   {
                                                       std::vector<RateAndBlock> cases;
                                                       for (auto rate : { 44100.0, 48000.0, 96000.0 })
                                                           for (auto block : { 1, 64, 512, 4096 })
                                                               cases.push_back ({ rate, block });
                                                       return cases; }()),
                              [] (const auto& caseInfo)
                              { return std::to_string (static_cast<int> (caseInfo.param.sampleRate)) + "Hz_" + std::to_string (caseInfo.param.blockSize); });

    // A NaN at sample 10 on the left and an infinity at sample 20 on the right go in first; every
    // later block must be finite, so nothing non-finite may stay in the plug-in's state.
    TEST (HostedPluginProcessing, BlocksAfterANonFiniteBlockAreFinite)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        auto instance = createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> poisoned (2, blockSize);
        poisoned.clear();
        poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
        // The poisoned block's own output is not checked, only the blocks after it.
        instance->processBlock (poisoned, midi);

        const auto signal = makeTestSignal (sampleRate, 0.1);

        // Whole blocks only: 0.1 s at 48 kHz is 4800 samples, giving 18 blocks of 256 (4608
        // samples); the last 192 are not processed.
        for (int start = 0; start + blockSize <= signal.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (2, blockSize);

            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, signal, channel, start, blockSize);

            instance->processBlock (block, midi);
            ASSERT_TRUE (allFiniteAndNormal (block)) << "block starting at " << start;
        }
    }

    // A one-channel file rendered in blocks of 333: 4410 samples make 13 full blocks and 81 left
    // over, yet the stereo output must keep the input's length.
    TEST (HostedPluginProcessing, MonoFileRendersToStereo)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("mono.wav");
        const auto output = scratch.file ("out.wav");
        auto mono = makeTestSignal (44100.0, 0.1);
        // Keeping the existing content retains channel 0 and drops the second channel, leaving a
        // mono buffer.
        mono.setSize (1, mono.getNumSamples(), true);

        juce::String error;
        ASSERT_TRUE (writeWavFile (input, mono, 44100.0, error)) << error;

        RenderOptions options;
        options.blockSize = 333;
        const auto report = renderFile (getModule(), input, output, options, error);
        ASSERT_TRUE (report.has_value()) << error;
        EXPECT_TRUE (report->joinIntoString ("\n").contains ("mono, fed to both channels"));

        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->samples.getNumChannels(), 2);
        EXPECT_EQ (written->samples.getNumSamples(), mono.getNumSamples());
        EXPECT_TRUE (allFiniteAndNormal (written->samples));
    }

    // 0.1 s at 48 kHz is 4800 samples, so at 96 kHz the output should hold 9600, allowed one
    // sample either way.
    TEST (HostedPluginProcessing, RenderAtAnotherRateResamplesTheInput)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("in.wav");
        const auto output = scratch.file ("out.wav");

        juce::String error;
        ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.1), 48000.0, error)) << error;

        RenderOptions options;
        options.sampleRate = 96000.0;
        ASSERT_TRUE (renderFile (getModule(), input, output, options, error).has_value()) << error;

        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->sampleRate, 96000.0);
        EXPECT_NEAR (written->samples.getNumSamples(), 9600, 1);
    }
} // namespace
} // namespace qm::host::test
