#include "CrossoverDesignThread.h"

#include "ProcessWideInstance.h"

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
    static ProcessWideInstance<CrossoverDesignThread> holder;

    return holder.getOrCreate ([]
                               {
                                   auto created = std::make_unique<CrossoverDesignThread>();
                                   created->startThread (juce::Thread::Priority::low);

                                   // Taking over from the unique pointer leaves it the owner if the control block
                                   // cannot be allocated, so the thread is stopped and deleted on that path too.
                                   return std::shared_ptr<CrossoverDesignThread> (std::move (created)); });
}

} // namespace qm
