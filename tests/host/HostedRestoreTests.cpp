// A project's state restored into an instance that the host has already prepared, in the orders that
// DAWs use when they open a session: the restored crossover frequencies must sound from the first
// block on, however fast the host renders and whether or not it renders offline.
#include "HostTestSupport.h"
#include "host/AudioFiles.h"
#include "host/ParameterValues.h"
#include "host/PluginState.h"

#include <gtest/gtest.h>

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
                                                 RestoreCase { "LinearPhaseSwitchedOnAfterPreparation", "Off", "On", RestorePoint::afterPreparation, false },
                                                 RestoreCase { "LinearPhaseWhileRunning", "On", "On", RestorePoint::whileRunning, false },
                                                 RestoreCase { "LinearPhaseWhileRunningOffline", "On", "On", RestorePoint::whileRunning, true }),
                              [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.name); });
} // namespace
} // namespace qm::host::test
