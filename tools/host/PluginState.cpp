#include "PluginState.h"

namespace qm::host
{
namespace
{
    /** Runs a function with the instance's VST3 client interface. The interface lives only while the
        instance's getExtensions call runs, so the function runs inside it. */
    struct WithVST3Client : public juce::ExtensionsVisitor
    {
        explicit WithVST3Client (std::function<void (const VST3Client&)> functionToRun) :
            function (std::move (functionToRun))
        {
        }

        void visitVST3Client (const VST3Client& client) override { function (client); }

        std::function<void (const VST3Client&)> function;
    };
} // namespace

juce::MemoryBlock getPresetFileData (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock data;
    WithVST3Client visitor ([&] (const auto& client)
                            { data = client.getPreset(); });
    instance.getExtensions (visitor);
    return data;
}

bool setPresetFileData (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
{
    bool accepted = false;
    WithVST3Client visitor ([&] (const auto& client)
                            { accepted = client.setPreset (data); });
    instance.getExtensions (visitor);
    return accepted;
}

std::optional<juce::MemoryBlock> readPresetFile (const juce::File& file, juce::String& errorMessage)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
    {
        errorMessage = path + " is a folder, not a state file";
        return std::nullopt;
    }

    if (! file.existsAsFile())
    {
        errorMessage = "no such state file: " + path;
        return std::nullopt;
    }

    const auto tooLarge = [&] (juce::int64 size)
    {
        errorMessage = path + " holds " + juce::String (size) + " bytes, more than any state file (the host reads up to " + juce::String (maximumPresetFileBytes) + " bytes)";
        return std::nullopt;
    };

    if (file.getSize() > maximumPresetFileBytes)
        return tooLarge (file.getSize());

    juce::FileInputStream stream (file);

    if (stream.failedToOpen())
    {
        errorMessage = "cannot open " + path + ": " + stream.getStatus().getErrorMessage();
        return std::nullopt;
    }

    // A file that grew since its size was read is still read no further than the limit.
    juce::MemoryBlock data;
    stream.readIntoMemoryBlock (data, maximumPresetFileBytes + 1);

    if (static_cast<juce::int64> (data.getSize()) > maximumPresetFileBytes)
        return tooLarge (stream.getTotalLength());

    return data;
}

juce::MemoryBlock getComponentChunk (const juce::MemoryBlock& presetFileData)
{
    // A VST3 preset file: "VST3", a 4-byte version, a 32-character class ID and the 8-byte offset
    // of the chunk list; the list is "List", a 4-byte count and per chunk a 4-byte ID, an 8-byte
    // offset and an 8-byte size, all little-endian.
    constexpr size_t headerSize = 48, listOffsetPosition = 40, listHeaderSize = 8, entrySize = 20;
    const auto* bytes = static_cast<const char*> (presetFileData.getData());
    const auto size = presetFileData.getSize();

    if (size < headerSize || memcmp (bytes, "VST3", 4) != 0)
        return {};

    const auto listOffset = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (bytes + listOffsetPosition));

    if (listOffset > size || size - listOffset < listHeaderSize || memcmp (bytes + listOffset, "List", 4) != 0)
        return {};

    const auto count = static_cast<juce::uint32> (juce::ByteOrder::littleEndianInt (bytes + listOffset + 4));

    for (juce::uint64 i = 0; i < count; ++i)
    {
        const auto entry = listOffset + listHeaderSize + i * entrySize;

        if (entry + entrySize > size)
            return {};

        const auto offset = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (bytes + entry + 4));
        const auto length = static_cast<juce::uint64> (juce::ByteOrder::littleEndianInt64 (bytes + entry + 12));

        if (memcmp (bytes + entry, "Comp", 4) == 0 && offset <= size && length <= size - offset)
            return { bytes + offset, static_cast<size_t> (length) };
    }

    return {};
}

PresetLoad loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
{
    const auto componentState = [&instance]
    { return getComponentChunk (getPresetFileData (instance)); };

    const auto before = componentState();

    if (! setPresetFileData (instance, data))
        return PresetLoad::notAPresetOfThisPlugin;

    if (componentState() != before)
        return PresetLoad::loaded;

    // The first parameter whose change shows in the state makes the instance's state a different
    // one; a file that the plug-in takes then brings the state back to what it was.
    for (auto* parameter : instance.getParameters())
    {
        const auto previous = parameter->getValue();
        parameter->setValueNotifyingHost (previous < 0.5f ? 1.0f : 0.0f);
        const auto changed = componentState();

        if (changed != before)
        {
            setPresetFileData (instance, data);

            if (componentState() != changed)
                return PresetLoad::loaded;

            parameter->setValueNotifyingHost (previous);
            return PresetLoad::refused;
        }

        parameter->setValueNotifyingHost (previous);
    }

    // No parameter shows in the state: there is nothing to tell the two apart by.
    return PresetLoad::loaded;
}

} // namespace qm::host
