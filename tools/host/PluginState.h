#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace qm::host
{
/** The instance's state as a VST3 preset file (".vstpreset"): the component and controller states
    that the host interfaces give, in the file format that VST3 hosts exchange. Empty when the
    instance is not a VST3 instance or gave no state. Message thread only. */
juce::MemoryBlock getPresetFileData (juce::AudioPluginInstance& instance);

/** Hands a VST3 preset file to the instance through the host interfaces. False when the data is
    not a well-formed preset file (see checkPresetFile), which the SDK's reader then never sees, or
    not one of this plug-in class; what the plug-in does with a damaged state inside a well-formed
    file is up to the plug-in. Message thread only. */
bool setPresetFileData (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data);

/** What became of a preset file handed to an instance. */
enum class PresetLoad
{
    loaded,
    notAPresetOfThisPlugin,
    /** A well-formed file whose state the plug-in refused; it kept its previous state. */
    refused
};

/** Hands a VST3 preset file to the instance and finds out whether the plug-in took the state inside.
    A file of another plug-in class is not handed over. The plug-in's answer is a proof only when it
    is a refusal: JUCE's VST3 client refuses a state whose own trailer is damaged, but its processor
    has no way to refuse a state, and keeps its previous one when a blob fails its checks while the
    client answers that it was taken. So the host reads the state back: a state that changed was
    taken; one that did not is loaded once more over a different state, which tells a refusal from a
    file that held the very state the instance had. A refused file leaves the instance's parameters
    as they were. Message thread only. */
PresetLoad loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data);

/** The largest preset file the host reads: 1 MiB. The plug-in's own state files are about 2 KB
    (its parameters and its preset's name), and the framework's VST3 client copies a whole state
    into memory before anything checks it; the limit leaves room five hundred times over and is the
    one the plug-in puts on its own preset files. A larger file is refused before it is read. */
constexpr juce::int64 maximumPresetFileBytes = 1024 * 1024;

/** Checks the layout of a VST3 preset file before anything reads it: its header ("VST3", format
    version 1, a class ID of 32 hexadecimal digits, the offset of the chunk list) and its whole chunk
    list, which must lie inside the file after the header and name from 1 to 128 chunks, each a
    known kind ("Comp", "Cont", "Prog", "Info") named once, with an offset and a size that place it
    between the header and the list. A component state ("Comp") must be there.

    The VST3 SDK's preset reader checks none of this: it seeks wherever a chunk's offset points, and
    the memory stream that JUCE hands it reads before its buffer at a negative offset. A failed check
    is one line ("its chunk list gives the 'Comp' chunk the offset -1, outside ..."). */
juce::Result checkPresetFile (const juce::MemoryBlock& presetFileData);

/** Reads a VST3 preset file whole and checks it (checkPresetFile); nothing with a one-line reason for
    a folder, a missing or unreadable file, anything that is not a regular file (a device such as
    /dev/zero, a pipe), one larger than maximumPresetFileBytes, or one that is not a well-formed
    preset file. */
std::optional<juce::MemoryBlock> readPresetFile (const juce::File& file, juce::String& errorMessage);

/** The component state inside a VST3 preset file (its "Comp" chunk): the bytes the plug-in wrote.
    Empty when the file is not well-formed (checkPresetFile). */
juce::MemoryBlock getComponentChunk (const juce::MemoryBlock& presetFileData);

} // namespace qm::host
