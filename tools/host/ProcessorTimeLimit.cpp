#include "ProcessorTimeLimit.h"

#include "OutputFile.h"

#include <cerrno>
#include <chrono>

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
} // namespace

ProcessorTimeLimit::ProcessorTimeLimit (double seconds, const juce::String& lineWhenSpent) :
    budgetNanoseconds (static_cast<juce::int64> (seconds * static_cast<double> (nanosecondsPerSecond))),
    message ((lineWhenSpent + "\n").toStdString())
{
    if (::pthread_getcpuclockid (::pthread_self(), &clock) != 0 || (startNanoseconds = nanosecondsOn (clock)) < 0)
        return;

    watcher = std::thread ([this]
                           { watch(); });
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
    return now < 0 ? 0 : now - startNanoseconds;
}

void ProcessorTimeLimit::watch()
{
    std::unique_lock<std::mutex> lock (mutex);

    for (;;)
    {
        const auto spent = spentNanoseconds();

        if (spent >= budgetNanoseconds)
            endProcess();

        // One thread's processor time passes no faster than wall time: the budget cannot run out
        // before the rest of it has passed on the wall clock.
        if (finishedChanged.wait_for (lock, std::chrono::nanoseconds (budgetNanoseconds - spent), [this]
                                      { return finished; }))
            return;
    }
}

void ProcessorTimeLimit::endProcess() const
{
    for (const auto *text = message.data(), *end = text + message.size(); text < end;)
    {
        const auto written = ::write (STDERR_FILENO, text, static_cast<size_t> (end - text));

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            break;

        text += written;
    }

    discardOutputInProgress();
    ::_exit (1); // as a command that ran into bad input
}

} // namespace qm::host
