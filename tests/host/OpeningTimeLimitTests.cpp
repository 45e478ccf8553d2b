// The limit on the processor time that opening an input may take. A libsndfile open that never
// returns, preloaded into quillhost in place of libsndfile's own, stands for any parse that does not
// end: the render ends with one line naming the input and exit code 1, and leaves nothing behind.
// An open that waits without using the processor comes no nearer the limit, and no limit is too
// large to keep.
#include "HostTestSupport.h"
#include "host/FloatWavWriter.h"
#include "host/ProcessorTimeLimit.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>

#include <unistd.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    struct SlowOpen
    {
        const char* label;
        /** What the preloaded open does first (see tests/host/preload/SndfileOpenShim.cpp). */
        const char* behaviour;
        bool renders;
    };

    void PrintTo (const SlowOpen& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const SlowOpen slowOpens[] {
        { "SpinningForEver", "spin", false },
        // A second of waiting, five times the limit below.
        { "WaitingASecond", "sleep", true },
    };

    /** A tenth of the default two seconds: the test's runs stay short. */
    constexpr auto limitSeconds = "0.2";

    struct OpeningTimeLimit : public ::testing::TestWithParam<SlowOpen>
    {
        ScratchFolder scratch;
        const juce::File input = scratch.file ("in.wav");
        const juce::File output = scratch.file ("out.wav");

        ProcessOutput render (const juce::String& behaviour, const juce::String& limit, Stream stream) const
        {
            return render ({ "LD_PRELOAD=" QUILLMONT_OPEN_SHIM, "QUILLMONT_TEST_OPEN=" + behaviour, "QUILLHOST_OPEN_CPU_SECONDS=" + limit }, stream);
        }

        /** A render with these variables added to quillhost's environment. */
        ProcessOutput render (const juce::StringArray& environment, Stream stream) const
        {
            // A child that hangs keeps runProcess reading its output: a hang ends after a minute, as a
            // failure. Only quillhost is given a preloaded library.
            juce::StringArray commandLine { "timeout", "60", "env" };
            commandLine.addArray (environment);
            commandLine.addArray ({ QUILLHOST_EXECUTABLE, "render", bundlePath, input.getFullPathName(), output.getFullPathName() });
            return runProcess (commandLine, stream);
        }

        void SetUp() override
        {
            juce::String error;
            ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.1), 48000.0, error)) << error;
        }
    };

    TEST_P (OpeningTimeLimit, EndsAParseThatDoesNotEndAndNoOther)
    {
        const auto& testCase = GetParam();
        const auto result = render (testCase.behaviour, limitSeconds, testCase.renders ? Stream::standardOutput : Stream::standardError);

        if (testCase.renders)
        {
            EXPECT_EQ (result.exitCode, 0) << result.text;
            EXPECT_EQ (namesIn (scratch.folder), "in.wav, out.wav");
            return;
        }

        expectOneLineError (result, "cannot read " + input.getFullPathName() + " in time");
        EXPECT_EQ (namesIn (scratch.folder), "in.wav");
    }

    INSTANTIATE_TEST_SUITE_P (Render, OpeningTimeLimit, ::testing::ValuesIn (slowOpens), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST_F (OpeningTimeLimit, ThatIsNoNumberIsAWrongCommandLine)
    {
        // Read whole: a number followed by more is no number.
        for (const auto* text : { "soon", "1-2", "0.2s", "0x1" })
        {
            SCOPED_TRACE (text);
            const auto result = render ("nothing", text, Stream::standardError);

            EXPECT_EQ (result.exitCode, 2) << result.text;
            EXPECT_TRUE (result.text.startsWith ("quillhost: QUILLHOST_OPEN_CPU_SECONDS needs a number")) << result.text;
            EXPECT_EQ (namesIn (scratch.folder), "in.wav");
        }
    }

    // Limits beyond what the processor-time clock counts in nanoseconds (about 9.2e9 seconds): the
    // conversion to nanoseconds overflowed, and so did the watcher's deadline on the steady clock.
    // Each is taken as the largest count, and a valid file renders.
    TEST_F (OpeningTimeLimit, BeyondWhatTheClockCountsIsTheLargestItCounts)
    {
        for (const auto* limit : { "9.223372e9", "9.3e9", "1e19" })
        {
            SCOPED_TRACE (limit);
            const auto result = render ("nothing", limit, Stream::standardError);

            EXPECT_EQ (result.exitCode, 0) << result.text;
            EXPECT_EQ (namesIn (scratch.folder), "in.wav, out.wav");
        }
    }

    // A watcher that cannot start (a process limit, or a stack limit too large to reserve for a new
    // thread) keeps no limit: the input is refused in one line before anything is written.
    TEST_F (OpeningTimeLimit, WhoseWatcherCannotStartRefusesTheInput)
    {
        const auto result = render ({ "LD_PRELOAD=" QUILLMONT_THREAD_SHIM }, Stream::standardError);

        expectOneLineError (result, "cannot read " + input.getFullPathName() + ": the thread that limits the time its opening may take cannot start");
        EXPECT_EQ (namesIn (scratch.folder), "in.wav");
    }

    /** Budgets that the work below never reaches: a minute, and budgets beyond what the clock counts
        in nanoseconds, taken as the largest count. */
    constexpr double unreachedBudgets[] { 60.0, 9.223372e9, 1.0e10, std::numeric_limits<double>::infinity() };

    /** Starts and ends limits one after another, each outlived by its work, and ends the process:
        exit code 0 when every limit watched and ended within five seconds (a watcher woken at once
        ends in microseconds), else a line and another code. A limit that fires ends the process
        first, with its own line and exit code 1. */
    [[noreturn]] void startAndEndLimits()
    {
        // A watcher that keeps the end of a limit waiting ends the process by SIGALRM instead.
        constexpr unsigned secondsBeforeAlarm = 60;
        ::alarm (secondsBeforeAlarm);

        constexpr int limits = 200, stepsPerLimit = 100;
        constexpr auto longestEnd = std::chrono::seconds (5);

        for (int i = 0; i < limits; ++i)
        {
            std::optional<ProcessorTimeLimit> limit;
            limit.emplace (unreachedBudgets[static_cast<size_t> (i) % std::size (unreachedBudgets)], "quillhost: a limit fired that its work never reaches", nullptr);

            if (! limit->isWatching())
            {
                std::fprintf (stderr, "limit %d watches nothing\n", i);
                std::_Exit (2);
            }

            volatile double work = 0.0;

            for (int step = 0; step < i * stepsPerLimit; ++step)
                work = work + std::sqrt (static_cast<double> (step));

            const auto ending = std::chrono::steady_clock::now();
            limit.reset();

            if (std::chrono::steady_clock::now() - ending > longestEnd)
            {
                std::fprintf (stderr, "limit %d took more than five seconds to end\n", i);
                std::_Exit (3);
            }
        }

        std::_Exit (0);
    }

    // The watcher starts and stops with each open, on its own thread: many limits in a row end their
    // watchers at once and without firing (and, in the ThreadSanitizer build, without a race). In a
    // child process, which a limit that fires ends.
    TEST (ThreadedProcessorTimeLimit, EndsItsWatcherWithTheWork)
    {
        // The child runs this test alone from the start, not a copy of this process and its threads.
        GTEST_FLAG_SET (death_test_style, "threadsafe");
        EXPECT_EXIT (startAndEndLimits(), ::testing::ExitedWithCode (0), "");
    }
} // namespace
} // namespace qm::host::test
