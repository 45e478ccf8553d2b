// Plug-in state through the VST3 host interfaces: saved from one instance, restored into another,
// and damaged state refused.
#include "DamagedState.h"
#include "HostTestSupport.h"
#include "host/PluginState.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    /** Moves every parameter away from its default, each to a different place in its range. */
    void setEveryParameterAwayFromItsDefault (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
        {
            const auto index = parameter->getParameterIndex();
            // A spread of values over the range (the golden ratio's fraction steps evenly around it).
            auto value = std::fmod (0.13f + 0.618034f * static_cast<float> (index), 1.0f);

            if (std::abs (value - parameter->getDefaultValue()) < 0.2f)
                value = parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f;

            parameter->setValueNotifyingHost (value);
        }
    }

    /** The state in the JUCE host's own form, as it keeps a plug-in in a project. */
    juce::MemoryBlock getHostState (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    /** A host state that holds only the given component state. */
    juce::MemoryBlock makeHostState (const juce::MemoryBlock& componentState)
    {
        juce::XmlElement root ("VST3PluginState");
        root.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (root, state);
        return state;
    }

    struct StateRoute
    {
        const char* label;
        std::function<juce::MemoryBlock (juce::AudioPluginInstance&)> get;
        std::function<void (juce::AudioPluginInstance&, const juce::MemoryBlock&)> set;
    };

    void PrintTo (const StateRoute& route, std::ostream* stream)
    {
        *stream << route.label;
    }

    const StateRoute stateRoutes[] {
        { "PresetFile", getPresetFileData, [] (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
          { EXPECT_TRUE (setPresetFileData (instance, data)); } },
        { "HostProjectState", getHostState, [] (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
          { instance.setStateInformation (data.getData(), static_cast<int> (data.getSize())); } },
    };

    struct StateThroughHost : public ::testing::TestWithParam<StateRoute>
    {
    };

    TEST_P (StateThroughHost, ReproducesEveryParameterInAnotherInstance)
    {
        auto source = createInstance();
        auto target = createInstance();
        ASSERT_NE (source, nullptr);
        ASSERT_NE (target, nullptr);

        setEveryParameterAwayFromItsDefault (*source);
        const auto expected = currentValueTexts (*source);
        ASSERT_NE (expected, currentValueTexts (*target));

        const auto state = GetParam().get (*source);
        ASSERT_GT (state.getSize(), 0u);
        GetParam().set (*target, state);

        EXPECT_EQ (currentValueTexts (*target), expected);

        // What the target now saves is what the source saved.
        EXPECT_EQ (getComponentChunk (getPresetFileData (*target)), getComponentChunk (getPresetFileData (*source)));
    }

    INSTANTIATE_TEST_SUITE_P (HostedPlugin, StateThroughHost, ::testing::ValuesIn (stateRoutes), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST (HostedPluginState, StateFileOfAnotherKindIsRefusedWithoutChange)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        setEveryParameterAwayFromItsDefault (*instance);
        const auto before = currentValueTexts (*instance);

        for (const auto& data : { juce::MemoryBlock(), juce::MemoryBlock ("not a preset", 12), juce::MemoryBlock ("VST3", 4) })
            EXPECT_FALSE (setPresetFileData (*instance, data));

        EXPECT_EQ (currentValueTexts (*instance), before);
    }

    //==============================================================================
    /** The component state split into the plug-in's own blob and the trailer that JUCE's VST3
        client appends ("JUCEPrivateData" at the very end, preceded by the private data's size). */
    struct ComponentState
    {
        juce::MemoryBlock blob, trailer;
    };

    ComponentState splitComponentState (const juce::MemoryBlock& component)
    {
        constexpr const char magic[] = "JUCEPrivateData";
        constexpr size_t magicSize = sizeof (magic) - 1, sizeField = sizeof (juce::int64);
        const auto* bytes = static_cast<const char*> (component.getData());
        const auto size = component.getSize();

        if (size < magicSize + 2 * sizeField || memcmp (bytes + size - magicSize, magic, magicSize) != 0)
            return { component, {} };

        const auto privateSize = static_cast<size_t> (juce::ByteOrder::littleEndianInt64 (bytes + size - magicSize - sizeField));
        const auto trailerSize = 2 * sizeField + privateSize + magicSize;

        if (trailerSize > size)
            return { component, {} };

        return { juce::MemoryBlock (bytes, size - trailerSize), juce::MemoryBlock (bytes + size - trailerSize, trailerSize) };
    }

    const Damage damages[] {
        { "Garbage", [] (const juce::MemoryBlock& blob)
          {
              juce::MemoryBlock garbage (blob.getSize());
              juce::Random random (42);
              random.fillBitsRandomly (garbage.getData(), garbage.getSize());
              return garbage;
          } },
        { "OtherRootType", [] (const juce::MemoryBlock& blob)
          {
              auto renamed = blob;
              renamed[0] = 'Q'; // "Parameters" becomes "Qarameters"
              return renamed;
          } },
    };

    TEST_P (DamagedState, LeavesTheInstanceUnchanged)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        setEveryParameterAwayFromItsDefault (*instance);
        const auto before = currentValueTexts (*instance);

        const auto component = splitComponentState (getComponentChunk (getPresetFileData (*instance)));
        ASSERT_GT (component.blob.getSize(), 0u);

        auto damaged = GetParam().apply (component.blob);
        damaged.append (component.trailer.getData(), component.trailer.getSize());
        const auto state = makeHostState (damaged);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        EXPECT_EQ (currentValueTexts (*instance), before);
    }

    INSTANTIATE_TEST_SUITE_P (WrongContent, DamagedState, ::testing::ValuesIn (damages), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
