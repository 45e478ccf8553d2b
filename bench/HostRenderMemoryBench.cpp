// Peak memory of `quillhost render` on an hour of 96 kHz stereo. The render reads, processes and
// writes one block at a time, so the figure is that of a short file; a render that held the whole
// input, a copy of it and the output as floats took over 10 GB for this one.
//
// Counters: the render's peak resident memory (peak_MiB, from the child process's resource usage)
// and the input file's size (input_MiB). The input is a 16-bit WAV file of silence whose samples are
// a hole in a sparse file, which takes no disk space; the output is written in place to /dev/null.
// A full run takes as long as the render, a minute or two; the smoke test renders one second
// (QUILLMONT_BENCH_RENDER_SECONDS).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Defined where the build has the host and the bundle to run it on.
#if defined(QUILLHOST_EXECUTABLE) && defined(QUILLMONT_VST3_BUNDLE)

extern char** environ;

namespace
{
constexpr std::uint32_t renderRate = 96000;
constexpr double defaultSeconds = 3600.0;

double renderSeconds()
{
    if (const auto* text = std::getenv ("QUILLMONT_BENCH_RENDER_SECONDS"))
        if (const auto seconds = std::atof (text); seconds > 0.0)
            return seconds;

    return defaultSeconds;
}

void appendLittleEndian (std::vector<unsigned char>& bytes, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back (static_cast<unsigned char> ((value >> (8 * i)) & 0xff));
}

/** A 16-bit stereo WAV file of `frames` frames of silence, the samples a hole; false on failure. */
bool writeSilentWav (const std::string& path, std::uint64_t frames)
{
    constexpr std::uint64_t bytesPerFrame = 4;
    const auto dataSize = frames * bytesPerFrame;
    std::vector<unsigned char> header;

    const auto text = [&header] (const char* fourCharacters)
    { header.insert (header.end(), fourCharacters, fourCharacters + 4); };

    text ("RIFF");
    appendLittleEndian (header, 36 + dataSize, 4);
    text ("WAVE");
    text ("fmt ");
    appendLittleEndian (header, 16, 4);
    appendLittleEndian (header, 1, 2); // integer PCM
    appendLittleEndian (header, 2, 2);
    appendLittleEndian (header, renderRate, 4);
    appendLittleEndian (header, renderRate * bytesPerFrame, 4);
    appendLittleEndian (header, bytesPerFrame, 2);
    appendLittleEndian (header, 16, 2);
    text ("data");
    appendLittleEndian (header, dataSize, 4);

    const auto descriptor = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    if (descriptor < 0)
        return false;

    const auto written = ::write (descriptor, header.data(), header.size()) == static_cast<ssize_t> (header.size())
                         && ::ftruncate (descriptor, static_cast<off_t> (header.size() + dataSize)) == 0;
    return ::close (descriptor) == 0 && written;
}

/** Runs a command with its output discarded; its exit code (-1 when it did not run) and its peak
    resident memory in kilobytes. */
std::pair<int, long> runMeasured (std::vector<std::string> arguments)
{
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    pid_t child = 0;
    const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);

    int status = 0;
    rusage usage {};

    if (spawned != 0 || ::wait4 (child, &status, 0, &usage) != child)
        return { -1, 0 };

    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, usage.ru_maxrss };
}

void BM_HostRenderPeakMemory (benchmark::State& state)
{
    char folderTemplate[] = "/tmp/quillhost-render-bench-XXXXXX";

    if (::mkdtemp (folderTemplate) == nullptr)
    {
        state.SkipWithError ("cannot make a scratch folder");
        return;
    }

    const std::string folder (folderTemplate);
    const auto input = folder + "/hour.wav";
    const auto output = folder + "/null-device.wav";
    const auto frames = static_cast<std::uint64_t> (renderSeconds() * renderRate);

    if (! writeSilentWav (input, frames) || ::symlink ("/dev/null", output.c_str()) != 0)
    {
        state.SkipWithError ("cannot write the input");
        return;
    }

    long peakKilobytes = 0;

    for (auto _ : state)
    {
        const auto [exitCode, kilobytes] = runMeasured ({ QUILLHOST_EXECUTABLE, "render", QUILLMONT_VST3_BUNDLE, input, output });

        if (exitCode != 0)
        {
            state.SkipWithError ("quillhost render failed");
            break;
        }

        peakKilobytes = kilobytes;
    }

    ::unlink (output.c_str());
    ::unlink (input.c_str());
    ::rmdir (folder.c_str());

    constexpr double kilobytesPerMebibyte = 1024.0, bytesPerMebibyte = 1024.0 * 1024.0, bytesPerFrame = 4.0;
    state.counters["peak_MiB"] = static_cast<double> (peakKilobytes) / kilobytesPerMebibyte;
    state.counters["input_MiB"] = static_cast<double> (frames) * bytesPerFrame / bytesPerMebibyte;
    state.counters["audio_seconds"] = static_cast<double> (frames) / renderRate;
}

// One render per run: its wall time is the child's.
BENCHMARK (BM_HostRenderPeakMemory)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
} // namespace

#endif
