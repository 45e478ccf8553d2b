#pragma once

#include "CrossoverDesignThread.h"
#include "QuillCrossover.h"

#include <array>

namespace qm
{
/** Reads and pokes the crossover's internal state for white-box tests and benchmarks. */
struct QuillCrossoverTestAccess
{
    static const QuillCrossover::BandChain& chain (const QuillCrossover& x, int band) { return x.bandChains[band]; }

    static std::array<float, 3> splitHz (const QuillCrossover& x) { return { x.splitHz[0], x.splitHz[1], x.splitHz[2] }; }

    static std::array<float, 3> requestedHz (const QuillCrossover& x)
    {
        return { x.requestedHz[0].load(), x.requestedHz[1].load(), x.requestedHz[2].load() };
    }

    static std::array<float, 3> designedHz (const QuillCrossover& x)
    {
        return { x.designedHz[0].load(), x.designedHz[1].load(), x.designedHz[2].load() };
    }

    static int requestSeq (const QuillCrossover& x) { return x.requestSeq.load(); }
    static void setRequestSeq (QuillCrossover& x, int value) { x.requestSeq.store (value); }
    /** A finished design waits for the audio thread. */
    static bool bankPending (const QuillCrossover& x) { return x.spareBank.load() == QuillCrossover::sparePending; }
    static bool takeOverAtOnce (const QuillCrossover& x) { return x.takeOverAtOnce.load(); }
    static int activeBank (const QuillCrossover& x) { return x.activeBank.load(); }
    static double sampleRate (const QuillCrossover& x) { return x.sampleRate; }
    static int numPartitions (const QuillCrossover& x) { return x.numPartitions; }
    static CrossoverDesignThread* designThread (const QuillCrossover& x) { return x.designThread.get(); }
    static juce::CriticalSection& designLock (QuillCrossover& x) { return x.designLock; }

    /** Takes the crossover off its design thread so that a test may call useTimeSlice itself. */
    static void unregister (QuillCrossover& x) { x.designThread->removeTimeSliceClient (&x); }

    /** Designs into the spare bank and marks it pending, as the design thread does. */
    static void designSpareBank (QuillCrossover& x, float f1, float f2, float f3)
    {
        x.designLinearPhase (1 - x.activeBank.load(), f1, f2, f3);
        x.takeOverAtOnce.store (false);
        x.spareBank.store (QuillCrossover::sparePending);
    }
};
} // namespace qm
