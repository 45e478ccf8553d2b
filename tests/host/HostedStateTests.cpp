// Plug-in state through the VST3 host interfaces: saved from one instance, restored into another,
// and damaged state refused.
#include "DamagedState.h"
#include "HostTestSupport.h"
#include "host/PluginState.h"
#include "host/Vst3Interfaces.h"

#include <gtest/gtest.h>

#include <limits>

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

    //==============================================================================
    /** A component state as a host hands it to IComponent::setState: a stream over bytes in memory,
        which tells its size (ISizeableStream) as most hosts' streams do, or does not. */
    class StateStream : public Steinberg::IBStream, public Steinberg::ISizeableStream
    {
    public:
        StateStream (const juce::MemoryBlock& bytes, bool tellsItsSize) :
            data (bytes), sizeable (tellsItsSize)
        {
        }

        virtual ~StateStream() = default;

        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
        {
            using namespace Steinberg;

            if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            {
                *obj = static_cast<IBStream*> (this);
                return kResultOk;
            }

            if (sizeable && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            {
                *obj = static_cast<ISizeableStream*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // The test owns the stream; references never end its life.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
        {
            const auto count = static_cast<size_t> (std::max (0, std::min (numBytes, static_cast<Steinberg::int32> (data.getSize() - position))));
            memcpy (buffer, static_cast<const char*> (data.getData()) + position, count);
            position += count;

            if (numBytesRead != nullptr)
                *numBytesRead = static_cast<Steinberg::int32> (count);

            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override { return Steinberg::kNotImplemented; }

        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
        {
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<Steinberg::int64> (position)
                                                                          : static_cast<Steinberg::int64> (data.getSize());
            position = static_cast<size_t> (juce::jlimit<Steinberg::int64> (0, static_cast<Steinberg::int64> (data.getSize()), base + pos));

            if (result != nullptr)
                *result = static_cast<Steinberg::int64> (position);

            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
        {
            if (pos != nullptr)
                *pos = static_cast<Steinberg::int64> (position);

            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override
        {
            size = static_cast<Steinberg::int64> (data.getSize());
            return Steinberg::kResultTrue;
        }

        Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64) override { return Steinberg::kNotImplemented; }

    private:
        const juce::MemoryBlock data;
        const bool sizeable;
        size_t position = 0;
    };

    /** The instance's VST3 component, as the host holds it. */
    struct ComponentQuery : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    };

    struct StateStreamKind
    {
        const char* label;
        bool tellsItsSize;
    };

    void PrintTo (const StateStreamKind& kind, std::ostream* stream)
    {
        *stream << kind.label;
    }

    struct ComponentStateResult : public ::testing::TestWithParam<StateStreamKind>
    {
    };

    TEST_P (ComponentStateResult, AStateWhosePrivateDataCannotFitIsReportedAsRefused)
    {
        // JUCE's VST3 client ends a component state with its private data's 8-byte size and
        // "JUCEPrivateData". A size larger than the state holds marks a damaged state: setState
        // answers kResultFalse, so the host knows the state was not loaded, and the instance keeps
        // its own. An intact state is answered kResultTrue.
        auto source = createInstance();
        auto target = createInstance();
        ASSERT_NE (source, nullptr);
        ASSERT_NE (target, nullptr);
        setEveryParameterAwayFromItsDefault (*source);
        const auto targetState = [&target]
        { return getComponentChunk (getPresetFileData (*target)); };
        const auto before = targetState();

        ComponentQuery query;
        target->getExtensions (query);
        ASSERT_NE (query.component, nullptr);

        const auto state = getComponentChunk (getPresetFileData (*source));
        const auto trailer = splitComponentState (state).trailer;
        ASSERT_FALSE (trailer.isEmpty());
        constexpr size_t identifierSize = sizeof ("JUCEPrivateData") - 1;
        const auto sizeField = state.getSize() - identifierSize - sizeof (juce::int64);
        const auto stateSize = static_cast<juce::int64> (state.getSize());
        const auto trailerSize = static_cast<juce::int64> (identifierSize + 2 * sizeof (juce::int64));

        for (const auto privateSize : { stateSize - trailerSize + 1, stateSize, std::numeric_limits<juce::int64>::max(), juce::int64 { -1 } })
        {
            SCOPED_TRACE ("private data size " + std::to_string (privateSize));
            auto damaged = state;
            const auto littleEndian = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (privateSize));
            damaged.copyFrom (&littleEndian, static_cast<int> (sizeField), sizeof (littleEndian));

            StateStream stream (damaged, GetParam().tellsItsSize);
            EXPECT_EQ (query.component->setState (&stream), Steinberg::kResultFalse);
            EXPECT_EQ (targetState(), before);
        }

        StateStream intact (state, GetParam().tellsItsSize);
        EXPECT_EQ (query.component->setState (&intact), Steinberg::kResultTrue);
        EXPECT_EQ (targetState(), state);
    }

    const StateStreamKind stateStreamKinds[] { { "StreamThatTellsItsSize", true }, { "StreamOfUnknownSize", false } };

    INSTANTIATE_TEST_SUITE_P (HostedPlugin, ComponentStateResult, ::testing::ValuesIn (stateStreamKinds), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
