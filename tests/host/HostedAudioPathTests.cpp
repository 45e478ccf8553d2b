// The audio path of the built bundle, as a VST3 host sees it.
#include "HostTestSupport.h"
#include "host/AudioFiles.h"
#include "host/PluginLatency.h"
#include "host/Render.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    //==============================================================================
    struct LatencyCase
    {
        double sampleRate;
        bool spreadHQ, crossoverHQ;
        int expectedLatency;
    };

    void PrintTo (const LatencyCase& c, std::ostream* stream)
    {
        *stream << c.sampleRate << " Hz" << (c.spreadHQ ? ", Spread HQ" : "") << (c.crossoverHQ ? ", Crossover HQ" : "");
    }

    const LatencyCase latencyCases[] {
        { 48000.0, false, false, 0 },
        { 44100.0, true, false, 221 },
        { 48000.0, true, false, 240 },
        { 96000.0, true, false, 480 },
        { 44100.0, false, true, 2304 },
        { 48000.0, false, true, 2304 },
        { 96000.0, false, true, 4608 },
        { 192000.0, false, true, 9216 },
        { 48000.0, true, true, 2544 },
    };

    struct QualityModeLatency : public ::testing::TestWithParam<LatencyCase>
    {
    };

    TEST_P (QualityModeLatency, IsReportedByPrepareToPlay)
    {
        const auto& c = GetParam();
        auto instance = createInstance (c.sampleRate, 512);
        ASSERT_NE (instance, nullptr);

        parameterNamed (*instance, "Spread High Quality").setValueNotifyingHost (c.spreadHQ ? 1.0f : 0.0f);
        parameterNamed (*instance, "Crossover High Quality").setValueNotifyingHost (c.crossoverHQ ? 1.0f : 0.0f);
        instance->prepareToPlay (c.sampleRate, 512);

        EXPECT_EQ (queryLatencySamples (*instance), c.expectedLatency);

        // The rendered output is finite in every mode.
        const auto output = processInBlocks (*instance, makeTestSignal (c.sampleRate, 0.1), c.sampleRate, 512);
        EXPECT_TRUE (allFiniteAndNormal (output));
    }

    INSTANTIATE_TEST_SUITE_P (HostedPlugin, QualityModeLatency, ::testing::ValuesIn (latencyCases), [] (const auto& caseInfo)
                              { return std::to_string (static_cast<int> (caseInfo.param.sampleRate)) + (caseInfo.param.spreadHQ ? "_SpreadHQ" : "")
                                       + (caseInfo.param.crossoverHQ ? "_CrossoverHQ" : "") + (caseInfo.param.spreadHQ || caseInfo.param.crossoverHQ ? "" : "_Standard"); });

    // The plug-in reports a latency change from its own message thread; the host takes the
    // notification in its message loop.
    TEST (ThreadedHostedLatency, SwitchWhileProcessingReachesTheHost)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 480;
        auto instance = createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);
        ASSERT_EQ (queryLatencySamples (*instance), 0);

        parameterNamed (*instance, "Spread High Quality").setValueNotifyingHost (1.0f);

        // Blocks of 10 ms: the fade-out, the mute and the 20 ms timer need far fewer than ten seconds.
        EXPECT_EQ (waitForHostLatency (*instance, 240, blockSize), 240);
        EXPECT_EQ (queryLatencySamples (*instance), 240);
    }

    TEST (HostedPluginRender, LinearPhaseLatencyIsRemovedFromTheOutput)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("impulse.wav");
        const auto output = scratch.file ("out.wav");
        constexpr double sampleRate = 48000.0;
        constexpr int impulseAt = 24000, length = 48000;

        juce::AudioBuffer<float> impulse (2, length);
        impulse.clear();
        impulse.setSample (0, impulseAt, 0.5f);
        impulse.setSample (1, impulseAt, 0.5f);

        juce::String error;
        ASSERT_TRUE (writeWavFile (input, impulse, sampleRate, error)) << error;

        // Without spread the linear-phase bands sum to a pure delay, which the render removes.
        RenderOptions options;
        options.settings = { "Crossover HQ=On", "Spread Amount=0" };
        const auto report = renderFile (getModule(), input, output, options, error);
        ASSERT_TRUE (report.has_value()) << error;
        EXPECT_TRUE (report->joinIntoString ("\n").contains ("Latency:     2304 samples")) << report->joinIntoString ("\n");

        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = written->samples.getReadPointer (channel);
            const auto peakAt = static_cast<int> (std::max_element (samples, samples + length, [] (float a, float b)
                                                                    { return std::abs (a) < std::abs (b); })
                                                  - samples);
            EXPECT_EQ (peakAt, impulseAt) << "channel " << channel;
            EXPECT_NEAR (samples[impulseAt], 0.5f, 0.05f) << "channel " << channel;
        }
    }

    //==============================================================================
    TEST (HostedPluginProcessing, NonFiniteBlockIsSilencedAndLaterBlocksRecover)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        auto instance = createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (sampleRate, blockSize);

        const auto signal = makeTestSignal (sampleRate, 0.1);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, blockSize, blockSize);

        block.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        instance->processBlock (block, midi);

        EXPECT_EQ (block.getMagnitude (0, 0, blockSize), 0.0f);
        EXPECT_EQ (block.getMagnitude (1, 0, blockSize), 0.0f);

        float laterPeak = 0.0f;

        for (int start = 2 * blockSize; start + blockSize <= signal.getNumSamples(); start += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, signal, channel, start, blockSize);

            instance->processBlock (block, midi);
            ASSERT_TRUE (allFiniteAndNormal (block)) << "block starting at " << start;
            laterPeak = std::max (laterPeak, block.getMagnitude (0, 0, blockSize));
        }

        EXPECT_GT (laterPeak, 0.1f);
    }
} // namespace
} // namespace qm::host::test
