// quillhost's inputs at the edges of what it takes: folders where a file belongs, state files larger
// than any state, and metadata chunks far larger than the memory the command may take. A refused
// input ends with one line and exit code 1 and leaves no output behind.
#include "AudioFileBytes.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    ProcessOutput runQuillhostWithAddressSpace (juce::int64 megabytes, const juce::StringArray& arguments, Stream stream)
    {
        return runQuillhostWithLimits (megabytes, 0, arguments, stream);
    }

    /** Makes a file of this size whose bytes after `start` are a hole: the disk keeps none of them. */
    void writeSparseFile (const juce::File& file, const juce::MemoryBlock& start, juce::int64 size)
    {
        ASSERT_TRUE (file.replaceWithData (start.getData(), start.getSize()));
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), static_cast<off_t> (size)), 0);
    }

    // The limit that the README gives: no state of the plug-in comes near it.
    constexpr juce::int64 stateFileLimit = 1024 * 1024;

    //==============================================================================
    TEST (CommandLineInput, AFolderIsReportedAsAFolder)
    {
        ScratchFolder scratch;
        const auto folder = scratch.file ("takes");
        ASSERT_TRUE (folder.createDirectory());

        const auto rendered = runQuillhost ({ "render", bundlePath, folder.getFullPathName(), scratch.file ("out.wav").getFullPathName() }, Stream::standardError);
        expectOneLineError (rendered, folder.getFullPathName() + " is a folder");

        const auto loaded = runQuillhost ({ "state", "load", bundlePath, folder.getFullPathName() }, Stream::standardError);
        expectOneLineError (loaded, folder.getFullPathName() + " is a folder");

        EXPECT_FALSE (scratch.file ("out.wav").exists());
    }

    //==============================================================================
    struct StateFileSize : public ::testing::Test
    {
        void SetUp() override
        {
            const auto saved = runQuillhost ({ "state", "save", bundlePath, state.getFullPathName(), "--set", "Band 2 Width=40 %" }, Stream::standardError);
            ASSERT_EQ (saved.exitCode, 0) << saved.text;
            ASSERT_TRUE (state.loadFileAsData (stateBytes));
            ASSERT_LT (static_cast<juce::int64> (stateBytes.getSize()), stateFileLimit);
        }

        ScratchFolder scratch;
        const juce::File state = scratch.file ("state.vstpreset");
        juce::MemoryBlock stateBytes;
    };

    TEST_F (StateFileSize, AStateFileUpToTheLimitIsRead)
    {
        // Bytes after its chunk list are no part of a preset file: the plug-in takes the state.
        writeSparseFile (state, stateBytes, stateFileLimit);

        const auto result = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardOutput);
        EXPECT_EQ (result.exitCode, 0) << result.text;
        EXPECT_TRUE (result.text.contains ("Band 2 Width                40 %")) << result.text;
    }

    TEST_F (StateFileSize, ALargerStateFileIsRefusedBeforeItIsRead)
    {
        // Read whole, three gigabytes would not fit in the address space the command is given.
        constexpr juce::int64 threeGigabytes = 3LL * 1024 * 1024 * 1024, limitMegabytes = 1024;

        for (const auto size : { stateFileLimit + 1, threeGigabytes })
        {
            SCOPED_TRACE (size);
            writeSparseFile (state, stateBytes, size);

            const auto result = runQuillhostWithAddressSpace (limitMegabytes, { "state", "load", bundlePath, state.getFullPathName() }, Stream::standardError);
            expectOneLineError (result, state.getFullPathName() + " holds " + juce::String (size) + " bytes, more than any state");
        }
    }

    //==============================================================================
    constexpr juce::uint32 largeChunkFileFrames = 100;

    /** A short 16-bit mono WAV file followed by a chunk of `chunkSize` bytes; the chunk's bytes are
        a hole in a sparse file. */
    void writeWavWithLargeChunk (const juce::File& file, const char* chunkId, juce::uint32 chunkSize)
    {
        constexpr juce::uint32 rate = 48000, bytesPerFrame = 2;
        ByteWriter w;
        w.text ("RIFF");
        w.littleEndian (4 + 24 + 8 + largeChunkFileFrames * bytesPerFrame + 8 + chunkSize, 4);
        w.text ("WAVE");
        w.text ("fmt ");
        w.littleEndian (16, 4);
        w.littleEndian (1, 2);
        w.littleEndian (1, 2);
        w.littleEndian (rate, 4);
        w.littleEndian (rate * bytesPerFrame, 4);
        w.littleEndian (bytesPerFrame, 2);
        w.littleEndian (16, 2);
        w.text ("data");
        w.littleEndian (largeChunkFileFrames * bytesPerFrame, 4);
        w.repeat (0x11, largeChunkFileFrames * bytesPerFrame);
        w.text (chunkId);
        w.littleEndian (chunkSize, 4);

        writeSparseFile (file, w.bytes, static_cast<juce::int64> (w.size()) + chunkSize);
    }

    // More than the address-space limit below holds, which leaves room for everything else.
    constexpr juce::uint32 largeChunkSize = 512u * 1024 * 1024;
    constexpr juce::int64 renderLimitMegabytes = 256;

    TEST (CommandLineInput, MetadataChunksLargerThanTheMemoryAllowedAreSkipped)
    {
        // The framework's reader allocated such chunks at their stated size; libsndfile reads what
        // it keeps of them (a few kilobytes at most) and skips the rest.
        for (const auto* chunkId : { "smpl", "inst", "cue ", "bext", "iXML", "LIST", "cart", "acid", "JUNK" })
        {
            SCOPED_TRACE (chunkId);
            ScratchFolder scratch;
            const auto input = scratch.file ("in.wav");
            const auto output = scratch.file ("out.wav");
            writeWavWithLargeChunk (input, chunkId, largeChunkSize);

            const auto result = runQuillhostWithAddressSpace (renderLimitMegabytes, { "render", bundlePath, input.getFullPathName(), output.getFullPathName() }, Stream::standardOutput);
            ASSERT_EQ (result.exitCode, 0) << result.text;

            const auto written = readFloatWav (output);
            ASSERT_TRUE (written.has_value());
            EXPECT_EQ (written->frames(), static_cast<size_t> (largeChunkFileFrames));
        }
    }
} // namespace
} // namespace qm::host::test
