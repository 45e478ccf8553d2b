#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qm
{
/** Structural check of a tree in the framework's binary ValueTree form, run before the data is read.

    The reader trusts its input: counts decide how much it allocates and loops, value sizes decide how
    far it skips. This check walks the same bytes first and accepts only trees within these limits:
    - tree nesting at most maxDepth levels below the root, and array nesting the same;
    - at most maxCount properties and children per tree and elements per array;
    - compressed ints of at most 4 magnitude bytes, none of them the most negative int;
    - every property value exactly as long as its stated size, no empty property name;
    - nothing read beyond the end of the data, also inside arrays;
    - a tree where a tree is announced: data that ends there is cut off, not an empty type name.

    Returns 1 for a well-formed tree, 0 when the tree's type name is empty (the reader then returns an
    invalid tree), -1 for a malformed stream. On return the stream's position is unspecified.
*/
int isValidValueTreeStream (juce::InputStream& stream, int depth);

/** Reads a compressed int, or nothing when it is cut off or has more than 4 magnitude bytes. */
std::optional<int> readCompressedIntChecked (juce::InputStream& stream);

/** Skips one value of the binary var form; false when it is malformed or runs past the end. */
bool skipVarChecked (juce::InputStream& stream, int depth);

static constexpr int maxValueTreeDepth = 16;
static constexpr int maxValueTreeCount = 100000;

/** A state property as an int, the way the framework reads one, but defined for every input:
    non-finite numbers and text give 0, out-of-range numbers clamp. */
int readIntProperty (const juce::var& value);
} // namespace qm
