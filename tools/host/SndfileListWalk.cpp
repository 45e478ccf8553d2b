#include "SndfileListWalk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace qm::host
{
namespace
{
    using ChunkId = std::array<char, 4>;

    bool isOneOf (const ChunkId& id, std::initializer_list<const char*> names)
    {
        return std::any_of (names.begin(), names.end(), [&id] (const char* name)
                            { return memcmp (id.data(), name, id.size()) == 0; });
    }

    /** Where a walk through a list reads, and the bytes that libsndfile counts for it in 32 bits. */
    struct Walk
    {
        juce::int64 at;
        juce::uint32 counted = 0;

        void skip (juce::uint32 bytes)
        {
            at += bytes;
            counted += bytes;
        }
    };

    class ListWalk
    {
    public:
        ListWalk (const ReadInputAt& readToUse, bool bigEndianNumbers, juce::int64 sizeInBytes) :
            read (readToUse),
            bigEndian (bigEndianNumbers),
            fileSize (sizeInBytes)
        {
        }

        /** wavlike_subchunk_parse: libsndfile's walk of the list whose entries begin at the offset,
            with its 32-bit count of the bytes read. */
        juce::String findEndlessWalk (juce::int64 entries, const juce::String& name) const
        {
            const auto claimed = numberAt (entries - 4);

            // libsndfile skips a chunk of 8 bytes or fewer, and walks no further than the file's end.
            if (! claimed.has_value() || *claimed <= 8)
                return {};

            const auto chunkLength = static_cast<juce::uint32> (juce::jlimit<juce::int64> (0, *claimed, fileSize - entries));
            Walk walk { entries };

            while (walk.counted < chunkLength)
            {
                const auto id = nextId (walk);

                if (! id.has_value())
                    break;

                // Markers without a size.
                if (isOneOf (*id, { "adtl", "INFO" }))
                    continue;

                if (isOneOf (*id, { "exif" }))
                {
                    if (chunkLength > walk.counted)
                    {
                        Walk fields { walk.at };
                        walkExif (fields, chunkLength - walk.counted);
                        walk.at = fields.at;
                        walk.counted += fields.counted;
                    }

                    continue;
                }

                // Four zero bytes end the walk, and an audio chunk inside the list ends it before its ID.
                if (isOneOf (*id, { "data" }) || *id == ChunkId {})
                    break;

                auto entrySize = nextNumber (walk);

                if (! entrySize.has_value())
                    break;

                if (isOneOf (*id, { "ISFT", "ICOP", "IARL", "IART", "ICMT", "ICRD", "IENG", "IGNR", "INAM", "IPRD", "ISBJ", "ISRC", "IAUT", "ITRK", "labl" }))
                {
                    // Text, read into a buffer of 2048 bytes; a label begins with a 4-byte cue point ID.
                    const auto isLabel = isOneOf (*id, { "labl" });

                    if (isLabel)
                    {
                        walk.skip (4);
                        *entrySize -= 4;
                    }

                    const auto text = *entrySize + (*entrySize & 1);

                    if ((isLabel && text < 1) || text >= 2048 || static_cast<juce::uint32> (walk.counted + text) > chunkLength)
                        break;

                    walk.skip (text);
                    continue;
                }

                // Entries whose walk ends the list's.
                if (isOneOf (*id, { "DISP", "ltxt", "note" }))
                    break;

                // Any other entry is skipped by its size, which libsndfile pads in 32 bits too.
                const auto skipped = *entrySize + (*entrySize & 1);

                if (static_cast<juce::uint64> (walk.counted) + skipped > std::numeric_limits<juce::uint32>::max()
                    && static_cast<juce::uint32> (walk.counted + skipped) <= chunkLength)
                    return "is damaged: an entry of its " + name + " chunk at byte " + juce::String (entries - 8) + " claims " + juce::String (*entrySize) + " bytes, more than the chunk can hold";

                if (static_cast<juce::uint32> (walk.counted + skipped) > chunkLength)
                    break;

                walk.skip (skipped);
            }

            return {};
        }

    private:
        /** exif_subchunk_parse: walks an "exif" entry's fields as libsndfile does, counting them as it
            does (some twice). */
        void walkExif (Walk& walk, juce::uint32 length) const
        {
            while (walk.counted < length)
            {
                const auto id = nextId (walk);

                if (! id.has_value())
                    return;

                if (isOneOf (*id, { "ever" }))
                {
                    walk.skip (8);
                }
                else if (isOneOf (*id, { "olym" }))
                {
                    const auto fieldSize = nextNumber (walk);

                    if (! fieldSize.has_value())
                        return;

                    if (*fieldSize <= length && static_cast<juce::uint32> (walk.counted + *fieldSize) <= length)
                        walk.skip (*fieldSize + (*fieldSize & 1));
                }
                else if (isOneOf (*id, { "emnt", "emdl", "ecor", "etim", "erel", "eucm" }))
                {
                    const auto fieldSize = nextNumber (walk);

                    if (! fieldSize.has_value())
                        return;

                    walk.counted += 4; // the size, counted a second time
                    const auto text = *fieldSize + (*fieldSize & 1);

                    // libsndfile reads the text into a buffer of 4096 bytes, and stops at a longer one.
                    if (text >= 4096)
                        return;

                    // A model name that fills its field is followed by two more bytes.
                    std::vector<char> field (text);

                    if (read (field.data(), field.size(), walk.at) != static_cast<juce::int64> (field.size()))
                        return;

                    walk.skip (text);

                    if (isOneOf (*id, { "emdl" }) && std::find (field.begin(), field.end(), 0) == field.end())
                        walk.skip (2);

                    if (text > length)
                        return;
                }
            }
        }

        std::optional<juce::uint32> numberAt (juce::int64 at) const
        {
            std::array<juce::uint8, 4> bytes {};

            if (at < 0 || read (bytes.data(), bytes.size(), at) != static_cast<juce::int64> (bytes.size()))
                return std::nullopt;

            return bigEndian ? juce::ByteOrder::bigEndianInt (bytes.data()) : juce::ByteOrder::littleEndianInt (bytes.data());
        }

        std::optional<ChunkId> nextId (Walk& walk) const
        {
            ChunkId id {};

            if (read (id.data(), id.size(), walk.at) != static_cast<juce::int64> (id.size()))
                return std::nullopt;

            walk.skip (4);
            return id;
        }

        std::optional<juce::uint32> nextNumber (Walk& walk) const
        {
            const auto number = numberAt (walk.at);

            if (number.has_value())
                walk.skip (4);

            return number;
        }

        const ReadInputAt& read;
        const bool bigEndian;
        const juce::int64 fileSize;
    };
} // namespace

juce::String findEndlessListWalk (const ReadInputAt& read, bool bigEndian, juce::int64 fileSize, juce::int64 entries, const juce::String& chunkName)
{
    return ListWalk (read, bigEndian, fileSize).findEndlessWalk (entries, chunkName);
}

} // namespace qm::host
