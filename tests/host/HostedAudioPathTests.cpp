// The audio path of the built bundle, as a VST3 host sees it.
#include "HostTestSupport.h"
#include "host/AudioFileReader.h"
#include "host/FloatWavWriter.h"
#include "host/PluginLatency.h"
#include "host/PluginState.h"
#include "host/Render.h"
#include "host/TestSignal.h"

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
        // The latency in samples that the plug-in reports once it is prepared with these modes.
        int expectedLatency;
    };

    void PrintTo (const LatencyCase& c, std::ostream* stream)
    {
        *stream << c.sampleRate << " Hz" << (c.spreadHQ ? ", Spread HQ" : "") << (c.crossoverHQ ? ", Crossover HQ" : "");
    }

    // Spread HQ adds about 5 ms, rounded to whole samples (44100 x 0.005 = 220.5, giving 221);
    // Crossover HQ adds 2304 at 44.1 and 48 kHz and doubles with each doubling of the rate above
    // that; with both on the two add up: 2304 + 240 = 2544.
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

        // The modes are set before prepareToPlay, so the latency checked below is the one
        // prepareToPlay reports with them already in place.
        parameterNamed (*instance, "Spread High Quality").setValueNotifyingHost (c.spreadHQ ? 1.0f : 0.0f);
        parameterNamed (*instance, "Crossover High Quality").setValueNotifyingHost (c.crossoverHQ ? 1.0f : 0.0f);
        instance->prepareToPlay (c.sampleRate, 512);

        // The prepared latency must equal the case's expectedLatency exactly.
        EXPECT_EQ (queryLatencySamples (*instance), c.expectedLatency);

        // The rendered output is finite in every mode.
        const auto output = processInBlocks (*instance, makeTestSignal (c.sampleRate, 0.1), c.sampleRate, 512);
        EXPECT_TRUE (allFiniteAndNormal (output));
    }

    // Gives names such as 48000_SpreadHQ_CrossoverHQ or 48000_Standard; the suffixes keep the
    // names of the four 48 kHz cases distinct.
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
        // Standard mode is confirmed at 0 first, so the 240 awaited below can come only from the
        // switch.
        ASSERT_EQ (queryLatencySamples (*instance), 0);

        // No second prepareToPlay follows, so the new latency can reach the host only through its
        // message loop.
        parameterNamed (*instance, "Spread High Quality").setValueNotifyingHost (1.0f);

        // Blocks of 10 ms: the fade-out, the mute and the 20 ms timer need far fewer than ten seconds.
        EXPECT_EQ (waitForHostLatency (*instance, 240, blockSize), 240);
        // After the wait, a direct query agrees with the host's view.
        EXPECT_EQ (queryLatencySamples (*instance), 240);
    }

    // A DAW reopening a project prepares the plug-in with its defaults, then restores the saved
    // state, then plays: the restored quality modes must sound from the reported latency on, not
    // after a switch's fade and mute.
    struct ReopenCase
    {
        const char* name;
        bool spreadHQ, crossoverHQ;
        int expectedLatency;
    };

    void PrintTo (const ReopenCase& c, std::ostream* stream)
    {
        *stream << c.name;
    }

    struct ReopenedProject : public ::testing::TestWithParam<ReopenCase>
    {
    };

    TEST_P (ReopenedProject, PlaysFromTheReportedLatencyOn)
    {
        const auto& c = GetParam();
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;

        // The saved instance only produces the project data; the instance under test is prepared
        // with its defaults.
        auto saved = createInstance (sampleRate, blockSize);
        auto instance = createInstance (sampleRate, blockSize);
        ASSERT_NE (saved, nullptr);
        ASSERT_NE (instance, nullptr);
        parameterNamed (*saved, "Spread High Quality").setValueNotifyingHost (c.spreadHQ ? 1.0f : 0.0f);
        parameterNamed (*saved, "Crossover High Quality").setValueNotifyingHost (c.crossoverHQ ? 1.0f : 0.0f);
        const auto project = getPresetFileData (*saved);

        instance->prepareToPlay (sampleRate, blockSize);
        ASSERT_EQ (queryLatencySamples (*instance), 0);
        ASSERT_TRUE (setPresetFileData (*instance, project));
        // This latency is read after the state is restored, with no further prepareToPlay.
        const auto latency = queryLatencySamples (*instance);
        EXPECT_EQ (latency, c.expectedLatency);

        // A 1 kHz tone at -6 dBFS, long enough to cover the latency and a switch's fades and mute.
        const auto length = latency + 8192;
        juce::AudioBuffer<float> signal (2, length);

        for (int i = 0; i < length; ++i)
            for (int channel = 0; channel < 2; ++channel)
                signal.setSample (channel, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate)));

        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += blockSize)
        {
            // Processed in place, so the signal buffer holds the output afterwards.
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, length - start));
            instance->processBlock (block, midi);
        }

        // Every 10 ms from the latency on carries the tone at nearly its level (a 0.5 sine has an
        // RMS of 0.354).
        constexpr int window = 480;

        // For Both, 17 windows fit after sample 2544, and the last 32 samples go unchecked. The
        // 0.3 threshold lets the level fall about 15 % below 0.354, and the ASSERT ends the test
        // at the first quiet window.
        for (int start = latency; start + window <= length; start += window)
            for (int channel = 0; channel < 2; ++channel)
                ASSERT_GT (signal.getRMSLevel (channel, start, window), 0.3f) << "channel " << channel << ", samples from " << start;
    }

    INSTANTIATE_TEST_SUITE_P (HostedPlugin,
                              ReopenedProject,
                              ::testing::Values (ReopenCase { "CrossoverHQ", false, true, 2304 },
                                                 ReopenCase { "SpreadHQ", true, false, 240 },
                                                 ReopenCase { "Both", true, true, 2544 }),
                              [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.name); });

    TEST (HostedPluginRender, LinearPhaseLatencyIsRemovedFromTheOutput)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("impulse.wav");
        const auto output = scratch.file ("out.wav");
        constexpr double sampleRate = 48000.0;
        // The impulse sits half a second into a one-second file, so a delay of 2304 samples would
        // put the peak at 26304, still inside the file.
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
        // The latency is checked in the text of the render's report.
        EXPECT_TRUE (report->joinIntoString ("\n").contains ("Latency:     2304 samples")) << report->joinIntoString ("\n");

        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = written->samples.getReadPointer (channel);
            // The index of the sample with the largest magnitude, the first one when several are
            // equal.
            const auto peakAt = static_cast<int> (std::max_element (samples, samples + length, [] (float a, float b)
                                                                    { return std::abs (a) < std::abs (b); })
                                                  - samples);
            EXPECT_EQ (peakAt, impulseAt) << "channel " << channel;
            // The tolerance leaves room for the summed bands not to rebuild the impulse exactly.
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

        // The first block takes the signal's second block, samples 256 to 511.
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, blockSize, blockSize);

        // A single NaN on one channel only.
        block.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        instance->processBlock (block, midi);

        // Both channels come out fully silent, not only the one that held the NaN.
        EXPECT_EQ (block.getMagnitude (0, 0, blockSize), 0.0f);
        EXPECT_EQ (block.getMagnitude (1, 0, blockSize), 0.0f);

        float laterPeak = 0.0f;

        // Later blocks start at sample 512 and move on by whole blocks; a shorter tail at the end
        // is skipped.
        for (int start = 2 * blockSize; start + blockSize <= signal.getNumSamples(); start += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, signal, channel, start, blockSize);

            instance->processBlock (block, midi);
            ASSERT_TRUE (allFiniteAndNormal (block)) << "block starting at " << start;
            laterPeak = std::max (laterPeak, block.getMagnitude (0, 0, blockSize));
        }

        // A peak above 0.1 on channel 0 shows that the audio returns after the silenced block
        // instead of staying muted.
        EXPECT_GT (laterPeak, 0.1f);
    }
} // namespace
} // namespace qm::host::test
