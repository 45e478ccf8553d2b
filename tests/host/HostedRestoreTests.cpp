// A project's state restored into an instance that the host has already prepared, in the orders that
// DAWs use when they open a session: before any audio, the restored crossover frequencies must
// sound from the first block on, however fast the host renders and whether or not it renders
// offline. A state restored once audio has run (a user preset, a host's undo, an A/B compare) must
// come in as smoothly as an automated change.
#include "HostTestSupport.h"
#include "host/ParameterValues.h"
#include "host/PluginState.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace qm::host::test
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** The state of a new instance with these settings, as a VST3 preset file. */
    juce::MemoryBlock makeState (const juce::StringArray& settings)
    {
        auto instance = createInstance (sampleRate, blockSize);

        if (instance == nullptr)
            return {};

        juce::String error;
        EXPECT_TRUE (applySettings (*instance, settings, error).has_value()) << error;
        return getPresetFileData (*instance);
    }

    /** Processes the buffer in place, in host blocks, as fast as the instance goes. */
    void render (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, buffer.getNumSamples() - start));
            instance.processBlock (block, midi);
        }
    }

    enum class RestorePoint
    {
        beforePreparation,
        afterPreparation,
        whileRunning
    };

    struct RestoreCase
    {
        const char* name;
        const char* crossoverQualityBefore;
        const char* crossoverQualityRestored;
        RestorePoint point;
        bool offline;
    };

    void PrintTo (const RestoreCase& c, std::ostream* stream)
    {
        *stream << c.name;
    }

    struct RestoredCrossover : public ::testing::TestWithParam<RestoreCase>
    {
    };

    // The instance under test starts from the default frequencies (200 Hz, 1 kHz, 5 kHz); the project
    // holds others. The reference instance is given the project before it is prepared; both then
    // process the same silent lead-in block and the same signal. Nothing heard before the restore
    // can tell the two apart, so the outputs must be the same sample for sample.
    TEST_P (RestoredCrossover, SoundsFromTheFirstBlockLikeAnInstanceThatStartedWithIt)
    {
        const auto& c = GetParam();
        const auto project = makeState ({ juce::String ("Crossover HQ=") + c.crossoverQualityRestored, "Crossover 1=150", "Crossover 2=1500", "Crossover 3=6500" });
        const auto before = makeState ({ juce::String ("Crossover HQ=") + c.crossoverQualityBefore });
        ASSERT_GT (project.getSize(), 0u);
        ASSERT_GT (before.getSize(), 0u);

        auto instance = createInstance (sampleRate, blockSize);
        auto reference = createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (reference, nullptr);

        for (auto* i : { instance.get(), reference.get() })
            i->setNonRealtime (c.offline);

        ASSERT_TRUE (setPresetFileData (*reference, project));
        reference->prepareToPlay (sampleRate, blockSize);

        ASSERT_TRUE (setPresetFileData (*instance, c.point == RestorePoint::beforePreparation ? project : before));
        instance->prepareToPlay (sampleRate, blockSize);

        if (c.point == RestorePoint::afterPreparation)
        {
            ASSERT_TRUE (setPresetFileData (*instance, project));
        }

        juce::AudioBuffer<float> leadIn (2, blockSize), referenceLeadIn (2, blockSize);
        leadIn.clear();
        referenceLeadIn.clear();
        render (*instance, leadIn);
        render (*reference, referenceLeadIn);

        if (c.point == RestorePoint::whileRunning)
        {
            ASSERT_TRUE (setPresetFileData (*instance, project));
        }

        // A second: several times the time the design thread takes to notice a change, at any speed.
        auto output = makeTestSignal (sampleRate, 1.0);
        auto expected = output;
        render (*instance, output);
        render (*reference, expected);

        ASSERT_GT (expected.getMagnitude (0, expected.getNumSamples()), 0.1f);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i)) << "channel " << channel << ", sample " << i;
    }

    INSTANTIATE_TEST_SUITE_P (HostedPlugin,
                              RestoredCrossover,
                              ::testing::Values (RestoreCase { "StandardAfterPreparation", "Off", "Off", RestorePoint::afterPreparation, false },
                                                 RestoreCase { "StandardWhileRunning", "Off", "Off", RestorePoint::whileRunning, false },
                                                 RestoreCase { "LinearPhaseBeforePreparation", "On", "On", RestorePoint::beforePreparation, false },
                                                 RestoreCase { "LinearPhaseAfterPreparation", "On", "On", RestorePoint::afterPreparation, false },
                                                 RestoreCase { "LinearPhaseAfterPreparationOffline", "On", "On", RestorePoint::afterPreparation, true },
                                                 RestoreCase { "LinearPhaseSwitchedOnAfterPreparation", "Off", "On", RestorePoint::afterPreparation, false }),
                              [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.name); });

    //==============================================================================
    // "Crossover 2" moves from 1 kHz to 2.5 kHz in the linear-phase crossover while noise plays, with
    // "Band 2 Level" at -24 dB so that the split can be heard (with every band at 0 dB the bands add
    // up to the delayed input, whatever the filters). Before any audio, a restored state sounds from
    // the first block on; once audio has run, a restore comes in over the same one-block crossfade as
    // an automated change, in real time and offline alike. "Spread Amount" is 0 so that nothing after
    // the crossover keeps memory (the spread's filters would smear the fade): the output is then the
    // two crossovers' outputs mixed with the fade's weights, sample for sample.
    enum class FrequencyChange
    {
        restoredBeforeAudio,
        restoredWhilePlaying,
        automated
    };

    struct ChangeCase
    {
        const char* name;
        FrequencyChange change;
        bool offline;
    };

    void PrintTo (const ChangeCase& c, std::ostream* stream)
    {
        *stream << c.name;
    }

    struct CrossoverChange : public ::testing::TestWithParam<ChangeCase>
    {
    };

    juce::AudioBuffer<float> makeNoise (int numSamples, int seed)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (seed);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);

        return buffer;
    }

    /** The first sample in [from, to) at which the two buffers differ in either channel, or -1. */
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from, int to)
    {
        for (int i = from; i < to; ++i)
            for (int channel = 0; channel < 2; ++channel)
                if (a.getSample (channel, i) != b.getSample (channel, i))
                    return i;

        return -1;
    }

    TEST_P (CrossoverChange, SoundsAtOnceBeforeAudioAndCrossfadesOnceAudioHasRun)
    {
        const auto& c = GetParam();
        const juce::StringArray oldSettings { "Crossover HQ=On", "Band 2 Level=-24 dB", "Spread Amount=0" };
        auto newSettings = oldSettings;
        newSettings.add ("Crossover 2=2.5 kHz");
        const auto oldState = makeState (oldSettings);
        const auto newState = makeState (newSettings);
        ASSERT_GT (oldState.getSize(), 0u);
        ASSERT_GT (newState.getSize(), 0u);

        // The instance under test, and two that keep the old and the new frequencies from the start.
        auto instance = createInstance (sampleRate, blockSize);
        auto oldSound = createInstance (sampleRate, blockSize);
        auto newSound = createInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        ASSERT_NE (oldSound, nullptr);
        ASSERT_NE (newSound, nullptr);

        for (auto* i : { instance.get(), oldSound.get(), newSound.get() })
            i->setNonRealtime (c.offline);

        ASSERT_TRUE (setPresetFileData (*instance, oldState));
        ASSERT_TRUE (setPresetFileData (*oldSound, oldState));
        ASSERT_TRUE (setPresetFileData (*newSound, newState));

        for (auto* i : { instance.get(), oldSound.get(), newSound.get() })
            i->prepareToPlay (sampleRate, blockSize);

        if (c.change == FrequencyChange::restoredBeforeAudio)
        {
            ASSERT_TRUE (setPresetFileData (*instance, newState));
        }

        // Far beyond the latency (2304 samples), so that the filters are heard in full when the
        // change comes. In real time the blocks are paced as a playing host paces them: an automated
        // change waits for the design thread, which needs a few blocks' time.
        constexpr int leadInBlocks = 16;
        const auto changeAtBlock = c.change == FrequencyChange::restoredBeforeAudio ? 0 : leadInBlocks;
        const auto changeAtSample = changeAtBlock * blockSize;
        // Five seconds: the bound for the design thread on a busy machine.
        const auto maxBlocks = leadInBlocks + juce::roundToInt (5.0 * sampleRate / blockSize);
        // The fade lasts one linear-phase block; it and the blocks after it are compared.
        constexpr int fadeLength = 256, blocksAfterChange = 4;

        const auto input = makeNoise (maxBlocks * blockSize, 41);
        auto output = input, oldOutput = input, newOutput = input;
        juce::MidiBuffer midi;
        const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
        const auto start = std::chrono::steady_clock::now();
        int changeStart = -1, numBlocks = 0;

        for (int block = 0; block < maxBlocks; ++block)
        {
            if (! c.offline)
                std::this_thread::sleep_until (start + std::chrono::duration_cast<std::chrono::steady_clock::duration> (blockDuration * block));

            if (block == changeAtBlock && c.change == FrequencyChange::restoredWhilePlaying)
            {
                ASSERT_TRUE (setPresetFileData (*instance, newState));
            }

            if (block == changeAtBlock && c.change == FrequencyChange::automated)
            {
                juce::String error;
                ASSERT_TRUE (applySettings (*instance, { "Crossover 2=2.5 kHz" }, error).has_value()) << error;
            }

            for (auto [i, buffer] : { std::pair { instance.get(), &output }, std::pair { oldSound.get(), &oldOutput }, std::pair { newSound.get(), &newOutput } })
            {
                juce::AudioBuffer<float> view (buffer->getArrayOfWritePointers(), 2, block * blockSize, blockSize);
                i->processBlock (view, midi);
            }

            numBlocks = block + 1;

            if (changeStart < 0 && block >= changeAtBlock)
                changeStart = firstDifference (output, oldOutput, changeAtSample, numBlocks * blockSize);

            if (changeStart >= 0 && numBlocks * blockSize >= changeStart + fadeLength + blocksAfterChange * blockSize)
                break;
        }

        ASSERT_GE (changeStart, 0) << "the output never changed";
        EXPECT_EQ (firstDifference (output, oldOutput, 0, changeAtSample), -1) << "changed before the change";

        const auto length = numBlocks * blockSize;
        ASSERT_GT (newOutput.getMagnitude (0, length), 0.1f);
        ASSERT_GT (firstDifference (oldOutput, newOutput, 0, length), 0) << "the frequencies sound alike";

        if (c.change == FrequencyChange::restoredBeforeAudio)
        {
            // The first block after the restore already uses the restored frequencies.
            EXPECT_EQ (firstDifference (output, newOutput, 0, length), -1) << "the restored filters sound from the first block";
            return;
        }

        // A restore is taken over by the first linear-phase block completed after it (the block that
        // ends half-way through the next host block), at any render speed; an automated change
        // waits for its design only in real time.
        if (c.change == FrequencyChange::restoredWhilePlaying || c.offline)
        {
            EXPECT_LT (changeStart, changeAtSample + blockSize) << "taken over by the next block";
        }

        // The share of the old sound's distance to the new one that is left 64 to 128 samples into
        // the change: a linear crossfade over the block leaves 1 - (k + 1) / 256 of it at sample k, a
        // cut none. The expected share is weighted by the distance itself, sample by sample.
        double left = 0.0, distance = 0.0, fadeLeft = 0.0;

        for (int channel = 0; channel < 2; ++channel)
            for (int k = 64; k < 128; ++k)
            {
                const auto i = changeStart + k;
                const auto d = static_cast<double> (oldOutput.getSample (channel, i)) - newOutput.getSample (channel, i);
                const auto e = static_cast<double> (output.getSample (channel, i)) - newOutput.getSample (channel, i);
                const auto weight = static_cast<double> (k + 1) / fadeLength;
                left += e * e;
                distance += d * d;
                fadeLeft += (1.0 - weight) * (1.0 - weight) * d * d;
            }

        ASSERT_GT (distance, 0.0);
        const auto share = std::sqrt (left / distance);
        EXPECT_NEAR (share, std::sqrt (fadeLeft / distance), 0.02) << "a one-block crossfade, not a cut";

        EXPECT_EQ (firstDifference (output, newOutput, changeStart + fadeLength, length), -1) << "the new filters alone after the fade";
    }

    INSTANTIATE_TEST_SUITE_P (HostedPlugin,
                              CrossoverChange,
                              ::testing::Values (ChangeCase { "RestoredBeforeAudio", FrequencyChange::restoredBeforeAudio, false },
                                                 ChangeCase { "RestoredBeforeAudioOffline", FrequencyChange::restoredBeforeAudio, true },
                                                 ChangeCase { "RestoredWhilePlaying", FrequencyChange::restoredWhilePlaying, false },
                                                 ChangeCase { "RestoredWhilePlayingOffline", FrequencyChange::restoredWhilePlaying, true },
                                                 ChangeCase { "Automated", FrequencyChange::automated, false },
                                                 ChangeCase { "AutomatedOffline", FrequencyChange::automated, true }),
                              [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.name); });
} // namespace
} // namespace qm::host::test
