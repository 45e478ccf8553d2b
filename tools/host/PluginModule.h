#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::host
{
/** One class that a VST3 module's factory registers. */
struct FactoryClass
{
    juce::String category; // e.g. "Audio Module Class"
    juce::String name;
    juce::String subCategories; // empty for classes that carry none
    juce::String vendor;
    juce::String version;
};

/** A VST3 module loaded from its bundle through JUCE's VST3 hosting, and the instances made from it.

    Everything here runs on the message thread: the thread that holds the
    juce::ScopedJuceInitialiser_GUI. Loading failures are reported as one-line texts, never thrown.
*/
class PluginModule
{
public:
    /** Loads the bundle's first audio-module class; check isLoaded() afterwards. */
    explicit PluginModule (const juce::File& bundle);

    bool isLoaded() const noexcept { return error.isEmpty(); }
    /** Why loading failed, as one line; empty when it succeeded. */
    const juce::String& getError() const noexcept { return error; }

    const juce::File& getBundle() const noexcept { return bundle; }
    /** The shared object inside the bundle that exports the factory; a missing file when there is none. */
    juce::File getModuleBinary() const;
    const juce::PluginDescription& getDescription() const noexcept { return description; }

    /** Creates an instance, or returns nullptr and a one-line reason in errorMessage. */
    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize, juce::String& errorMessage);

    /** Every class the module's factory registers, read straight from the factory. Needs the
        module to be in memory, which it is while an instance of it exists. */
    juce::Array<FactoryClass> getFactoryClasses() const;

private:
    juce::File bundle;
    juce::VST3PluginFormat format;
    juce::PluginDescription description;
    juce::String error;
};

} // namespace qm::host
