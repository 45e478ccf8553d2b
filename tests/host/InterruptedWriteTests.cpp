// quillhost stopped while it writes an output: by a signal (SIGINT, SIGTERM, SIGHUP) or by the file
// size limit (SIGXFSZ). Each way out removes the temporary file, leaves the target as it was, and
// says why in one line on standard error; a signal ends the process as the shell expects (exit
// status 128 + the signal number), a failed write with exit code 1.
#include "HostTestSupport.h"
#include "host/FloatWavWriter.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    /** A quillhost process, started as a terminal starts it: the signals that end it at their default
        actions and none blocked (a test runner may start this test with some of them ignored), and
        optionally under a file size limit. Standard error is kept; standard output is dropped. */
    class HostProcess
    {
    public:
        explicit HostProcess (const juce::StringArray& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt)
        {
            std::vector<std::string> strings { QUILLHOST_EXECUTABLE };

            for (const auto& argument : arguments)
                strings.push_back (argument.toStdString());

            std::vector<char*> argv;

            for (auto& string : strings)
                argv.push_back (string.data());

            argv.push_back (nullptr);

            int errorPipe[2] {};
            const auto nullDevice = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);

            if (nullDevice < 0 || ::pipe2 (errorPipe, O_CLOEXEC) != 0)
            {
                ADD_FAILURE() << "cannot make the child's streams: " << std::strerror (errno);
                return;
            }

            processId = ::fork();

            if (processId == 0)
            {
                // Only async-signal-safe calls between fork and exec: this process has other threads.
                for (const auto signal : { SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE })
                    ::signal (signal, SIG_DFL);

                sigset_t noSignals;
                ::sigemptyset (&noSignals);
                ::sigprocmask (SIG_SETMASK, &noSignals, nullptr);

                if (fileSizeLimit.has_value())
                {
                    const rlimit limit { *fileSizeLimit, *fileSizeLimit };
                    ::setrlimit (RLIMIT_FSIZE, &limit);
                }

                ::dup2 (nullDevice, STDOUT_FILENO);
                ::dup2 (errorPipe[1], STDERR_FILENO);
                ::execv (argv[0], argv.data());
                ::_exit (127);
            }

            ::close (nullDevice);
            ::close (errorPipe[1]);
            errorStream = errorPipe[0];

            if (processId < 0)
                ADD_FAILURE() << "cannot start quillhost: " << std::strerror (errno);
        }

        ~HostProcess()
        {
            if (processId > 0 && ! status.has_value())
            {
                ::kill (processId, SIGKILL);
                ::waitpid (processId, nullptr, 0);
            }

            if (errorStream >= 0)
                ::close (errorStream);
        }

        bool hasEnded()
        {
            if (status.has_value() || processId <= 0)
                return true;

            int state = 0;

            if (::waitpid (processId, &state, WNOHANG) != processId)
                return false;

            // As a shell reports it: the exit code, or 128 + the number of the signal that ended it.
            status = WIFSIGNALED (state) ? 128 + WTERMSIG (state) : WEXITSTATUS (state);
            return true;
        }

        void sendSignal (int signal) const { ::kill (processId, signal); }

        /** The exit status once the process has ended; a process still running after a minute is
            killed and fails the test. */
        int waitForExitStatus()
        {
            constexpr juce::uint32 timeoutMs = 60000;
            const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

            while (! hasEnded())
            {
                if (juce::Time::getMillisecondCounter() > deadline)
                {
                    ADD_FAILURE() << "quillhost did not end within " << timeoutMs << " ms";
                    ::kill (processId, SIGKILL);
                    ::waitpid (processId, nullptr, 0);
                    status = -1;
                    break;
                }

                juce::Thread::sleep (5);
            }

            return *status;
        }

        /** Everything the process wrote to standard error; call after it has ended. */
        juce::String readStandardError() const
        {
            juce::MemoryOutputStream text;
            char buffer[4096];

            for (ssize_t count; (count = ::read (errorStream, buffer, sizeof (buffer))) != 0;)
            {
                if (count < 0 && errno == EINTR)
                    continue;

                if (count < 0)
                    break;

                text.write (buffer, static_cast<size_t> (count));
            }

            return text.toUTF8();
        }

    private:
        pid_t processId = -1;
        int errorStream = -1;
        std::optional<int> status;
    };

    /** Watches a folder for data written to the temporary file of an output, a hidden name ending in
        ".part". (A command checks that it can create a file there before it starts: that file is
        removed at once, with nothing written to it.) */
    class TemporaryFileWatch
    {
    public:
        explicit TemporaryFileWatch (const juce::File& folder) :
            descriptor (::inotify_init1 (IN_CLOEXEC | IN_NONBLOCK))
        {
            if (descriptor < 0 || ::inotify_add_watch (descriptor, folder.getFullPathName().toRawUTF8(), IN_MODIFY) < 0)
                ADD_FAILURE() << "cannot watch " << folder.getFullPathName() << ": " << std::strerror (errno);
        }

        ~TemporaryFileWatch()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        /** True as soon as data is written to a temporary file; false when the process ended first
            or a minute passed. */
        bool waitForWriting (HostProcess& process)
        {
            // The process is checked for an early end this often while nothing is written.
            constexpr int pollMs = 20;
            constexpr juce::uint32 timeoutMs = 60000;
            const auto deadline = juce::Time::getMillisecondCounter() + timeoutMs;

            while (juce::Time::getMillisecondCounter() < deadline)
            {
                pollfd watch { descriptor, POLLIN, 0 };

                if (::poll (&watch, 1, pollMs) <= 0)
                {
                    if (process.hasEnded())
                        return false;

                    continue;
                }

                alignas (inotify_event) char events[4096];
                const auto size = ::read (descriptor, events, sizeof (events));

                for (ssize_t offset = 0; offset < size;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (events + offset);

                    if (event->len > 0 && juce::String::fromUTF8 (event->name).endsWith (".part"))
                        return true;

                    offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
                }
            }

            return false;
        }

    private:
        int descriptor;
    };

    void expectOneLine (const juce::String& text)
    {
        EXPECT_TRUE (text.startsWith ("quillhost: ")) << text;
        EXPECT_TRUE (text.endsWithChar ('\n')) << text;
        EXPECT_EQ (text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n"
                                                          << text;
    }

    //==============================================================================
    struct InterruptCase
    {
        const char* label;
        int signal;
        const char* signalName;
        /** A render of a test signal, else a tone written straight to the output. */
        bool render;
        /** The length of the first attempt: long enough for the write to take a while, short
            enough for a render to be quick in a sanitizer build. */
        double seconds;
    };

    void PrintTo (const InterruptCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const InterruptCase interruptCases[] {
        { "InterruptedTone", SIGINT, "SIGINT", false, 60.0 },
        { "TerminatedTone", SIGTERM, "SIGTERM", false, 60.0 },
        { "HungUpTone", SIGHUP, "SIGHUP", false, 60.0 },
        { "TerminatedRender", SIGTERM, "SIGTERM", true, 20.0 },
    };

    struct InterruptedWrite : public ::testing::TestWithParam<InterruptCase>
    {
        ScratchFolder scratch;
        /** The output's folder, watched for the temporary file; the input lies outside it. */
        const juce::File folder = scratch.file ("out");
        const juce::File target = folder.getChildFile ("out.wav");
    };

    TEST_P (InterruptedWrite, RemovesTheTemporaryFileAndSaysWhyInOneLine)
    {
        const auto& testCase = GetParam();
        ASSERT_TRUE (folder.createDirectory());

        // The signal has to land while the output is being written. A machine too busy to notice
        // the temporary file before the write ends gets a longer signal to write, a few times.
        constexpr int attempts = 4;
        auto seconds = testCase.seconds;
        bool caughtWhileWriting = false;

        for (int attempt = 0; attempt < attempts && ! caughtWhileWriting; ++attempt, seconds *= 2.0)
        {
            SCOPED_TRACE (juce::String (seconds) + " s");
            juce::StringArray arguments { "tone", target.getFullPathName(), "--seconds", juce::String (seconds) };

            if (testCase.render)
            {
                const auto input = scratch.file ("in.wav");
                juce::String error;
                ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, seconds), 48000.0, error)) << error;
                arguments = { "render", bundlePath, input.getFullPathName(), target.getFullPathName() };
            }

            TemporaryFileWatch watch (folder);
            HostProcess process (arguments);
            const auto writing = watch.waitForWriting (process);

            if (writing)
                process.sendSignal (testCase.signal);

            const auto status = process.waitForExitStatus();
            const auto errors = process.readStandardError();

            if (! writing || status == 0 || target.exists())
            {
                // The write ended before the signal came: nothing to judge but the finished file.
                EXPECT_TRUE (target.existsAsFile()) << "status " << status << ": " << errors;
                EXPECT_EQ (namesIn (folder), "out.wav");
                target.deleteFile();
                continue;
            }

            caughtWhileWriting = true;
            EXPECT_EQ (status, 128 + testCase.signal) << errors;
            expectOneLine (errors);
            EXPECT_TRUE (errors.contains (testCase.signalName)) << errors;
            EXPECT_TRUE (errors.contains (target.getFullPathName())) << errors;
            EXPECT_EQ (namesIn (folder), juce::String()) << "left behind after " << testCase.signalName;
        }

        EXPECT_TRUE (caughtWhileWriting) << "no signal landed while the output was being written in " << attempts << " attempts";
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, InterruptedWrite, ::testing::ValuesIn (interruptCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    /** The commands that write a file, given an input of a tenth of a second and the target. */
    struct WritingCommand
    {
        const char* label;
        const char* fileName;
        std::function<juce::StringArray (const juce::File& input, const juce::File& target)> arguments;
    };

    void PrintTo (const WritingCommand& command, std::ostream* stream)
    {
        *stream << command.label;
    }

    const WritingCommand writingCommands[] {
        { "Render", "out.wav", [] (const juce::File& input, const juce::File& target)
          { return juce::StringArray { "render", bundlePath, input.getFullPathName(), target.getFullPathName() }; } },
        { "Tone", "out.wav", [] (const juce::File&, const juce::File& target)
          { return juce::StringArray { "tone", target.getFullPathName(), "--seconds", "0.1" }; } },
        { "StateSave", "out.vstpreset", [] (const juce::File&, const juce::File& target)
          { return juce::StringArray { "state", "save", bundlePath, target.getFullPathName() }; } },
    };

    struct OverTheFileSizeLimit : public ::testing::TestWithParam<WritingCommand>
    {
        ScratchFolder scratch;
    };

    TEST_P (OverTheFileSizeLimit, FailsWithOneLineAndLeavesNothing)
    {
        const auto& command = GetParam();
        const auto input = scratch.file ("in.wav");
        const auto target = scratch.file (command.fileName);
        juce::String error;
        ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.1), 48000.0, error)) << error;
        const auto namesBefore = namesIn (scratch.folder);

        // Every one of these outputs is larger than this, as none of the inputs is.
        constexpr rlim_t limitBytes = 1024;
        HostProcess process (command.arguments (input, target), limitBytes);
        const auto status = process.waitForExitStatus();
        const auto errors = process.readStandardError();

        EXPECT_EQ (status, 1) << errors;
        expectOneLine (errors);
        EXPECT_TRUE (errors.contains ("cannot write " + target.getFullPathName() + ": File too large")) << errors;
        EXPECT_TRUE (errors.contains ("file size limit of 1024 bytes")) << errors;
        EXPECT_EQ (namesIn (scratch.folder), namesBefore);
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, OverTheFileSizeLimit, ::testing::ValuesIn (writingCommands), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
