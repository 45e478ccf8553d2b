#include "PluginState.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::host
{
namespace
{
    // The layout of a VST3 preset file as the VST3 SDK writes and reads it: a header of "VST3", the
    // 4-byte format version, a 32-character class ID and the 8-byte offset of the chunk list; then
    // the chunks' data; then the list, "List", a 4-byte count and per chunk a 4-byte ID, an 8-byte
    // offset and an 8-byte size. Every number is little-endian and signed.
    constexpr size_t idSize = 4, versionPosition = 4, classIdPosition = 8, classIdSize = 32;
    constexpr juce::int64 headerSize = 48, listOffsetPosition = 40, listHeaderSize = 8, entrySize = 20;
    constexpr juce::int32 formatVersion = 1;
    /** The SDK's reader keeps this many chunks of a list and ignores the rest; its writer never
        writes more. */
    constexpr juce::int32 maximumChunks = 128;
    /** The kinds of chunk the SDK knows: the component's and the controller's states, program data
        and meta information. */
    constexpr const char* chunkKinds[] { "Comp", "Cont", "Prog", "Info" };

    struct PresetChunk
    {
        juce::String id;
        juce::int64 offset = 0, size = 0;
    };

    /** A chunk ID as text for a message: printable characters in quotes, anything else in hex. */
    juce::String chunkIdText (const char* id)
    {
        for (size_t i = 0; i < idSize; ++i)
            if (id[i] < 0x20 || id[i] > 0x7e)
                return "0x" + juce::String::toHexString (id, static_cast<int> (idSize), 0);

        return "'" + juce::String (id, idSize) + "'";
    }

    /** The chunk list of a preset file whose header and list hold; nothing with the reason
        otherwise. */
    std::optional<std::vector<PresetChunk>> readChunkList (const juce::MemoryBlock& data, juce::String& reason)
    {
        const auto* bytes = static_cast<const char*> (data.getData());
        const auto size = static_cast<juce::int64> (data.getSize());
        const auto fail = [&reason] (const juce::String& text)
        {
            reason = text;
            return std::optional<std::vector<PresetChunk>>();
        };

        if (size < headerSize)
            return fail ("it holds " + juce::String (size) + " bytes, fewer than the " + juce::String (headerSize) + " of a VST3 preset's header");

        if (memcmp (bytes, "VST3", idSize) != 0)
            return fail ("it does not begin with \"VST3\"");

        if (const auto version = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + versionPosition)); version != formatVersion)
            return fail ("its format version is " + juce::String (version) + ", not " + juce::String (formatVersion));

        for (size_t i = 0; i < classIdSize; ++i)
            if (juce::CharacterFunctions::getHexDigitValue (static_cast<juce::juce_wchar> (static_cast<unsigned char> (bytes[classIdPosition + i]))) < 0)
                return fail ("its class ID is not " + juce::String (classIdSize) + " hexadecimal digits");

        // Each bound below is checked before the next one is computed from it, so no sum or product
        // of the file's numbers can overflow.
        const auto listOffset = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (bytes + listOffsetPosition));

        if (listOffset < headerSize || listOffset > size - listHeaderSize)
            return fail ("its chunk list's offset " + juce::String (listOffset) + " lies outside the file, whose " + juce::String (size) + " bytes leave room for a list from " + juce::String (headerSize) + " to " + juce::String (size - listHeaderSize));

        if (memcmp (bytes + listOffset, "List", idSize) != 0)
            return fail ("no chunk list (\"List\") at the offset " + juce::String (listOffset) + " that its header gives");

        const auto count = static_cast<juce::int32> (juce::ByteOrder::littleEndianInt (bytes + listOffset + idSize));

        if (count < 1 || count > maximumChunks)
            return fail ("its chunk list claims " + juce::String (count) + " chunks; a VST3 preset has 1 to " + juce::String (maximumChunks));

        if (count > (size - listOffset - listHeaderSize) / entrySize)
            return fail ("its chunk list of " + juce::String (count) + " chunks runs past the end of the file (" + juce::String (size) + " bytes)");

        std::vector<PresetChunk> chunks;

        for (juce::int32 i = 0; i < count; ++i)
        {
            const auto* entry = bytes + listOffset + listHeaderSize + i * entrySize;
            const auto isKnown = std::any_of (std::begin (chunkKinds), std::end (chunkKinds), [entry] (const char* kind)
                                              { return memcmp (entry, kind, idSize) == 0; });

            if (! isKnown)
                return fail ("its chunk list names a chunk of unknown kind " + chunkIdText (entry));

            PresetChunk chunk { juce::String (entry, idSize),
                                static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (entry + idSize)),
                                static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (entry + idSize + sizeof (juce::int64))) };

            if (std::any_of (chunks.begin(), chunks.end(), [&chunk] (const PresetChunk& other)
                             { return other.id == chunk.id; }))
                return fail ("its chunk list names the '" + chunk.id + "' chunk twice");

            // The chunks' data lies between the header and the list.
            if (chunk.offset < headerSize || chunk.offset > listOffset || chunk.size < 0 || chunk.size > listOffset - chunk.offset)
                return fail ("its chunk list places the '" + chunk.id + "' chunk at offset " + juce::String (chunk.offset) + " with " + juce::String (chunk.size) + " bytes, outside the chunks' data (bytes " + juce::String (headerSize) + " to " + juce::String (listOffset) + ")");

            chunks.push_back (chunk);
        }

        if (std::none_of (chunks.begin(), chunks.end(), [] (const PresetChunk& chunk)
                          { return chunk.id == "Comp"; }))
            return fail ("its chunk list names no component state (a 'Comp' chunk)");

        return chunks;
    }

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
    if (checkPresetFile (data).failed())
        return false;

    bool accepted = false;
    WithVST3Client visitor ([&] (const auto& client)
                            { accepted = client.setPreset (data); });
    instance.getExtensions (visitor);
    return accepted;
}

std::optional<juce::MemoryBlock> readPresetFile (const juce::File& file, juce::String& errorMessage)
{
    const auto path = file.getFullPathName();
    const auto fail = [&errorMessage] (const juce::String& message)
    {
        errorMessage = message;
        return std::optional<juce::MemoryBlock>();
    };

    // One descriptor for the check and the read, so that a file put in the path's place between them
    // is never read. Non-blocking: opening a named pipe would wait for a writer.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
        return fail (errno == ENOENT ? "no such state file: " + path : "cannot open " + path + ": " + juce::String (std::strerror (errno)));

    struct ClosedOnReturn
    {
        int descriptor;
        ~ClosedOnReturn() { ::close (descriptor); }
    } const closer { descriptor };

    struct stat info
    {
    };

    if (::fstat (descriptor, &info) != 0)
        return fail ("cannot read " + path + ": " + juce::String (std::strerror (errno)));

    if (S_ISDIR (info.st_mode))
        return fail (path + " is a folder, not a state file");

    // A device or a pipe has no size to check: /dev/zero would be read up to the limit, and a pipe
    // would keep the command waiting for a writer.
    if (! S_ISREG (info.st_mode))
    {
        const auto kind = S_ISCHR (info.st_mode)    ? "a character device"
                          : S_ISBLK (info.st_mode)  ? "a block device"
                          : S_ISFIFO (info.st_mode) ? "a named pipe"
                          : S_ISSOCK (info.st_mode) ? "a socket"
                                                    : "no file";
        return fail ("cannot read " + path + " as a state file: it is " + kind + ", not a regular file");
    }

    const auto tooLarge = [&] (juce::int64 size)
    { return fail (path + " holds " + juce::String (size) + " bytes, more than any state file (the host reads up to " + juce::String (maximumPresetFileBytes) + " bytes)"); };

    if (info.st_size > maximumPresetFileBytes)
        return tooLarge (info.st_size);

    // A file that grew since its size was read is still read no further than the limit.
    std::vector<char> bytes (static_cast<size_t> (maximumPresetFileBytes) + 1);
    size_t filled = 0;

    while (filled < bytes.size())
    {
        const auto got = ::read (descriptor, bytes.data() + filled, bytes.size() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return fail ("cannot read " + path + ": " + juce::String (std::strerror (errno)));

        if (got == 0)
            break;

        filled += static_cast<size_t> (got);
    }

    if (filled > static_cast<size_t> (maximumPresetFileBytes))
        return tooLarge (::fstat (descriptor, &info) == 0 ? static_cast<juce::int64> (info.st_size) : static_cast<juce::int64> (filled));

    const juce::MemoryBlock data (bytes.data(), filled);

    if (const auto check = checkPresetFile (data); check.failed())
        return fail (path + " is not a well-formed VST3 preset: " + check.getErrorMessage());

    return data;
}

juce::Result checkPresetFile (const juce::MemoryBlock& presetFileData)
{
    juce::String reason;
    return readChunkList (presetFileData, reason).has_value() ? juce::Result::ok() : juce::Result::fail (reason);
}

juce::MemoryBlock getComponentChunk (const juce::MemoryBlock& presetFileData)
{
    juce::String reason;

    if (const auto chunks = readChunkList (presetFileData, reason))
        for (const auto& chunk : *chunks)
            if (chunk.id == "Comp")
                return { static_cast<const char*> (presetFileData.getData()) + chunk.offset, static_cast<size_t> (chunk.size) };

    return {};
}

PresetLoad loadPresetFile (juce::AudioPluginInstance& instance, const juce::MemoryBlock& data)
{
    const auto componentState = [&instance]
    { return getComponentChunk (getPresetFileData (instance)); };

    // The class a file is for is in its header; the instance's own preset names the instance's.
    const auto classIdOf = [] (const juce::MemoryBlock& presetFileData)
    {
        if (checkPresetFile (presetFileData).failed())
            return juce::String();

        return juce::String (static_cast<const char*> (presetFileData.getData()) + classIdPosition, classIdSize);
    };

    const auto own = getPresetFileData (instance);

    if (classIdOf (data).isEmpty() || classIdOf (data) != classIdOf (own))
        return PresetLoad::notAPresetOfThisPlugin;

    const auto before = getComponentChunk (own);

    // A state that the plug-in's VST3 client refuses itself is answered as a failure.
    if (! setPresetFileData (instance, data))
        return PresetLoad::refused;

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
