// Feeds arbitrary bytes to the processor's state restore, as a host project file or a preset file
// could. Beyond the sanitizers' own checks, it aborts when a refused blob changed the live state or
// when a restore leaves a parameter outside its normalised range.

#include "QuillmontAudioProcessor.h"
#include "StateValidation.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace juce
{
// The framework's own step of its dispatch loop (declared in its message manager source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
/** The framework and one processor, alive for the whole run; this thread is the message thread. */
struct FuzzContext
{
    FuzzContext()
    {
        processor.getStateInformation (initialState);
    }

    juce::ScopedJuceInitialiser_GUI framework;
    QuillmontAudioProcessor processor;
    juce::MemoryBlock initialState;
};

FuzzContext& getContext()
{
    static FuzzContext context;
    return context;
}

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

void checkParameters (QuillmontAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();

        if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
            failWith ("a restore left a parameter outside its normalised range");
    }
}

/** Delivers the change messages and timer callbacks the restore posted. */
void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& context = getContext();
    auto& processor = context.processor;

    // Every input starts from the same state, so that a failure reproduces from the input alone.
    processor.setStateInformation (context.initialState.getData(), static_cast<int> (context.initialState.getSize()));
    processor.setLevelViewDb (12);
    processor.setPresetLocks (0);

    // Far beyond any real state; the int size of the restore interface could not express it anyway.
    constexpr std::size_t maxInputSize = 1 << 24;

    if (size > maxInputSize)
        return 0;

    const auto before = stateOf (processor);

    juce::MemoryInputStream stream (data, size, false);
    const bool refused = size == 0 || qm::isValidValueTreeStream (stream, 0) < 0;

    processor.setStateInformation (data, static_cast<int> (size));

    if (refused && stateOf (processor) != before)
        failWith ("a refused blob changed the live state");

    checkParameters (processor);

    processor.setPresetState (data, static_cast<int> (size));
    checkParameters (processor);

    dispatchPendingMessages();
    return 0;
}
