// Feeds arbitrary bytes to the processor's state restore, as a host project file or a preset file
// could. One processor serves the whole run and goes back to its default state at the end of each
// accepted input, so that every input starts from the same state and frees what it allocated. Beyond the sanitizers' own checks, it aborts when
// - a refused blob changed the live state;
// - an accepted blob left a parameter outside its normalised range, as a host or a preset restore;
// - the state saved after an accepted blob loads to other values than the ones it was saved from.

#include "QuillmontAudioProcessor.h"
#include "StateValidation.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace juce
{
// The framework's own step of its dispatch loop (declared in its message manager source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
juce::MemoryBlock stateOf (QuillmontAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void failWith (const char* what)
{
    std::fprintf (stderr, "StateFuzzer: %s\n", what);
    std::abort();
}

void restore (QuillmontAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
}

/** Everything a restore sets: the parameters' normalised values, the level view and the locks. */
struct Settings
{
    explicit Settings (QuillmontAudioProcessor& processor) :
        levelViewDb (processor.getLevelViewDb()),
        presetLocks (processor.getPresetLocks())
    {
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
    }

    bool operator== (const Settings& other) const
    {
        return values == other.values && levelViewDb == other.levelViewDb && presetLocks == other.presetLocks;
    }

    std::vector<float> values;
    int levelViewDb;
    int presetLocks;
};

/** The framework and one processor, alive for the whole run; this thread is the message thread. */
struct FuzzContext
{
    FuzzContext() :
        defaultState (stateOf (processor))
    {
        // The reset between inputs relies on the default state restoring to itself.
        restore (processor, defaultState);

        if (stateOf (processor) != defaultState)
            failWith ("the default state does not restore to itself");
    }

    /** Back to the default state, unless the last input left the processor there. */
    void resetProcessor()
    {
        if (atDefault)
            return;

        restore (processor, defaultState);
        atDefault = true;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    QuillmontAudioProcessor processor;
    const juce::MemoryBlock defaultState;
    bool atDefault = true;
};

FuzzContext& getContext()
{
    static FuzzContext context;
    return context;
}

void checkParameters (QuillmontAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            failWith ("a restore left a parameter outside its normalised range");
    }
}

/** Delivers the change messages the restores posted, so that none pile up over the run. */
void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** The names of an input's trees and properties stay in the framework's string pool until it is
    collected. Collected after every input, the pool frees what the input added, so that the
    fuzzer's leak check (run whenever an input leaves more allocations than frees) stays rare. */
void collectPooledNames()
{
    juce::StringPool::getGlobalPool().garbageCollect();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Far beyond any real state; the int size of the restore interface could not express it anyway.
    constexpr std::size_t maxInputSize = 1 << 24;

    if (size > maxInputSize)
        return 0;

    auto& context = getContext();
    auto& processor = context.processor;

    // Every input starts from the same state, so that a failure reproduces from the input alone.
    context.resetProcessor();

    const bool refused = size == 0 || qm::isValidValueTreeData (data, size) < 0;

    processor.setStateInformation (data, static_cast<int> (size));

    if (refused)
    {
        if (stateOf (processor) != context.defaultState)
            failWith ("a refused blob changed the live state");

        collectPooledNames();
        return 0;
    }

    context.atDefault = false;
    checkParameters (processor);

    const Settings restored (processor);
    const auto saved = stateOf (processor);
    restore (processor, context.defaultState);
    restore (processor, saved);

    if (! (Settings (processor) == restored))
        failWith ("a state saved after a restore loads to other values");

    processor.setPresetState (data, static_cast<int> (size));
    checkParameters (processor);

    // Back to the default state now rather than with the next input: an input that leaves more
    // allocations than frees is run again and then leak-checked, which costs more than the reset.
    context.resetProcessor();

    dispatchPendingMessages();
    collectPooledNames();
    return 0;
}
