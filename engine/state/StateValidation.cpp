#include "StateValidation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace qm
{
namespace
{
    // Type bytes of the binary var form.
    enum VarMarker : juce::uint8
    {
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        int64Marker = 6,
        arrayMarker = 7
    };

    constexpr int maxCompressedIntBytes = 4;
    constexpr juce::uint8 compressedIntSizeMask = 0x7f;
    constexpr juce::uint8 compressedIntNegativeBit = 0x80;
    constexpr juce::int64 intPayloadBytes = 4;
    constexpr juce::int64 wideNumberPayloadBytes = 8;

    /** The bytes under check and a read position, with the framework's stream semantics: reading
        past the end yields zero bytes and leaves the position at the end. The checks run on this
        rather than on an InputStream, whose virtual byte-by-byte reads cost more than the checks. */
    struct ByteCursor
    {
        const juce::uint8* data;
        size_t size;
        size_t position;

        bool isExhausted() const { return position >= size; }
        size_t remaining() const { return isExhausted() ? 0 : size - position; }

        juce::uint8 readByte() { return isExhausted() ? 0 : data[position++]; }

        bool skipExactly (juce::int64 numBytes)
        {
            if (numBytes < 0 || static_cast<juce::uint64> (numBytes) > remaining())
                return false;

            position += static_cast<size_t> (numBytes);
            return true;
        }
    };

    /** Runs a check on the stream's remaining bytes, in place for a memory stream, and leaves the
        stream where the check stopped reading. */
    template <typename Check>
    auto checkBytesOf (juce::InputStream& stream, Check&& check)
    {
        if (auto* memory = dynamic_cast<juce::MemoryInputStream*> (&stream))
        {
            ByteCursor cursor { static_cast<const juce::uint8*> (memory->getData()), memory->getDataSize(), static_cast<size_t> (memory->getPosition()) };
            auto result = check (cursor);
            memory->setPosition (static_cast<juce::int64> (cursor.position));
            return result;
        }

        const auto start = stream.getPosition();
        juce::MemoryBlock bytes;
        stream.readIntoMemoryBlock (bytes);

        ByteCursor cursor { static_cast<const juce::uint8*> (bytes.getData()), bytes.getSize(), 0 };
        auto result = check (cursor);
        stream.setPosition (start + static_cast<juce::int64> (cursor.position));
        return result;
    }

    /** Reads a zero-terminated name as the framework's reader does (the end of the data ends it too).
        Returns its bytes, or nothing when the framework would not keep them: a name that is not
        valid UTF-8, or holds an overlong or a zero character, decodes to other text, and the
        framework's writer then writes other, possibly malformed, bytes, so that a state saved after
        the restore could not be restored again. Names kept are equal exactly when their bytes are. */
    std::optional<std::string_view> readNameChecked (ByteCursor& cursor)
    {
        const auto* name = cursor.data + cursor.position;
        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (name, 0, cursor.remaining()));
        const auto numBytes = terminator != nullptr ? static_cast<size_t> (terminator - name) : cursor.remaining();

        // Past the terminator, or to the end when the data ends the name.
        cursor.position += terminator != nullptr ? numBytes + 1 : numBytes;

        // Plain ASCII decodes to itself; anything else must survive a decode and encode unchanged.
        // The decoder may look up to three bytes beyond a cut-off sequence, so it reads a copy
        // that ends in zeros, as the framework's reader does.
        if (std::any_of (name, name + numBytes, [] (juce::uint8 c)
                         { return c >= 0x80; }))
        {
            constexpr size_t decoderLookahead = 4;
            juce::HeapBlock<char> copy (numBytes + decoderLookahead, true);
            std::memcpy (copy.get(), name, numBytes);

            const juce::String text (juce::CharPointer_UTF8 (copy.get()), juce::CharPointer_UTF8 (copy.get() + numBytes));

            if (text.getNumBytesAsUTF8() != numBytes || std::memcmp (text.toRawUTF8(), name, numBytes) != 0)
                return std::nullopt;
        }

        return std::string_view (reinterpret_cast<const char*> (name), numBytes);
    }

    /** Whether the unsigned reading of a count stays within the limit (negative counts do not). */
    bool isCountWithinLimit (int count)
    {
        return static_cast<juce::uint32> (count) <= static_cast<juce::uint32> (maxValueTreeCount);
    }

    std::optional<int> readCompressedInt (ByteCursor& cursor)
    {
        if (cursor.isExhausted())
            return std::nullopt;

        const auto sizeByte = cursor.readByte();
        const int numBytes = sizeByte & compressedIntSizeMask;

        if (numBytes > maxCompressedIntBytes || cursor.remaining() < static_cast<size_t> (numBytes))
            return std::nullopt;

        // Decoded here rather than by the framework's reader, whose negation of the most negative int
        // is undefined; no writer produces that value, so it is refused.
        juce::uint32 magnitude = 0;

        for (int i = 0; i < numBytes; ++i)
            magnitude |= static_cast<juce::uint32> (cursor.readByte()) << (8 * i);

        const bool negative = (sizeByte & compressedIntNegativeBit) != 0;

        if (magnitude > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
        {
            if (negative)
                return std::nullopt;

            // The framework reads these as the negative int of the same bit pattern.
            return static_cast<int> (static_cast<juce::int64> (magnitude) - (juce::int64 { 1 } << 32));
        }

        const auto value = static_cast<int> (magnitude);
        return negative ? -value : value;
    }

    bool skipVar (ByteCursor& cursor, int depth)
    {
        if (depth > maxValueTreeDepth)
            return false;

        const auto numBytes = readCompressedInt (cursor);

        if (! numBytes.has_value())
            return false;

        if (*numBytes <= 0)
            return true;

        if (cursor.isExhausted())
            return false;

        switch (cursor.readByte())
        {
            case intMarker:
                return cursor.skipExactly (intPayloadBytes);

            case boolTrueMarker:
            case boolFalseMarker:
                return true;

            case doubleMarker:
            case int64Marker:
                return cursor.skipExactly (wideNumberPayloadBytes);

            case arrayMarker:
            {
                const auto numElements = readCompressedInt (cursor);

                // The reader counts a negative element count down past the most negative int.
                if (! numElements.has_value() || *numElements < 0 || *numElements > maxValueTreeCount)
                    return false;

                for (int i = 0; i < *numElements; ++i)
                    if (! skipVar (cursor, depth + 1))
                        return false;

                return true;
            }

            default:
                return cursor.skipExactly (juce::int64 { *numBytes } - 1);
        }
    }

    int checkTree (ByteCursor& cursor, int depth)
    {
        if (depth > maxValueTreeDepth)
            return -1;

        // The reader takes an empty type name as the end of the tree list; running out of data there
        // is a cut-off stream, which would otherwise load as a tree without its remaining children.
        if (cursor.isExhausted())
            return -1;

        const auto typeName = readNameChecked (cursor);

        if (! typeName.has_value())
            return -1;

        if (typeName->empty())
            return 0;

        const auto numProperties = readCompressedInt (cursor);

        if (! numProperties.has_value() || ! isCountWithinLimit (*numProperties))
            return -1;

        // The framework's writer never repeats a property name in a tree. Its reader keeps the last
        // value of a repeated name after comparing it with the one before, which for two empty
        // binary values hands memcmp a null pointer. The names of most trees are few and compared
        // in place; more are sorted once all are read.
        constexpr int namesComparedInPlace = 8;
        std::array<std::string_view, namesComparedInPlace> fewNames;
        std::vector<std::string_view> manyNames;

        for (int i = 0; i < *numProperties; ++i)
        {
            if (cursor.isExhausted())
                return -1;

            const auto name = readNameChecked (cursor);

            if (! name.has_value() || name->empty())
                return -1;

            if (*numProperties <= namesComparedInPlace)
            {
                const auto namesBefore = fewNames.begin() + i;

                if (std::find (fewNames.begin(), namesBefore, *name) != namesBefore)
                    return -1;

                *namesBefore = *name;
            }
            else
            {
                manyNames.push_back (*name);
            }

            const auto valueStart = cursor.position;
            const auto valueSize = readCompressedInt (cursor);

            if (! valueSize.has_value() || *valueSize < 0 || cursor.remaining() < static_cast<size_t> (*valueSize))
                return -1;

            const auto payloadStart = cursor.position;
            cursor.position = valueStart;

            if (! skipVar (cursor, 0) || cursor.position != payloadStart + static_cast<size_t> (*valueSize))
                return -1;
        }

        std::sort (manyNames.begin(), manyNames.end());

        if (std::adjacent_find (manyNames.begin(), manyNames.end()) != manyNames.end())
            return -1;

        const auto numChildren = readCompressedInt (cursor);

        if (! numChildren.has_value() || ! isCountWithinLimit (*numChildren))
            return -1;

        for (int i = 0; i < *numChildren; ++i)
        {
            const auto child = checkTree (cursor, depth + 1);

            if (child < 0)
                return -1;

            if (child == 0)
                break;
        }

        return 1;
    }
} // namespace

std::optional<int> readCompressedIntChecked (juce::InputStream& stream)
{
    return checkBytesOf (stream, [] (ByteCursor& cursor)
                         { return readCompressedInt (cursor); });
}

bool skipVarChecked (juce::InputStream& stream, int depth)
{
    return checkBytesOf (stream, [depth] (ByteCursor& cursor)
                         { return skipVar (cursor, depth); });
}

int isValidValueTreeStream (juce::InputStream& stream, int depth)
{
    return checkBytesOf (stream, [depth] (ByteCursor& cursor)
                         { return checkTree (cursor, depth); });
}

int isValidValueTreeData (const void* data, size_t size)
{
    if (data == nullptr)
        return -1;

    ByteCursor cursor { static_cast<const juce::uint8*> (data), size, 0 };
    return checkTree (cursor, 0);
}

namespace
{
    /** Whether the text is valid UTF-8, up to its first zero byte. The framework keeps a text
        property's bytes as they were stored, and its whitespace skipping (in trimming and in number
        parsing) steps over a sequence by its lead byte alone: a malformed sequence that decodes to a
        blank makes it step past the end of the text. */
    bool isWellFormedText (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        return juce::CharPointer_UTF8::isValidString (bytes, static_cast<int> (std::strlen (bytes)));
    }
} // namespace

int readIntProperty (const juce::var& value)
{
    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());

    if (value.isInt())
        return static_cast<int> (value);

    if (value.isInt64())
        return static_cast<int> (juce::jlimit<juce::int64> (std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max(),
                                                            static_cast<juce::int64> (value)));

    if (value.isBool())
        return static_cast<bool> (value) ? 1 : 0;

    // Doubles and numeric text truncate towards zero, as the framework's conversion does.
    const auto number = value.isString() ? (isWellFormedText (value.toString()) ? value.toString().getDoubleValue() : 0.0)
                                         : (value.isDouble() ? static_cast<double> (value) : 0.0);

    if (! std::isfinite (number))
        return 0;

    return static_cast<int> (juce::jlimit (lowest, highest, std::trunc (number)));
}

namespace
{
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };

    bool isFiniteNumericText (const juce::String& text)
    {
        if (! isWellFormedText (text))
            return false;

        const auto trimmed = text.trim();

        if (! trimmed.containsOnly ("0123456789+-.eE") || ! trimmed.containsAnyOf ("0123456789"))
            return false;

        return std::isfinite (trimmed.getDoubleValue());
    }
} // namespace

bool isUsableParameterValue (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return true;

    if (value.isDouble())
        return std::isfinite (static_cast<double> (value));

    if (value.isString())
        return isFiniteNumericText (value.toString());

    return false;
}

namespace
{
    /** A hash that agrees with the framework's text comparison, which compares decoded characters
        up to the first zero one: text with a stray byte that decodes to zero (a lone continuation
        byte) compares equal to the text before it, and the parameter tree takes it for that ID. */
    juce::int64 hashOfText (const juce::String& text)
    {
        // The multiplier of the framework's own string hashes.
        constexpr juce::uint64 multiplier = 101;
        juce::uint64 hash = 0;

        for (auto p = text.getCharPointer();;)
        {
            const auto c = p.getAndAdvance();

            if (c == 0)
                return static_cast<juce::int64> (hash);

            hash = hash * multiplier + static_cast<juce::uint64> (c);
        }
    }
} // namespace

ParameterIdIndex::ParameterIdIndex (const juce::StringArray& parameterIds) :
    ids (parameterIds)
{
    hashes.reserve (static_cast<size_t> (ids.size()));

    for (const auto& id : ids)
        hashes.push_back (hashOfText (id));
}

int ParameterIdIndex::indexOf (const juce::String& id) const
{
    const auto hash = hashOfText (id);

    for (size_t i = 0; i < hashes.size(); ++i)
        if (hashes[i] == hash && ids[static_cast<int> (i)] == id)
            return static_cast<int> (i);

    return -1;
}

void repairParameterValues (juce::ValueTree& state, const juce::StringArray& parameterIds)
{
    repairParameterValues (state, ParameterIdIndex (parameterIds));
}

void repairParameterValues (juce::ValueTree& state, const ParameterIdIndex& index)
{
    // From the last child to the first, so that removing one leaves the rest to visit.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);

        // The framework's conversion of a NaN to text is undefined, and the parameter tree reads
        // every child's ID as text; a NaN names no parameter, so the ID goes.
        if (const auto& id = child[idProperty]; id.isDouble() && std::isnan (static_cast<double> (id)))
            child.removeProperty (idProperty, nullptr);

        const auto isParameter = child.hasType (parameterType);
        const auto carriesParameterId = index.indexOf (child[idProperty].toString()) >= 0;

        if (isParameter && ! carriesParameterId)
            state.removeChild (i, nullptr);
        else if ((isParameter || carriesParameterId) && child.hasProperty (valueProperty) && ! isUsableParameterValue (child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);
    }
}
} // namespace qm
