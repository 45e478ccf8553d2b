#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

namespace qm
{
/** Structural check of a tree in the framework's binary ValueTree form, run before the data is read.

    The reader trusts its input: counts decide how much it allocates and loops, value sizes decide how
    far it skips. This check walks the same bytes first and accepts only trees within these limits:
    - tree nesting at most maxDepth levels below the root, and array nesting the same;
    - at most maxCount properties and children per tree and elements per array;
    - compressed ints of at most 4 magnitude bytes, none of them the most negative int;
    - every property value exactly as long as its stated size, no empty or repeated property name;
    - type and property names that the framework keeps byte for byte (valid UTF-8 without overlong
      or zero characters), so that whatever it accepts saves again as a blob it accepts;
    - nothing read beyond the end of the data, also inside arrays;
    - a tree where a tree is announced: data that ends there is cut off, not an empty type name.

    Returns 1 for a well-formed tree, 0 when the tree's type name is empty (the reader then returns an
    invalid tree), -1 for a malformed stream. On return the stream's position is unspecified.
*/
int isValidValueTreeStream (juce::InputStream& stream, int depth);

/** isValidValueTreeStream on a whole blob in memory, as the framework's readFromData reads it. */
int isValidValueTreeData (const void* data, size_t size);

/** Reads a compressed int, or nothing when it is cut off or has more than 4 magnitude bytes. */
std::optional<int> readCompressedIntChecked (juce::InputStream& stream);

/** Skips one value of the binary var form; false when it is malformed or runs past the end. */
bool skipVarChecked (juce::InputStream& stream, int depth);

/** Whether a parameter value can be used as it is: a finite number (int, 64-bit int, bool or
    double) or valid UTF-8 text that, trimmed, holds only "0123456789+-.eE", at least one digit,
    and reads as a finite number. */
bool isUsableParameterValue (const juce::var& value);

/** Finds an ID among a fixed list of parameter IDs by its hash first, and compares text only where
    the hashes agree: a state's children are matched to the parameters without comparing each
    child's ID with every parameter's. IDs match as the framework's text comparison (and so the
    parameter tree) matches them. */
class ParameterIdIndex
{
public:
    explicit ParameterIdIndex (const juce::StringArray& parameterIds);

    /** The index of id in the list, or -1. */
    int indexOf (const juce::String& id) const;

private:
    juce::StringArray ids;
    std::vector<juce::int64> hashes;
};

/** The value repairs of a state tree read from a blob, before defaults are added for missing
    parameters. In this order:
    - removes every "id" that is a NaN: the framework's conversion of it to text is undefined;
    - removes every unusable "value" (see isUsableParameterValue) from the "PARAM" children and from
      every other child whose "id", read as text, is one of parameterIds: the framework's parameter
      tree takes any child with a parameter's ID for that parameter's, whatever its type;
    - removes the "PARAM" children whose "id" is none of parameterIds. Other children stay.
    Afterwards no value that the parameter tree reads for a parameter is non-finite. */
void repairParameterValues (juce::ValueTree& state, const ParameterIdIndex& parameterIds);

/** repairParameterValues with an index built for this call. */
void repairParameterValues (juce::ValueTree& state, const juce::StringArray& parameterIds);

static constexpr int maxValueTreeDepth = 16;
static constexpr int maxValueTreeCount = 100000;

/** A state property as an int, the way the framework reads one, but defined for every input:
    non-finite numbers, text that is not valid UTF-8 and text without a leading number give 0,
    out-of-range numbers clamp. */
int readIntProperty (const juce::var& value);
} // namespace qm
