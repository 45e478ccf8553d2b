// Feeds arbitrary bytes to the state loader's structural check and value repairs alone, without a
// processor and linked without the audio and GUI code, so that the run tries many times more blobs
// per second than the whole restore. Beyond
// the sanitizers' own checks (the framework's reader must never overrun what the check accepted),
// it aborts when
// - after the repairs, a parameter child has an unknown ID, or a child that the parameter tree
//   would take for a parameter's holds a value that is not a finite number;
// - the check refuses a tree as the framework writes it.

#include "ParameterTable.h"
#include "StateValidation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace
{
// Built once: an Identifier made from text looks its name up in the framework's string pool.
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

void failWith (const char* what)
{
    std::fprintf (stderr, "StateRepairFuzzer: %s\n", what);
    std::abort();
}

/** The parameter IDs that the processor hands out (qm::parameterIdList, which the fuzzer reaches
    without linking the processor), ordered by the framework's text comparison: whether a child's
    ID is known is looked up here rather than through the repairs' index, so that the check does not
    share their matching, and in a few comparisons rather than one per ID. */
const std::set<juce::String>& orderedParameterIds()
{
    const auto& list = qm::parameterIdList();
    static const std::set<juce::String> ids (list.begin(), list.end());
    return ids;
}

int validate (const void* data, size_t size)
{
    return qm::isValidValueTreeData (data, size);
}

void checkRepairs (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || validate (data, size) <= 0)
        return;

    auto state = juce::ValueTree::readFromData (data, size);

    if (! state.isValid())
        return;

    static const qm::ParameterIdIndex index (qm::parameterIdList());
    qm::repairParameterValues (state, index);

    const auto& knownIds = orderedParameterIds();

    for (const auto& child : state)
    {
        const auto isParameter = child.hasType (parameterType);
        const auto known = knownIds.count (child[idProperty].toString()) > 0;

        if (isParameter && ! known)
            failWith ("a parameter child with an unknown ID survived the repairs");

        if ((isParameter || known) && child.hasProperty (valueProperty) && ! qm::isUsableParameterValue (child[valueProperty]))
            failWith ("a parameter's value is not a finite number after the repairs");
    }

    // One stream for the whole run: its memory grows to the largest tree written and is reused, so
    // that a typical input makes no allocation here.
    static juce::MemoryOutputStream written;
    written.reset();
    state.writeToStream (written);

    if (validate (written.getData(), written.getDataSize()) != 1)
        failWith ("the structural check refuses a tree as the framework writes it");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    checkRepairs (data, size);

    // The names of the input's trees and properties stay in the framework's string pool until it is
    // collected. Collected after every input, the pool frees what the input added, so that the
    // fuzzer's leak check (run whenever an input leaves more allocations than frees) stays rare.
    juce::StringPool::getGlobalPool().garbageCollect();
    return 0;
}
