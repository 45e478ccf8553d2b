// Sound files with metadata around their audio, as recorders, samplers and editors write it: any
// amount of it, and text in it that reads like the lines of libsndfile's log of the parse, where a
// file's own text lands as it stands. Each renders byte for byte as the same audio without the
// metadata, whatever the metadata says.
#include "AudioFileBytes.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    constexpr juce::uint32 rate = 48000;
    constexpr int channels = 2, bits = 16, bytesPerFrame = 4;
    /** A tenth of a second, and a second for the files whose header must outgrow libsndfile's log
        with a frame count of several digits. */
    constexpr juce::uint32 shortFrames = 4800, longFrames = 48000;

    /** 16-bit stereo samples of a pattern. */
    juce::MemoryBlock sampleBytes (juce::uint32 frames, bool bigEndian)
    {
        ByteWriter w;

        for (juce::uint32 i = 0; i < frames * channels; ++i)
        {
            constexpr juce::uint32 step = 2459; // prime, so that the pattern covers the range unevenly
            w.integer ((i * step) & 0xffff, 2, bigEndian);
        }

        return w.bytes;
    }

    enum class Form
    {
        wav,
        aiff
    };

    /** A sound file: the chunks before the audio, the format (or common) chunk and the audio, then
        the chunks after it. */
    juce::MemoryBlock soundFile (Form form, juce::uint32 frames, const juce::MemoryBlock& before, const juce::MemoryBlock& after)
    {
        if (form == Form::wav)
            return container ("RIFF", "WAVE", { before, chunk ("fmt ", formatBody (1, channels, rate, bits, bytesPerFrame), false), chunk ("data", sampleBytes (frames, false), false), after });

        ByteWriter soundData;
        soundData.bigEndian (0, 8); // the offset and block size
        const auto samples = sampleBytes (frames, true);
        soundData.add (samples.getData(), samples.getSize());
        return container ("FORM", "AIFF", { before, chunk ("COMM", commonBody (channels, frames, bits, rate), true), chunk ("SSND", soundData.bytes, true), after });
    }

    juce::MemoryBlock infoList (const std::vector<std::pair<const char*, std::string>>& entries)
    {
        ByteWriter body;
        body.text ("INFO");

        for (const auto& [id, value] : entries)
        {
            const auto entry = chunk (id, text (value.c_str()), false);
            body.add (entry.getData(), entry.getSize());
        }

        return chunk ("LIST", body.bytes, false);
    }

    /** Little chunks of an ID that no parser knows, as padding and private data fill headers. */
    juce::MemoryBlock littleChunks (int count, bool bigEndian)
    {
        std::vector<juce::MemoryBlock> chunks;

        for (int i = 0; i < count; ++i)
            chunks.push_back (chunk ("junk", repeated (0, 2), bigEndian));

        return joined (chunks);
    }

    /** A sampler chunk with its loops, each from frame 10 to 100. */
    juce::MemoryBlock samplerChunk (int loops)
    {
        ByteWriter w;
        constexpr juce::uint32 samplePeriod = 20833, middleC = 60;
        for (const auto field : { 0u, 0u, samplePeriod, middleC, 0u, 0u, 0u, static_cast<juce::uint32> (loops), 0u })
            w.littleEndian (field, 4);

        for (int loop = 0; loop < loops; ++loop)
            for (const auto field : { static_cast<juce::uint32> (loop), 0u, 10u, 100u, 0u, 0u })
                w.littleEndian (field, 4);

        return chunk ("smpl", w.bytes, false);
    }

    /** A cue chunk: each point an ID, a position, the chunk it lies in, two starts and an offset. */
    juce::MemoryBlock cueChunk (int points)
    {
        ByteWriter w;
        w.littleEndian (static_cast<juce::uint64> (points), 4);

        for (int point = 0; point < points; ++point)
        {
            const auto position = static_cast<juce::uint64> (point * 10);
            w.littleEndian (static_cast<juce::uint64> (point), 4);
            w.littleEndian (position, 4);
            w.text ("data");
            w.littleEndian (0, 4); // the chunk's start
            w.littleEndian (0, 4); // the block's start
            w.littleEndian (position, 4);
        }

        return chunk ("cue ", w.bytes, false);
    }

    /** An AIFF marker chunk: each marker an ID, a position and a name as a Pascal string of even
        length. */
    juce::MemoryBlock markerChunk (int markers)
    {
        ByteWriter w;
        w.bigEndian (static_cast<juce::uint64> (markers), 2);

        for (int marker = 0; marker < markers; ++marker)
        {
            const auto name = "Marker " + juce::String (marker).paddedLeft ('0', 2);
            w.bigEndian (static_cast<juce::uint64> (marker + 1), 2);
            w.bigEndian (static_cast<juce::uint64> (marker * 10), 4);
            w.bigEndian (static_cast<juce::uint64> (name.length()), 1);
            w.add (name.toRawUTF8(), static_cast<size_t> (name.length()));
            w.repeat (0, static_cast<size_t> ((name.length() + 1) & 1));
        }

        return chunk ("MARK", w.bytes, true);
    }

    /** An AIFF comment chunk: each comment a time stamp, a marker ID and a text of even length. */
    juce::MemoryBlock commentChunk (int comments)
    {
        ByteWriter w;
        w.bigEndian (static_cast<juce::uint64> (comments), 2);

        for (int comment = 0; comment < comments; ++comment)
        {
            const auto words = "Take " + juce::String (comment).paddedLeft ('0', 2) + ": the second verse, doubled, with the room mics";
            w.bigEndian (0, 4);
            w.bigEndian (0, 2);
            w.bigEndian (static_cast<juce::uint64> (words.length()), 2);
            w.add (words.toRawUTF8(), static_cast<size_t> (words.length()));
            w.repeat (0, static_cast<size_t> (words.length() & 1));
        }

        return chunk ("COMT", w.bytes, true);
    }

    //==============================================================================
    struct MetadataFile
    {
        const char* label;
        Form form;
        juce::uint32 frames;
        std::function<juce::MemoryBlock()> before, after;
    };

    void PrintTo (const MetadataFile& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const auto nothing = []
    { return juce::MemoryBlock(); };

    const MetadataFile metadataFiles[] {
        // Text that reads like the log's lines: a data size, a data size that the file does not
        // hold, and an AIFF frame count after the sound data, where the last one counted.
        { "WavCommentThatReadsAsADataSize", Form::wav, shortFrames, []
          { return infoList ({ { "ICMT", "take 3\ndata : 8" } }); },
          nothing },
        { "WavCommentThatReadsAsADataSizeTheFileDoesNotHold", Form::wav, shortFrames, []
          { return infoList ({ { "ICMT", "take 3\ndata : 960 (should be 1)" } }); },
          nothing },
        { "AiffAuthorThatReadsAsAFrameCount", Form::aiff, shortFrames, nothing, []
          { return chunk ("AUTH", text ("K. Vanta\n  Frames      : 2"), true); } },

        // Headers that fill libsndfile's 2 KB log up to the middle of the data size's line (a
        // comment of 1809 characters) or of the common chunk's frame count (a name of 1950).
        { "WavCommentThatEndsTheLogInsideTheDataSize", Form::wav, longFrames, []
          { return infoList ({ { "ICMT", std::string (1809, 'c') } }); },
          nothing },
        { "AiffNameThatEndsTheLogInsideTheFrameCount", Form::aiff, longFrames, []
          { return chunk ("NAME", repeated ('n', 1950), true); },
          nothing },

        // Headers whose metadata pushes the data size out of the log.
        { "WavCommentOf1900Characters", Form::wav, shortFrames, []
          { return infoList ({ { "ICMT", std::string (1899, 'c') } }); },
          nothing },
        { "WavInfoListOf64Entries", Form::wav, shortFrames, []
          {
              std::vector<std::pair<const char*, std::string>> entries;

              for (int i = 0; i < 64; ++i)
                  entries.push_back ({ "INAM", "Session take " + std::to_string (i) + " of 64" });

              return infoList (entries);
          },
          nothing },
        { "WavSamplerChunkOf18Loops", Form::wav, shortFrames, []
          { return samplerChunk (18); },
          nothing },
        { "WavSamplerChunkOf9LoopsAnd10CuePoints", Form::wav, shortFrames, []
          { return joined ({ cueChunk (10), samplerChunk (9) }); },
          nothing },
        { "WavWith62LittleChunks", Form::wav, shortFrames, []
          { return littleChunks (62, false); },
          nothing },
        { "WavWith300LittleChunks", Form::wav, shortFrames, []
          { return littleChunks (300, false); },
          nothing },
        { "AiffWith34Markers", Form::aiff, shortFrames, []
          { return markerChunk (34); },
          nothing },
        { "AiffWith20Comments", Form::aiff, shortFrames, []
          { return commentChunk (20); },
          nothing },
    };

    struct InputMetadata : public ::testing::TestWithParam<MetadataFile>
    {
        ScratchFolder scratch;

        /** The bytes of the render of a file, or nothing after a failure (reported). */
        juce::MemoryBlock render (const juce::String& name, const juce::MemoryBlock& file) const
        {
            const auto input = scratch.file (name + (GetParam().form == Form::wav ? ".wav" : ".aiff"));
            const auto output = scratch.file (name + "-out.wav");
            EXPECT_TRUE (input.replaceWithData (file.getData(), file.getSize()));

            const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), output.getFullPathName(), "--set", "Bypass=Bypassed" }, Stream::standardError);
            EXPECT_EQ (result.exitCode, 0) << result.text;

            juce::MemoryBlock bytes;
            output.loadFileAsData (bytes);
            return bytes;
        }
    };

    TEST_P (InputMetadata, RendersAsTheSameAudioWithoutIt)
    {
        const auto& testCase = GetParam();
        const auto plain = render ("plain", soundFile (testCase.form, testCase.frames, {}, {}));
        const auto withMetadata = render ("metadata", soundFile (testCase.form, testCase.frames, testCase.before(), testCase.after()));

        const auto written = readFloatWav (withMetadata);
        ASSERT_TRUE (written.has_value()) << "the output is no 32-bit float WAV file";
        EXPECT_EQ (written->frames(), testCase.frames);
        EXPECT_TRUE (withMetadata == plain) << "the render differs from the render of the same audio without the metadata";
    }

    INSTANTIATE_TEST_SUITE_P (Render, InputMetadata, ::testing::ValuesIn (metadataFiles), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
