#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <ctime>

namespace qm::host
{
/** Ends the process when the thread that made the object spends more than a budget of processor
    time before the object is gone: for work that a bug in a library may keep from ending, such as
    libsndfile's parse of an untrusted file. A thread stuck inside a library cannot be made to return
    from it, so the process ends around it.

    A watcher thread reads the thread's processor-time clock (pthread_getcpuclockid). When the budget
    is spent, it writes the given line to standard error, calls the caller's discard function (which
    removes what the caller would otherwise leave half-made), and ends the process with exit code 1
    through _exit, so that no destructor or exit handler runs into what the stuck thread holds. It
    writes with write(2) from a message made beforehand and allocates nothing then: the stuck thread
    may hold the allocator's lock.

    Processor time, not wall time: a file on a slow disk or a machine busy with other work takes
    longer without coming nearer the limit. Where the thread has no processor-time clock, nothing is
    watched. A budget beyond what the clock counts in nanoseconds (about 9.2e9 seconds, 292 years) is
    taken as that much.
*/
class ProcessorTimeLimit
{
public:
    /** Removes what the caller has half-made when the limit ends the process (the temporary file of
        an output being written). It runs on the watcher thread while the watched thread may hold
        any lock: async-signal-safe calls only, and no allocation. */
    using Discard = void (*)() noexcept;

    /** Starts watching the calling thread; discardWhenSpent may be null (nothing to discard). */
    ProcessorTimeLimit (double seconds, const juce::String& lineWhenSpent, Discard discardWhenSpent);
    ~ProcessorTimeLimit();

    ProcessorTimeLimit (const ProcessorTimeLimit&) = delete;
    ProcessorTimeLimit& operator= (const ProcessorTimeLimit&) = delete;

    /** Why the watcher thread could not start (a process or stack limit), or empty. A limit that
        did not start watches nothing: the caller should not begin the work that it was to limit. */
    const juce::String& getStartFailure() const noexcept { return startFailure; }

    /** Whether a watcher thread runs: false where the thread has no processor-time clock, or the
        watcher could not start. */
    bool isWatching() const noexcept { return watcher.joinable(); }

private:
    void watch();
    [[noreturn]] void endProcess() const;
    juce::int64 spentNanoseconds() const;

    clockid_t clock {};
    juce::int64 budgetNanoseconds = 0, startNanoseconds = 0;
    std::string message;
    Discard discard = nullptr;
    juce::String startFailure;

    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    std::thread watcher;
};

} // namespace qm::host
