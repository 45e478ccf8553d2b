#include "CrossoverDesignThread.h"

namespace qm
{
CrossoverDesignThread::CrossoverDesignThread() :
    juce::TimeSliceThread ("Quillmont crossover design") {}

CrossoverDesignThread::~CrossoverDesignThread()
{
    stopThread (stopTimeoutMs);
}

std::shared_ptr<CrossoverDesignThread> getSharedDesignThread()
{
    // Lives until the module unloads; destroying it only drops the weak reference.
    struct Holder
    {
        juce::SpinLock lock;
        std::weak_ptr<CrossoverDesignThread> thread;
    };

    static Holder holder;

    const juce::SpinLock::ScopedLockType scopedLock (holder.lock);

    if (auto existing = holder.thread.lock())
        return existing;

    auto created = std::make_unique<CrossoverDesignThread>();
    created->startThread (juce::Thread::Priority::low);

    // Taking over from the unique pointer leaves it the owner if the control block cannot be
    // allocated, so the thread is stopped and deleted on that path too.
    std::shared_ptr<CrossoverDesignThread> shared (std::move (created));
    holder.thread = shared;
    return shared;
}

} // namespace qm
