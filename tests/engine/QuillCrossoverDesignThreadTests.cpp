#include "QuillCrossoverTestAccess.h"
#include "QuillCrossoverTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace
{
using qm::QuillCrossover;
using Access = qm::QuillCrossoverTestAccess;

/** Polls until the condition holds or about five seconds have passed. */
template <typename Condition>
bool waitFor (Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return true;
}

std::vector<float> noise (int length, int seed)
{
    juce::Random random (seed);
    std::vector<float> signal (static_cast<size_t> (length));

    for (auto& x : signal)
        x = random.nextFloat() * 2.0f - 1.0f;

    return signal;
}

std::array<float, 3> triple (float a, float b, float c)
{
    return { a, b, c };
}

//==============================================================================
// useTimeSlice row by row, called directly on a crossover taken off the thread.
TEST (DesignTimeSlice, AnswersEveryCaseOfThePoll)
{
    QuillCrossover unprepared;
    EXPECT_EQ (unprepared.useTimeSlice(), 5);
    EXPECT_EQ (Access::designedHz (unprepared), triple (-1, -1, -1)) << "an unprepared crossover designs nothing";

    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);
    Access::unregister (crossover);

    EXPECT_EQ (crossover.useTimeSlice(), 15) << "nothing changed";

    crossover.setFrequencies (300, 1000, 5000);
    const auto sequence = Access::requestSeq (crossover);
    Access::setRequestSeq (crossover, sequence + 1);
    EXPECT_EQ (crossover.useTimeSlice(), 1) << "the request is being written";
    EXPECT_FALSE (Access::bankPending (crossover));

    Access::setRequestSeq (crossover, sequence);

    {
        // Another thread designing for the crossover (a restore) holds the design lock.
        juce::WaitableEvent locked, release;
        std::thread designer ([&]
                              {
                                  const juce::ScopedLock lock (Access::designLock (crossover));
                                  locked.signal();
                                  release.wait(); });
        locked.wait();
        EXPECT_EQ (crossover.useTimeSlice(), 1) << "another thread is designing";
        EXPECT_FALSE (Access::bankPending (crossover));
        release.signal();
        designer.join();
    }

    EXPECT_EQ (crossover.useTimeSlice(), 5) << "designed";
    EXPECT_TRUE (Access::bankPending (crossover));
    EXPECT_EQ (Access::designedHz (crossover), triple (300, 1000, 5000));
    EXPECT_EQ (Access::activeBank (crossover), 0);

    crossover.setFrequencies (400, 1000, 5000);
    EXPECT_EQ (crossover.useTimeSlice(), 5) << "a design waits for takeover";
    EXPECT_EQ (Access::designedHz (crossover), triple (300, 1000, 5000));
}

//==============================================================================
TEST (ThreadedDesignThread, SharedByCrossoversAndStoppedWithTheLast)
{
    std::weak_ptr<qm::CrossoverDesignThread> first;

    {
        auto a = std::make_unique<QuillCrossover>();
        auto b = std::make_unique<QuillCrossover>();
        a->prepare (48000.0, 200, 1000, 5000);
        b->prepare (44100.0, 300, 2000, 8000);

        auto* thread = Access::designThread (*a);
        ASSERT_NE (thread, nullptr);
        EXPECT_EQ (Access::designThread (*b), thread);
        EXPECT_EQ (thread->getThreadName(), "Quillmont crossover design");
        EXPECT_TRUE (thread->isThreadRunning());
        EXPECT_EQ (thread->getNumClients(), 2);

        a->prepare (96000.0, 200, 1000, 5000);
        EXPECT_EQ (thread->getNumClients(), 2) << "prepare again replaces the registration";

        first = qm::getSharedDesignThread();
        EXPECT_EQ (first.lock().get(), thread);

        a.reset();
        ASSERT_FALSE (first.expired()) << "the other crossover still holds the thread";
        EXPECT_TRUE (thread->isThreadRunning());
        EXPECT_EQ (thread->getNumClients(), 1);

        b.reset();
        EXPECT_TRUE (first.expired()) << "the last crossover stopped and deleted the thread";
    }

    QuillCrossover later;
    auto* thread = Access::designThread (later);
    ASSERT_NE (thread, nullptr);
    EXPECT_TRUE (thread->isThreadRunning());
    EXPECT_EQ (thread->getThreadName(), "Quillmont crossover design");
    EXPECT_EQ (thread->getNumClients(), 0) << "not a client before prepare";
}

// A frequency change in linear-phase mode, while the audio side keeps running: the design thread
// picks it up, and the next block crossfades from the old filters to the new ones; before, the
// output is the old crossover's, after, exactly the new one's, and the band sum stays the input
// delayed by L + B throughout.
TEST (ThreadedLinearPhaseCrossover, FrequencyChangeIsDesignedAndFadedInOverOneBlock)
{
    QuillCrossover changing, oldSplits, newSplits;
    changing.prepare (48000.0, 200, 1000, 5000);
    oldSplits.prepare (48000.0, 200, 1000, 5000);
    newSplits.prepare (48000.0, 300, 1000, 6000);

    for (auto* x : { &changing, &oldSplits, &newSplits })
        x->setLinearPhase (true);

    constexpr int B = 256;
    constexpr int latency = 2304;
    const auto signal = noise (40 * B, 11);
    std::array<qm::testing::BandSignals, 3> outputs;
    int takeoverCall = -1;

    for (auto& o : outputs)
        for (auto& band : o)
            band.resize (signal.size());

    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : bands)
        band.setSize (2, B);

    for (int call = 0; call < 40; ++call)
    {
        if (call == 20)
        {
            changing.setFrequencies (300, 1000, 6000);
            ASSERT_TRUE (waitFor ([&]
                                  { return Access::bankPending (changing); }))
                << "designed within the bound";
            EXPECT_EQ (Access::designedHz (changing), triple (300, 1000, 6000));
            EXPECT_EQ (Access::activeBank (changing), 0);
            takeoverCall = call;
        }

        const float* input[2] { signal.data() + call * B, signal.data() + call * B };
        QuillCrossover* crossovers[3] { &changing, &oldSplits, &newSplits };

        for (size_t x = 0; x < 3; ++x)
        {
            crossovers[x]->process (input, bands.data(), B);

            for (size_t b = 0; b < 4; ++b)
                std::copy (bands[b].getReadPointer (0), bands[b].getReadPointer (0) + B, outputs[x][b].data() + call * B);
        }

        if (call == takeoverCall)
        {
            EXPECT_FALSE (Access::bankPending (changing)) << "taken over by the block that this call completed";
            EXPECT_EQ (Access::activeBank (changing), 1);
        }
    }

    // The takeover block ran at the end of call 20; its output is handed out during call 21.
    const auto fadeStart = static_cast<size_t> ((takeoverCall + 1) * B);

    for (size_t b = 0; b < 4; ++b)
    {
        for (size_t i = 0; i < fadeStart; ++i)
            ASSERT_EQ (outputs[0][b][i], outputs[1][b][i]) << "band " << b + 1 << " before the fade, sample " << i;

        for (size_t k = 0; k < B; ++k)
        {
            const auto weight = static_cast<float> (k + 1) / static_cast<float> (B);
            const auto i = fadeStart + k;
            const auto expected = outputs[1][b][i] + weight * (outputs[2][b][i] - outputs[1][b][i]);
            ASSERT_NEAR (outputs[0][b][i], expected, 1.0e-5f) << "band " << b + 1 << " fade sample " << k;
        }

        for (size_t i = fadeStart + B; i < signal.size(); ++i)
            ASSERT_EQ (outputs[0][b][i], outputs[2][b][i]) << "band " << b + 1 << " after the fade, sample " << i;
    }

    for (size_t i = latency; i < signal.size(); ++i)
    {
        const auto sum = outputs[0][0][i] + outputs[0][1][i] + outputs[0][2][i] + outputs[0][3][i];
        ASSERT_NEAR (sum, signal[i - latency], 1.0e-5f) << "sample " << i;
    }
}

// A design finished while the crossover runs minimum phase waits; a second change made meanwhile
// is not designed until the first linear-phase block has taken the waiting one over.
TEST (ThreadedLinearPhaseCrossover, DesignMadeInMinimumPhaseWaitsForFirstLinearPhaseBlock)
{
    QuillCrossover crossover, expected;
    crossover.prepare (48000.0, 200, 1000, 5000);
    expected.prepare (48000.0, 250, 1000, 5000);
    expected.setLinearPhase (true);

    crossover.setFrequencies (250, 1000, 5000);
    ASSERT_TRUE (waitFor ([&]
                          { return Access::bankPending (crossover); }));

    crossover.setFrequencies (250, 1200, 5000);

    // The thread polls every 5 ms while a design waits; give it a few polls to prove it holds off.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (40);
    while (std::chrono::steady_clock::now() < until)
    {
        ASSERT_TRUE (Access::bankPending (crossover));
        ASSERT_EQ (Access::designedHz (crossover), triple (250, 1000, 5000));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // Back to the first change: whatever the thread does next, bank 1 is the 250 Hz design.
    crossover.setFrequencies (250, 1000, 5000);
    crossover.setLinearPhase (true);

    const auto signal = noise (3000, 12);
    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : bands)
        band.setSize (2, 256);

    const float* input[2] { signal.data(), signal.data() };
    crossover.process (input, bands.data(), 256);
    EXPECT_FALSE (Access::bankPending (crossover));
    EXPECT_EQ (Access::activeBank (crossover), 1);

    // From the second block on, the output is the waiting design's.
    const std::vector<float> rest (signal.begin() + 256, signal.end());
    const auto a = qm::testing::runCrossover (crossover, rest, 256);
    qm::testing::runCrossover (expected, std::vector<float> (signal.begin(), signal.begin() + 256), 256);
    const auto b = qm::testing::runCrossover (expected, rest, 256);

    for (size_t band = 0; band < 4; ++band)
        EXPECT_EQ (std::vector<float> (a[band].begin() + 256, a[band].end()),
                   std::vector<float> (b[band].begin() + 256, b[band].end()))
            << "band " << band + 1;
}

TEST (ThreadedLinearPhaseCrossover, LaterChangeIsDesignedAfterTakeover)
{
    QuillCrossover crossover;
    crossover.prepare (96000.0, 200, 1000, 5000);
    crossover.setLinearPhase (true);

    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : bands)
        band.setSize (2, 512);

    const auto signal = noise (512, 13);
    const float* input[2] { signal.data(), signal.data() };

    for (const auto f2 : { 1500.0f, 2500.0f, 3500.0f })
    {
        crossover.setFrequencies (200, f2, 5000);
        ASSERT_TRUE (waitFor ([&]
                              { return Access::designedHz (crossover) == triple (200, f2, 5000); }));
        ASSERT_TRUE (waitFor ([&]
                              { return Access::bankPending (crossover); }));
        const auto before = Access::activeBank (crossover);
        crossover.process (input, bands.data(), 512);
        EXPECT_EQ (Access::activeBank (crossover), 1 - before);
        EXPECT_FALSE (Access::bankPending (crossover));
    }
}
} // namespace

//==============================================================================
// A restored state's design, made on the restoring thread: whatever design waited before, the first
// block completed after the restore takes the restored filters over. If nothing came out of the
// filters since they were last cleared (after prepare or a reset), it takes them over at once, so
// that the crossover sounds exactly like one prepared with them (an FIR's output depends only on
// its input and its taps); otherwise it crossfades over that block, as for any frequency change.
enum class History
{
    /** Prepared, nothing processed. */
    prepared,
    /** Processed, then reset, as the processor's reset does. */
    reset,
    /** Processing: the restore lands inside a block. */
    playing
};

struct WaitingDesign
{
    std::array<float, 3> hz;
    /** Made by a restore, else by the design thread. */
    bool restored;
};

struct RestoreCase
{
    const char* name;
    /** A design waiting for takeover when the restore comes, if any. */
    std::optional<WaitingDesign> waiting;
    History history;
    bool expectAtOnce;
};

void PrintTo (const RestoreCase& c, std::ostream* stream)
{
    *stream << c.name;
}

struct RestoredDesign : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P (RestoredDesign, IsTakenOverByTheNextBlockAtOnceOnlyBeforeAnyOutput)
{
    const auto& c = GetParam();
    const auto restored = triple (300, 1500, 6500);
    QuillCrossover crossover, oldSplits, newSplits;
    crossover.prepare (48000.0, 200, 1000, 5000);
    oldSplits.prepare (48000.0, 200, 1000, 5000);
    newSplits.prepare (48000.0, restored[0], restored[1], restored[2]);
    Access::unregister (crossover);

    for (auto* x : { &crossover, &oldSplits, &newSplits })
        x->setLinearPhase (true);

    // Calls of 100 samples, so that a restore while playing lands inside a block of 256.
    constexpr int callLength = 100, restoreAfterCalls = 25, numCalls = 60;
    constexpr int B = 256;
    const auto signal = noise (numCalls * callLength, 21);
    const auto split = static_cast<std::ptrdiff_t> (restoreAfterCalls * callLength);
    const std::vector<float> first (signal.begin(), signal.begin() + split), rest (signal.begin() + split, signal.end());

    // The signal that the crossover has processed since its memory was last cleared.
    qm::testing::BandSignals output;
    std::vector<float> heard;

    if (c.history != History::prepared)
        output = qm::testing::runCrossover (crossover, first, callLength);

    if (c.history == History::reset)
        crossover.reset();

    if (c.history == History::playing)
        heard = first;

    if (c.waiting.has_value())
    {
        const auto& hz = c.waiting->hz;

        if (c.waiting->restored)
            qm::testing::restoreFrequencies (crossover, hz[0], hz[1], hz[2]);
        else
            Access::designSpareBank (crossover, hz[0], hz[1], hz[2]);

        ASSERT_TRUE (Access::bankPending (crossover));
    }

    qm::testing::restoreFrequencies (crossover, restored[0], restored[1], restored[2]);
    EXPECT_TRUE (Access::bankPending (crossover));
    EXPECT_EQ (Access::designedHz (crossover), restored);
    EXPECT_EQ (Access::activeBank (crossover), 0);

    // The processor's next poll hands the same frequencies to the audio side.
    crossover.setFrequencies (restored[0], restored[1], restored[2]);
    const auto after = qm::testing::runCrossover (crossover, rest, callLength);
    EXPECT_FALSE (Access::bankPending (crossover));
    EXPECT_EQ (Access::activeBank (crossover), 1);
    EXPECT_EQ (crossover.useTimeSlice(), 15) << "nothing left to design";

    heard.insert (heard.end(), rest.begin(), rest.end());
    const auto oldOutput = qm::testing::runCrossover (oldSplits, heard, callLength);
    const auto newOutput = qm::testing::runCrossover (newSplits, heard, callLength);

    // The block that the restore lands in completes at 2560 while playing (sample 2500 lies in the
    // block of samples 2304 to 2559), else at 256; its output follows it.
    const size_t takeover = c.history == History::playing ? 2560 : B;

    for (size_t band = 0; band < 4; ++band)
    {
        auto bandOutput = c.history == History::playing ? output[band] : std::vector<float>();
        bandOutput.insert (bandOutput.end(), after[band].begin(), after[band].end());
        ASSERT_EQ (bandOutput.size(), heard.size());

        for (size_t i = 0; i < heard.size(); ++i)
        {
            const auto oldSample = oldOutput[band][i], newSample = newOutput[band][i];

            if (i < takeover)
                ASSERT_EQ (bandOutput[i], oldSample) << "band " << band + 1 << ", sample " << i;
            else if (c.expectAtOnce || i >= takeover + B)
                ASSERT_EQ (bandOutput[i], newSample) << "band " << band + 1 << ", sample " << i;
            else
            {
                const auto weight = static_cast<float> (i - takeover + 1) / static_cast<float> (B);
                ASSERT_NEAR (bandOutput[i], oldSample + weight * (newSample - oldSample), 1.0e-5f) << "band " << band + 1 << " fade sample " << i - takeover;
            }
        }

        // The fade is heard: the old and the new filters differ in every band during it.
        const auto differ = [&] (size_t i)
        { return oldOutput[band][i] != newOutput[band][i]; };
        EXPECT_TRUE (differ (takeover + B / 2)) << "band " << band + 1;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Crossover,
    RestoredDesign,
    ::testing::Values (RestoreCase { "AtOnceAfterPrepare", std::nullopt, History::prepared, true },
                       RestoreCase { "AtOnceAfterReset", std::nullopt, History::reset, true },
                       RestoreCase { "AtOnceReplacesAWaitingDesign", WaitingDesign { triple (250, 800, 4000), false }, History::prepared, true },
                       RestoreCase { "AtOnceOverAWaitingDesignOfTheSameFrequencies", WaitingDesign { triple (300, 1500, 6500), false }, History::prepared, true },
                       RestoreCase { "AtOnceReplacesAWaitingRestoredDesign", WaitingDesign { triple (250, 800, 4000), true }, History::reset, true },
                       RestoreCase { "CrossfadeWhilePlaying", std::nullopt, History::playing, false },
                       RestoreCase { "CrossfadeReplacesAWaitingDesignWhilePlaying", WaitingDesign { triple (250, 800, 4000), false }, History::playing, false },
                       RestoreCase { "CrossfadeReplacesAWaitingRestoredDesignWhilePlaying", WaitingDesign { triple (250, 800, 4000), true }, History::playing, false }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

//==============================================================================
// A restore that lands after a block's poll and is taken over by that block's linear-phase
// processing, before the next poll hands the restored frequencies over: the request that the poll
// left (unchanged, or a change the host sent just before its state) is older than the restored
// design, so the design thread's turn between the two blocks must leave that design alone. Offline,
// the audio thread designs before each block, and the restore lands between the poll and that
// design. A change that the host sends after its state is designed as usual. The output moves from
// the old filters to the restored ones over one block and stays there until that change.
struct PollRaceCase
{
    const char* name;
    bool offline;
    /** Host automation that the block's poll hands over just before the restore lands. */
    std::optional<std::array<float, 3>> changeBeforeRestore;
    /** Host automation that the next block's poll hands over. */
    std::optional<std::array<float, 3>> changeAfterRestore;
};

void PrintTo (const PollRaceCase& c, std::ostream* stream)
{
    *stream << c.name;
}

struct RestoreAfterThePoll : public ::testing::TestWithParam<PollRaceCase>
{
};

TEST_P (RestoreAfterThePoll, DesignsNothingOlderThanTheRestoredFrequencies)
{
    const auto& c = GetParam();
    const auto initial = triple (200, 1000, 5000), restored = triple (300, 1500, 6500);
    const auto latest = c.changeAfterRestore.value_or (restored);
    QuillCrossover crossover;
    crossover.prepare (48000.0, initial[0], initial[1], initial[2]);
    crossover.setLinearPhase (true);
    Access::unregister (crossover);

    // One block per call: its poll, its processing, then the design thread's turn.
    constexpr int B = 256, restoreCall = 12, numCalls = 24;
    const auto signal = noise (numCalls * B, 23);
    qm::testing::FrequencyParameters parameters (initial);
    qm::testing::BandSignals output;
    std::array<juce::AudioBuffer<float>, 4> bands;

    for (auto& band : output)
        band.resize (signal.size());

    for (auto& band : bands)
        band.setSize (2, B);

    for (int call = 0; call < numCalls; ++call)
    {
        if (call == restoreCall && c.changeBeforeRestore.has_value())
            parameters.set (*c.changeBeforeRestore);

        if (call == restoreCall + 1 && c.changeAfterRestore.has_value())
            parameters.set (*c.changeAfterRestore);

        parameters.poll (crossover);

        if (call == restoreCall)
        {
            // The host's state replaces the parameters, and the restore designs them.
            parameters.set (restored);
            parameters.restore (crossover);
        }

        if (c.offline)
            crossover.designCurrentFrequencies();

        const float* input[2] { signal.data() + call * B, signal.data() + call * B };
        crossover.process (input, bands.data(), B);

        for (size_t b = 0; b < 4; ++b)
            std::copy (bands[b].getReadPointer (0), bands[b].getReadPointer (0) + B, output[b].data() + call * B);

        crossover.useTimeSlice();

        if (call == restoreCall)
        {
            EXPECT_EQ (Access::activeBank (crossover), 1) << "the block took a design over";
            EXPECT_EQ (Access::designedHz (crossover), restored) << "designed after the restore";
            EXPECT_FALSE (Access::bankPending (crossover)) << "a design waits after the restore";
        }
    }

    EXPECT_EQ (Access::designedHz (crossover), latest);
    EXPECT_FALSE (Access::bankPending (crossover));
    EXPECT_EQ (crossover.useTimeSlice(), 15) << "nothing left to design";

    const auto reference = [&signal] (const std::array<float, 3>& hz)
    {
        QuillCrossover x;
        x.prepare (48000.0, hz[0], hz[1], hz[2]);
        x.setLinearPhase (true);
        return qm::testing::runCrossover (x, signal, B);
    };

    const auto oldSound = reference (initial), restoredSound = reference (restored), latestSound = reference (latest);
    // Each takeover is heard in the call after the block that made it: the restore's in the call
    // after the restore; a later change's two calls after it in real time (the design thread
    // designs it after the block that polled it), one call offline (that block designs it).
    const auto restoreFade = restoreCall + 1;
    const auto latestFade = restoreCall + (c.offline ? 2 : 3);

    for (size_t b = 0; b < 4; ++b)
        for (int call = 0; call < numCalls; ++call)
            for (int k = 0; k < B; ++k)
            {
                const auto i = static_cast<size_t> (call * B + k);
                const auto weight = static_cast<float> (k + 1) / static_cast<float> (B);
                const auto fade = [&] (const qm::testing::BandSignals& from, const qm::testing::BandSignals& to)
                { return from[b][i] + weight * (to[b][i] - from[b][i]); };

                if (call < restoreFade)
                    ASSERT_EQ (output[b][i], oldSound[b][i]) << "band " << b + 1 << ", call " << call << ", sample " << k;
                else if (call == restoreFade)
                    ASSERT_NEAR (output[b][i], fade (oldSound, restoredSound), 1.0e-5f) << "band " << b + 1 << ", fade to the restored filters, sample " << k;
                else if (! c.changeAfterRestore.has_value() || call < latestFade)
                    ASSERT_EQ (output[b][i], restoredSound[b][i]) << "band " << b + 1 << ", call " << call << ", sample " << k;
                else if (call == latestFade)
                    ASSERT_NEAR (output[b][i], fade (restoredSound, latestSound), 1.0e-5f) << "band " << b + 1 << ", fade to the later change, sample " << k;
                else
                    ASSERT_EQ (output[b][i], latestSound[b][i]) << "band " << b + 1 << ", call " << call << ", sample " << k;
            }
}

INSTANTIATE_TEST_SUITE_P (
    Crossover,
    RestoreAfterThePoll,
    ::testing::Values (PollRaceCase { "RealTime", false, std::nullopt, std::nullopt },
                       PollRaceCase { "RealTimeChangeBeforeTheRestore", false, triple (250, 1000, 5000), std::nullopt },
                       PollRaceCase { "RealTimeChangeAfterTheRestore", false, std::nullopt, triple (300, 2000, 6500) },
                       PollRaceCase { "Offline", true, std::nullopt, std::nullopt },
                       PollRaceCase { "OfflineChangeBeforeTheRestore", true, triple (250, 1000, 5000), std::nullopt },
                       PollRaceCase { "OfflineChangeAfterTheRestore", true, std::nullopt, triple (300, 2000, 6500) }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

// Restores from this thread race a paced audio thread whose blocks poll the parameters, leave time
// for the rest of the processor's work, then run the crossover, while the design thread works as it
// does in a host. Each restore starts right after a poll, so that the block of that poll mostly
// takes its design over: nothing designs the frequencies that a restore replaced, so the newest
// design stays the restored one.
TEST (ThreadedRestoredDesign, NothingOlderIsDesignedAfterARestoreThatRacesThePoll)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);
    crossover.setLinearPhase (true);

    // A host's pace: a block every 10 ms, its crossover 6 ms after its poll (a restore's design
    // takes about 1 ms at 48 kHz), so that the design thread, which looks every 5 to 15 ms, often
    // looks between a block and the next poll.
    constexpr auto blockPeriod = std::chrono::milliseconds (10);
    constexpr auto pollToCrossover = std::chrono::milliseconds (6);
    constexpr int B = 256, numRestores = 30, pollsWatched = 3;
    const auto chunk = noise (B, 24);
    const float* input[2] { chunk.data(), chunk.data() };
    const std::array<std::array<float, 3>, 2> frequencySets { triple (300, 1500, 6500), triple (250, 800, 4000) };
    qm::testing::FrequencyParameters parameters (triple (200, 1000, 5000));
    std::atomic<bool> running { true };
    std::atomic<int> polls { 0 };

    std::thread audioThread ([&]
                             {
                                 std::array<juce::AudioBuffer<float>, 4> bands;

                                 for (auto& band : bands)
                                     band.setSize (2, B);

                                 auto blockStart = std::chrono::steady_clock::now();

                                 while (running.load())
                                 {
                                     parameters.poll (crossover);
                                     polls.fetch_add (1);
                                     std::this_thread::sleep_until (blockStart + pollToCrossover);
                                     crossover.process (input, bands.data(), B);
                                     blockStart += blockPeriod;
                                     std::this_thread::sleep_until (blockStart);
                                 } });

    // Also when an assertion below ends the test early.
    const juce::ScopeGuard stopAudio { [&]
                                       {
                                           running.store (false);
                                           audioThread.join();
                                       } };

    for (int restore = 0; restore < numRestores; ++restore)
    {
        const auto polled = polls.load();
        ASSERT_TRUE (waitFor ([&]
                              { return polls.load() > polled; }));

        const auto& hz = frequencySets[static_cast<size_t> (restore % 2)];
        parameters.set (hz);
        parameters.restore (crossover);
        const auto pollsAtReturn = polls.load();

        // Until a few more polls have handed the restored frequencies over, the newest design is
        // the restored one.
        std::optional<std::array<float, 3>> other;
        ASSERT_TRUE (waitFor ([&]
                              {
                                  const auto designed = Access::designedHz (crossover);

                                  if (designed != hz)
                                      other = designed;

                                  return other.has_value() || polls.load() >= pollsAtReturn + pollsWatched; }));
        ASSERT_FALSE (other.has_value()) << "restore " << restore << " of " << hz[0] << " / " << hz[1] << " / " << hz[2]
                                         << " Hz was followed by a design of " << (*other)[0] << " / " << (*other)[1] << " / " << (*other)[2] << " Hz";
    }
}

// Restores from another thread while the audio side runs, some landing while a block takes a design
// over: each waits for that block, none tears a bank. Afterwards the crossover sounds like one
// prepared with the last restored frequencies.
TEST (ThreadedRestoredDesign, RestoresDuringTakeoversLeaveTheLastDesign)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);
    crossover.setLinearPhase (true);
    Access::unregister (crossover);

    constexpr int B = 256, numRestores = 40;
    const auto chunk = noise (B, 22);
    const float* input[2] { chunk.data(), chunk.data() };
    std::atomic<bool> restoring { true };
    std::atomic<int> blocks { 0 };

    std::thread audioThread ([&]
                             {
                                 std::array<juce::AudioBuffer<float>, 4> bands;

                                 for (auto& band : bands)
                                     band.setSize (2, B);

                                 while (restoring.load())
                                 {
                                     crossover.process (input, bands.data(), B);
                                     blocks.fetch_add (1);
                                 } });

    const std::array<std::array<float, 3>, 2> frequencySets { triple (300, 1500, 6500), triple (250, 800, 4000) };

    for (int restore = 0; restore < numRestores; ++restore)
    {
        const auto& hz = frequencySets[static_cast<size_t> (restore % 2)];
        qm::testing::restoreFrequencies (crossover, hz[0], hz[1], hz[2]);
    }

    restoring.store (false);
    audioThread.join();

    const auto& last = frequencySets[(numRestores - 1) % 2];
    EXPECT_EQ (Access::designedHz (crossover), last);

    // Every call fed the same chunk: a crossover prepared with the last frequencies and fed it as
    // often sounds the same once the last design is taken over.
    QuillCrossover expected;
    expected.prepare (48000.0, last[0], last[1], last[2]);
    expected.setLinearPhase (true);
    std::array<juce::AudioBuffer<float>, 4> bands, expectedBands;

    for (auto* set : { &bands, &expectedBands })
        for (auto& band : *set)
            band.setSize (2, B);

    // Each call hands out the block that the call before it completed: the first call here
    // completes the takeover block, the second hands it out, the third the new filters' output.
    constexpr int callsAfter = 3;

    for (int call = 0; call < blocks.load() + callsAfter; ++call)
        expected.process (input, expectedBands.data(), B);

    for (int call = 0; call < callsAfter; ++call)
        crossover.process (input, bands.data(), B);

    EXPECT_FALSE (Access::bankPending (crossover));

    for (size_t band = 0; band < 4; ++band)
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < B; ++i)
                ASSERT_EQ (bands[band].getSample (channel, i), expectedBands[band].getSample (channel, i)) << "band " << band + 1 << ", sample " << i;
}

TEST (RestoredDesign, IsMadeOnlyWhenItChangesSomething)
{
    QuillCrossover unprepared;
    qm::testing::restoreFrequencies (unprepared, 300, 1500, 6500);
    EXPECT_EQ (Access::designedHz (unprepared), triple (-1, -1, -1)) << "prepare designs for itself";
    EXPECT_FALSE (Access::bankPending (unprepared));

    QuillCrossover crossover;
    crossover.prepare (48000.0, 300, 1500, 6500);
    Access::unregister (crossover);

    qm::testing::restoreFrequencies (crossover, 300, 1500, 6500);
    EXPECT_FALSE (Access::bankPending (crossover)) << "the active filters are the restored ones";

    // Frequencies out of range are designed as setFrequencies keeps them, so the poll that follows
    // the restore finds them designed.
    qm::testing::restoreFrequencies (crossover, 5, 30000, 20);
    crossover.setFrequencies (5, 30000, 20);
    EXPECT_EQ (Access::designedHz (crossover), Access::splitHz (crossover));
    EXPECT_EQ (Access::designedHz (crossover), triple (10, 23520, 23520));
    EXPECT_EQ (crossover.useTimeSlice(), 5) << "the design waits for takeover, none follows";
    EXPECT_TRUE (Access::takeOverAtOnce (crossover));
}

// An offline render designs a frequency change itself: the design is there for the next block,
// which crossfades to it as to any change.
TEST (OfflineDesign, DesignsTheCurrentFrequenciesForACrossfade)
{
    QuillCrossover crossover;
    crossover.prepare (48000.0, 200, 1000, 5000);
    Access::unregister (crossover);

    crossover.designCurrentFrequencies();
    EXPECT_FALSE (Access::bankPending (crossover)) << "nothing changed";

    crossover.setFrequencies (300, 1000, 5000);
    crossover.designCurrentFrequencies();
    EXPECT_TRUE (Access::bankPending (crossover));
    EXPECT_FALSE (Access::takeOverAtOnce (crossover));
    EXPECT_EQ (Access::designedHz (crossover), triple (300, 1000, 5000));

    // A restored state's design of the frequencies the render asks for keeps its takeover at once.
    qm::testing::restoreFrequencies (crossover, 400, 1000, 5000);
    crossover.setFrequencies (400, 1000, 5000);
    crossover.designCurrentFrequencies();
    EXPECT_TRUE (Access::bankPending (crossover));
    EXPECT_TRUE (Access::takeOverAtOnce (crossover));
    EXPECT_EQ (Access::designedHz (crossover), triple (400, 1000, 5000));

    // So does one that newer frequencies replace before the audio thread took it over: the block
    // that takes the newer design over is still the first after the restore.
    crossover.setFrequencies (450, 1000, 5000);
    crossover.designCurrentFrequencies();
    EXPECT_TRUE (Access::bankPending (crossover));
    EXPECT_TRUE (Access::takeOverAtOnce (crossover));
    EXPECT_EQ (Access::designedHz (crossover), triple (450, 1000, 5000));
}
