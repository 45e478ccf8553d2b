// Feeds arbitrary bytes to the state loader's structural check and value repairs alone, without a
// processor, so that the run tries many times more blobs per second than the whole restore. Beyond
// the sanitizers' own checks (the framework's reader must never overrun what the check accepted),
// it aborts when
// - after the repairs, a parameter child has an unknown ID, or a child that the parameter tree
//   would take for a parameter's holds a value that is not a finite number;
// - the check refuses a tree as the framework writes it.

#include "QuillmontAudioProcessor.h"
#include "StateValidation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void failWith (const char* what)
{
    std::fprintf (stderr, "StateRepairFuzzer: %s\n", what);
    std::abort();
}

int validate (const void* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    return qm::isValidValueTreeStream (stream, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || validate (data, size) <= 0)
        return 0;

    auto state = juce::ValueTree::readFromData (data, size);

    if (! state.isValid())
        return 0;

    const auto& ids = QuillmontAudioProcessor::getParameterIDs();
    qm::repairParameterValues (state, ids);

    for (const auto& child : state)
    {
        const auto isParameter = child.hasType ("PARAM");
        const auto known = ids.contains (child["id"].toString());

        if (isParameter && ! known)
            failWith ("a parameter child with an unknown ID survived the repairs");

        if ((isParameter || known) && child.hasProperty ("value") && ! qm::isUsableParameterValue (child["value"]))
            failWith ("a parameter's value is not a finite number after the repairs");
    }

    juce::MemoryOutputStream written;
    state.writeToStream (written);

    if (validate (written.getData(), written.getDataSize()) != 1)
        failWith ("the structural check refuses a tree as the framework writes it");

    return 0;
}
