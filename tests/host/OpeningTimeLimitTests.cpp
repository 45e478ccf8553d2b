// The limit on the processor time that opening an input may take. A libsndfile open that never
// returns, preloaded into quillhost in place of libsndfile's own, stands for any parse that does not
// end: the render ends with one line naming the input and exit code 1, and leaves nothing behind.
// An open that waits without using the processor comes no nearer the limit.
#include "HostTestSupport.h"
#include "host/FloatWavWriter.h"
#include "host/ProcessorTimeLimit.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

#include <cmath>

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
            // A child that hangs keeps runProcess reading its output: a hang ends after a minute, as a
            // failure. Only quillhost is given the preloaded library.
            return runProcess ({ "timeout",
                                 "60",
                                 "env",
                                 "LD_PRELOAD=" QUILLMONT_OPEN_SHIM,
                                 "QUILLMONT_TEST_OPEN=" + behaviour,
                                 "QUILLHOST_OPEN_CPU_SECONDS=" + limit,
                                 QUILLHOST_EXECUTABLE,
                                 "render",
                                 bundlePath,
                                 input.getFullPathName(),
                                 output.getFullPathName() },
                               stream);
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

    // The watcher starts and stops with each open, on its own thread: many limits in a row, each
    // outlived by its work, end their watchers without ending the process (and, in the
    // ThreadSanitizer build, without a race).
    TEST (ThreadedProcessorTimeLimit, EndsItsWatcherWithTheWork)
    {
        for (int i = 0; i < 200; ++i)
        {
            const ProcessorTimeLimit limit (60.0, "quillhost: the limit ran out in a test that never reaches it");
            volatile double work = 0.0;

            for (int step = 0; step < i * 100; ++step)
                work = work + std::sqrt (static_cast<double> (step));
        }

        SUCCEED();
    }
} // namespace
} // namespace qm::host::test
