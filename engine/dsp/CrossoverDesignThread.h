#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace qm
{
/** The process-wide background thread that designs the linear-phase crossover filters of every
    QuillCrossover in the process. Each crossover holds a shared reference from construction and is
    a time-slice client from the end of its prepare until its next prepare or its destruction. */
class CrossoverDesignThread : public juce::TimeSliceThread
{
public:
    CrossoverDesignThread();

    /** Stops the thread, waiting at most stopTimeoutMs for a running design to finish. */
    ~CrossoverDesignThread() override;

    static constexpr int stopTimeoutMs = 4000;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossoverDesignThread)
};

/** The process's design thread, created and started at low priority when none is alive. The last
    holder of the returned pointer stops and deletes it. Message thread. */
std::shared_ptr<CrossoverDesignThread> getSharedDesignThread();

} // namespace qm
