#include "StateValidation.h"

#include <cmath>
#include <cstring>
#include <limits>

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

    bool skipExactly (juce::InputStream& stream, juce::int64 numBytes)
    {
        if (numBytes < 0 || stream.getNumBytesRemaining() < numBytes)
            return false;

        stream.skipNextBytes (numBytes);
        return true;
    }

    /** Reads a zero-terminated name as the framework's reader does (the end of the data ends it too).
        Returns whether it is empty, or nothing when the framework would not keep its bytes: a name
        that is not valid UTF-8, or holds an overlong or a zero character, decodes to other text, and
        the framework's writer then writes other, possibly malformed, bytes, so that a state saved
        after the restore could not be restored again. */
    std::optional<bool> readNameChecked (juce::InputStream& stream)
    {
        juce::MemoryOutputStream raw;
        bool onlyAscii = true;

        for (;;)
        {
            const auto c = stream.readByte();

            if (c == 0)
                break;

            raw.writeByte (c);
            onlyAscii = onlyAscii && static_cast<juce::uint8> (c) < 0x80;
        }

        const auto numBytes = raw.getDataSize();

        // Plain ASCII decodes to itself; anything else must survive a decode and encode unchanged.
        if (! onlyAscii)
        {
            const auto text = raw.toUTF8();

            if (text.getNumBytesAsUTF8() != numBytes || std::memcmp (text.toRawUTF8(), raw.getData(), numBytes) != 0)
                return std::nullopt;
        }

        return numBytes == 0;
    }

    /** Whether the unsigned reading of a count stays within the limit (negative counts do not). */
    bool isCountWithinLimit (int count)
    {
        return static_cast<juce::uint32> (count) <= static_cast<juce::uint32> (maxValueTreeCount);
    }
} // namespace

std::optional<int> readCompressedIntChecked (juce::InputStream& stream)
{
    if (stream.getNumBytesRemaining() < 1)
        return std::nullopt;

    const auto sizeByte = static_cast<juce::uint8> (stream.readByte());
    const int numBytes = sizeByte & compressedIntSizeMask;

    if (numBytes > maxCompressedIntBytes || stream.getNumBytesRemaining() < numBytes)
        return std::nullopt;

    // Decoded here rather than by the framework's reader, whose negation of the most negative int is
    // undefined; no writer produces that value, so it is refused.
    juce::uint32 magnitude = 0;

    for (int i = 0; i < numBytes; ++i)
        magnitude |= static_cast<juce::uint32> (static_cast<juce::uint8> (stream.readByte())) << (8 * i);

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

bool skipVarChecked (juce::InputStream& stream, int depth)
{
    if (depth > maxValueTreeDepth)
        return false;

    const auto numBytes = readCompressedIntChecked (stream);

    if (! numBytes.has_value())
        return false;

    if (*numBytes <= 0)
        return true;

    if (stream.getNumBytesRemaining() < 1)
        return false;

    switch (static_cast<juce::uint8> (stream.readByte()))
    {
        case intMarker:
            return skipExactly (stream, intPayloadBytes);

        case boolTrueMarker:
        case boolFalseMarker:
            return true;

        case doubleMarker:
        case int64Marker:
            return skipExactly (stream, wideNumberPayloadBytes);

        case arrayMarker:
        {
            const auto numElements = readCompressedIntChecked (stream);

            // The reader counts a negative element count down past the most negative int.
            if (! numElements.has_value() || *numElements < 0 || *numElements > maxValueTreeCount)
                return false;

            for (int i = 0; i < *numElements; ++i)
                if (! skipVarChecked (stream, depth + 1))
                    return false;

            return true;
        }

        default:
            return skipExactly (stream, juce::int64 { *numBytes } - 1);
    }
}

int isValidValueTreeStream (juce::InputStream& stream, int depth)
{
    if (depth > maxValueTreeDepth)
        return -1;

    // The reader takes an empty type name as the end of the tree list; running out of data there is
    // a cut-off stream, which would otherwise load as a tree without its remaining children.
    if (stream.isExhausted())
        return -1;

    const auto typeNameEmpty = readNameChecked (stream);

    if (! typeNameEmpty.has_value())
        return -1;

    if (*typeNameEmpty)
        return 0;

    const auto numProperties = readCompressedIntChecked (stream);

    if (! numProperties.has_value() || ! isCountWithinLimit (*numProperties))
        return -1;

    for (int i = 0; i < *numProperties; ++i)
    {
        if (stream.isExhausted())
            return -1;

        const auto nameEmpty = readNameChecked (stream);

        if (! nameEmpty.has_value() || *nameEmpty)
            return -1;

        const auto valueStart = stream.getPosition();
        const auto valueSize = readCompressedIntChecked (stream);

        if (! valueSize.has_value() || *valueSize < 0 || stream.getNumBytesRemaining() < *valueSize)
            return -1;

        const auto payloadStart = stream.getPosition();

        if (! stream.setPosition (valueStart) || ! skipVarChecked (stream, 0))
            return -1;

        if (stream.getPosition() != payloadStart + *valueSize)
            return -1;
    }

    const auto numChildren = readCompressedIntChecked (stream);

    if (! numChildren.has_value() || ! isCountWithinLimit (*numChildren))
        return -1;

    for (int i = 0; i < *numChildren; ++i)
    {
        const auto child = isValidValueTreeStream (stream, depth + 1);

        if (child < 0)
            return -1;

        if (child == 0)
            break;
    }

    return 1;
}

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
    const auto number = value.isString() ? value.toString().getDoubleValue()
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

void repairParameterValues (juce::ValueTree& state, const juce::StringArray& parameterIds)
{
    // From the last child to the first, so that removing one leaves the rest to visit.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        const auto isParameter = child.hasType (parameterType);
        const auto carriesParameterId = parameterIds.contains (child[idProperty].toString());

        if (isParameter && ! carriesParameterId)
            state.removeChild (i, nullptr);
        else if ((isParameter || carriesParameterId) && child.hasProperty (valueProperty) && ! isUsableParameterValue (child[valueProperty]))
            child.removeProperty (valueProperty, nullptr);
    }
}
} // namespace qm
