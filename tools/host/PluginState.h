#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::host
{
/** The instance's state as a VST3 preset file (".vstpreset"): the component and controller states
    that the host interfaces give, in the file format that VST3 hosts exchange. Empty when the
    instance is not a VST3 instance or gave no state. Message thread only. */
juce::MemoryBlock getPresetFileData (juce::AudioPluginInstance& instance);

/** Hands a VST3 preset file to the instance through the host interfaces. False when the data is
    not a preset file of this plug-in class; what the plug-in does with a damaged state inside a
    well-formed file is up to the plug-in. Message thread only. */
bool setPresetFileData (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data);

/** The component state inside a VST3 preset file (its "Comp" chunk): the bytes the plug-in wrote.
    Empty when the file has no such chunk. */
juce::MemoryBlock getComponentChunk (const juce::MemoryBlock& presetFileData);

} // namespace qm::host
