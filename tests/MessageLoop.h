#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce
{
// The framework's own step of its dispatch loop (declared in its message manager source).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Running the message loop from a test on the message thread: timers and posted calls run inside. */
namespace testsupport
{
/** Dispatches messages until the condition holds or the time runs out; returns the condition's last
    value. The default bound only ends a wait for something that never comes: a sanitizer build
    with a test per core can take seconds before the X server maps a window. */
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return condition();

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

/** Dispatches messages for the given time. */
inline void runMessageLoopFor (int milliseconds)
{
    runMessageLoopUntil ([]
                         { return false; },
                         milliseconds);
}

/** Waits until this process holds the display's keyboard focus (it comes with the window system's
    focus event): popup menus close themselves at once in a process without it. */
inline bool waitUntilForegroundProcess()
{
    return runMessageLoopUntil ([]
                                { return juce::Process::isForegroundProcess(); });
}

/** Delivers every message posted before this call: a marker posted now runs after all of them. */
inline void flushMessageLoop()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered]
                                     { *delivered = true; });
    EXPECT_TRUE (runMessageLoopUntil ([delivered]
                                      { return *delivered; }))
        << "the message loop did not deliver in time";
}
} // namespace testsupport
