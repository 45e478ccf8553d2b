/*
 * Asks a hosted plug-in for its current latency and runs the host's message loop. The latency
 * query visits the instance's extensions: a VST3 client yields its IComponent, which is asked for
 * the IAudioProcessor interface whose latency is read. Other formats never call the visitor, so
 * the instance's own value is returned instead.
 */
#include "PluginLatency.h"

#include "Vst3Interfaces.h"

namespace qm::host
{
namespace
{
    struct LatencyQuery : public juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            auto* component = client.getIComponentPtr();
            Steinberg::Vst::IAudioProcessor* processor = nullptr;

            // queryInterface hands back a counted reference, released after the read; any failure
            // leaves latency empty.
            if (component == nullptr
                || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != Steinberg::kResultOk
                || processor == nullptr)
                return;

            latency = static_cast<int> (processor->getLatencySamples());
            processor->release();
        }

        std::optional<int> latency;
    };
} // namespace

int queryLatencySamples (juce::AudioPluginInstance& instance)
{
    LatencyQuery query;
    instance.getExtensions (query);
    // Empty unless the VST3 visitor read a value.
    return query.latency.value_or (instance.getLatencySamples());
}

void dispatchHostMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace qm::host
