#include "ProcessorTimeLimit.h"

#include "StandardError.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>

#include <pthread.h>
#include <unistd.h>

namespace qm::host
{
namespace
{
    constexpr juce::int64 nanosecondsPerSecond = 1000000000;

    /** The clock's time in nanoseconds, or -1 when it cannot be read. */
    juce::int64 nanosecondsOn (clockid_t clock)
    {
        timespec now {};

        if (::clock_gettime (clock, &now) != 0)
            return -1;

        return static_cast<juce::int64> (now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
    }

    /** A budget in nanoseconds: the largest count for one beyond it (or not a number), none for one
        of 0 seconds or less. */
    juce::int64 budgetInNanoseconds (double seconds)
    {
        const auto nanoseconds = seconds * static_cast<double> (nanosecondsPerSecond);
        // 2^63: the largest count rounds up to it, the first double that a count cannot hold.
        constexpr auto beyondCounting = static_cast<double> (std::numeric_limits<juce::int64>::max());

        if (! (nanoseconds < beyondCounting))
            return std::numeric_limits<juce::int64>::max();

        return nanoseconds > 0.0 ? static_cast<juce::int64> (nanoseconds) : 0;
    }
} // namespace

ProcessorTimeLimit::ProcessorTimeLimit (double seconds, const juce::String& lineWhenSpent, Discard discardWhenSpent) :
    budgetNanoseconds (budgetInNanoseconds (seconds)),
    message ((lineWhenSpent + "\n").toStdString()),
    discard (discardWhenSpent)
{
    if (::pthread_getcpuclockid (::pthread_self(), &clock) != 0 || (startNanoseconds = nanosecondsOn (clock)) < 0)
        return;

    try
    {
        watcher = std::thread ([this]
                               { watch(); });
    }
    catch (const std::system_error& error)
    {
        startFailure = error.code().message();
    }
}

ProcessorTimeLimit::~ProcessorTimeLimit()
{
    if (! watcher.joinable())
        return;

    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished = true;
    }

    finishedChanged.notify_one();
    watcher.join();
}

juce::int64 ProcessorTimeLimit::spentNanoseconds() const
{
    const auto now = nanosecondsOn (clock);
    return now < 0 ? 0 : std::max<juce::int64> (0, now - startNanoseconds);
}

void ProcessorTimeLimit::watch()
{
    // An hour: the steady clock's deadline for a wait (now plus the wait) stays far inside what it
    // counts, however large the budget.
    constexpr juce::int64 longestWaitNanoseconds = 3600 * nanosecondsPerSecond;
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        const auto spent = spentNanoseconds();

        if (spent >= budgetNanoseconds)
            endProcess();

        // One thread's processor time passes no faster than wall time: the budget cannot run out
        // before the rest of it has passed on the wall clock.
        const auto wait = std::min (budgetNanoseconds - spent, longestWaitNanoseconds);

        if (finishedChanged.wait_for (lock, std::chrono::nanoseconds (wait), [this]
                                      { return finished; }))
            return;
    }
}

void ProcessorTimeLimit::endProcess() const
{
    writeToStandardError (message.data(), message.size());

    if (discard != nullptr)
        discard();

    ::_exit (1); // as a command that ran into bad input
}

} // namespace qm::host
