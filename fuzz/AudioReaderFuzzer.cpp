// Feeds arbitrary bytes to quillhost's input reader as a file: libsndfile's parse, the checks that
// quillhost adds to it and the streamed read of every frame. libsndfile itself is the system's
// library, not instrumented: the sanitizers see what it writes into the host's buffers and every
// allocation it makes, not its own reads. Beyond the sanitizers' own checks, it aborts when
// - a refused file's reason is empty or more than one line;
// - an accepted file has other than one or two channels, no frames, or no sample rate;
// - an accepted file does not read to its end (the file does not change during the run, so a read
//   that comes up short means the checks at opening missed a header that claims too much).

#include "host/AudioFileReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace
{
void failWith (const char* what)
{
    std::fprintf (stderr, "AudioReaderFuzzer: %s\n", what);
    std::abort();
}

/** A file in memory that every input is written to, reached by a path as quillhost reaches its input. */
struct MemoryFile
{
    MemoryFile() :
        descriptor (memfd_create ("quillhost-input", 0))
    {
        if (descriptor < 0)
            failWith ("no memory file");
    }

    juce::File write (const std::uint8_t* data, std::size_t size) const
    {
        if (ftruncate (descriptor, 0) != 0 || (size > 0 && pwrite (descriptor, data, size, 0) != static_cast<ssize_t> (size)))
            failWith ("cannot write the memory file");

        return juce::File ("/proc/self/fd/" + juce::String (descriptor));
    }

    int descriptor;
};

void readWhole (qm::host::AudioFileReader& reader)
{
    if (reader.getNumChannels() < 1 || reader.getNumChannels() > 2 || reader.getLengthInSamples() < 1 || ! (reader.getSampleRate() > 0.0))
        failWith ("an accepted file has no usable shape");

    // Blocks of an odd size, so that reads straddle the reader's own pieces.
    constexpr int blockSize = 1531;
    juce::AudioBuffer<float> block (reader.getNumChannels(), blockSize);
    juce::String error;

    for (juce::int64 position = 0; position < reader.getLengthInSamples(); position += blockSize)
    {
        if (! reader.readNext (block, blockSize, error))
            failWith ("an accepted file did not read to its end");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const MemoryFile file;
    const auto path = file.write (data, size);

    juce::String error;
    auto reader = qm::host::AudioFileReader::open (path, error);

    if (reader == nullptr)
    {
        if (error.isEmpty() || error.containsChar ('\n'))
            failWith ("a refusal is not one line");

        return 0;
    }

    readWhole (*reader);
    return 0;
}
