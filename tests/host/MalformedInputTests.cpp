// Malformed WAV and AIFF files that made the framework's reader misread, or allocate what a header
// claimed, and files that the header check before libsndfile refused although they are sound. Each
// goes through `quillhost render` under an address-space and a processor-time limit, and ends either
// in a complete render whose samples are the file's own (this file's decode of its bytes) or in one
// line with exit code 1 and nothing written.
#include "AudioFileBytes.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    constexpr juce::uint32 rate = 48000;
    /** 16-bit stereo: 1.2 KB of samples, so that a file of a few chunks takes about 1.3 KB. */
    constexpr int frames = 300, channels = 2, bytesPerFrame = 4;

    /** The samples of every file here: full scale both ways, then a pattern. */
    juce::int16 sampleAt (int index)
    {
        if (index < 2)
            return index == 0 ? std::numeric_limits<juce::int16>::min() : std::numeric_limits<juce::int16>::max();

        constexpr int step = 2459; // prime, so that the pattern covers the range unevenly
        return static_cast<juce::int16> ((index * step) % 65536 - 32768);
    }

    juce::MemoryBlock sampleBytes (bool bigEndian, int count = frames * channels)
    {
        ByteWriter w;

        for (int i = 0; i < count; ++i)
            w.integer (static_cast<juce::uint16> (sampleAt (i)), 2, bigEndian);

        return w.bytes;
    }

    constexpr juce::uint16 integerTag = 1;

    juce::MemoryBlock plainFormat (bool bigEndian = false) { return chunk ("fmt ", formatBody (integerTag, channels, rate, 16, bytesPerFrame, bigEndian), bigEndian); }
    juce::MemoryBlock dataChunk (bool bigEndian = false) { return chunk ("data", sampleBytes (bigEndian), bigEndian); }

    /** A list entry of a few bytes that claims a size of almost 4 GiB. */
    juce::MemoryBlock hugeListEntry (juce::uint32 claimedSize, bool bigEndian = false)
    {
        ByteWriter w;
        w.text ("abcd");
        w.integer (claimedSize, 4, bigEndian);
        w.repeat ('x', 6);
        return w.bytes;
    }

    /** A sound data chunk: its offset and block size, then the samples. */
    juce::MemoryBlock soundData (juce::uint32 offset)
    {
        ByteWriter w;
        w.bigEndian (offset, 4);
        w.bigEndian (0, 4);
        const auto samples = sampleBytes (true);
        w.add (samples.getData(), samples.getSize());
        return chunk ("SSND", w.bytes, true);
    }

    juce::MemoryBlock common() { return chunk ("COMM", commonBody (channels, frames, 16, rate), true); }

    /** The header of a chunk that claims almost 4 GiB, and the few bytes of it that the file holds. */
    juce::MemoryBlock hugeChunkHeader (const char* id, bool bigEndian)
    {
        ByteWriter w;
        w.text (id);
        w.integer (0xfffffff0u, 4, bigEndian);
        w.repeat (0, 36);
        return w.bytes;
    }

    /** A "ds64" chunk: the RIFF size, the data size, the frame count that the data size makes, and
        no table of other sizes. */
    juce::MemoryBlock ds64Chunk (juce::uint64 riffSize, juce::uint64 dataSize)
    {
        ByteWriter ds64;
        ds64.littleEndian (riffSize, 8);
        ds64.littleEndian (dataSize, 8);
        ds64.littleEndian (dataSize / bytesPerFrame, 8);
        ds64.littleEndian (0, 4);
        return chunk ("ds64", ds64.bytes, false);
    }

    /** The size field of an RF64 file's RIFF header: the sizes are in the ds64 chunk. */
    constexpr juce::uint32 sizeInDs64 = 0xffffffff;

    /** An RF64 file of the test's samples whose "ds64" chunk gives the data size, and whose data
        chunk gives its own size field; the bytes of a chunk after the data may follow. */
    juce::MemoryBlock rf64 (juce::uint64 ds64DataSize, juce::uint32 dataSizeField, const juce::MemoryBlock& after = {})
    {
        const auto samples = sampleBytes (false);
        // The RIFF size: "WAVE", the ds64 chunk (8 + 28), fmt (8 + 16), data (8 + samples) and the rest.
        const auto riffSize = 4 + 36 + 24 + 8 + samples.getSize() + after.getSize();
        return container ("RF64", "WAVE", { ds64Chunk (riffSize, ds64DataSize), plainFormat(), chunk ("data", samples, false, dataSizeField), after }, sizeInDs64);
    }

    /** The file with its form's size cut so that the form ends inside the last chunk's header, the
        one that hugeChunkHeader wrote. */
    juce::MemoryBlock endFormInsideLastChunkHeader (juce::MemoryBlock file)
    {
        const auto bigEndian = memcmp (file.getData(), "FORM", 4) == 0;
        constexpr size_t lastChunkBytes = 8 + 36, intoItsHeader = 4, formHeaderSize = 8;
        ByteWriter w;
        w.bytes = file;
        w.patch32 (4, static_cast<juce::uint32> (file.getSize() - lastChunkBytes + intoItsHeader - formHeaderSize), bigEndian);
        return w.bytes;
    }

    //==============================================================================
    struct MalformedFile
    {
        const char* label;
        std::function<juce::MemoryBlock()> make;
        /** The frames of the test's samples that the render holds, when the file renders. */
        int renderedFrames;
        /** What the one-line refusal says, when the file is refused: quillhost's own words, never
            libsndfile's reason after them, which changes between its versions. */
        const char* refusal;
    };

    void PrintTo (const MalformedFile& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const MalformedFile malformedFiles[] {
        // A chunk whose header straddles the end of the RIFF or FORM form, with a size of almost 4
        // GiB: the framework's reader allocated it at that size.
        { "ChunkStraddlingTheRiffEnd", []
          { return endFormInsideLastChunkHeader (container ("RIFF", "WAVE", { plainFormat(), dataChunk(), hugeChunkHeader ("smpl", false) })); },
          frames,
          nullptr },
        { "ChunkStraddlingTheFormEnd", []
          { return endFormInsideLastChunkHeader (container ("FORM", "AIFF", { common(), soundData (0), hugeChunkHeader ("INST", true) })); },
          frames,
          nullptr },
        // The data size of an RF64 file is its "ds64" chunk's.
        { "Rf64WhoseDataChunkGivesMoreThanItsDs64Size", []
          { return rf64 (40 * bytesPerFrame, frames * bytesPerFrame); },
          40,
          nullptr },
        { "Rf64WhoseDataChunkGivesLessThanItsDs64Size", []
          { return rf64 (frames * bytesPerFrame, 40 * bytesPerFrame); },
          frames,
          nullptr },
        // The header check took the data chunk's size, the framework's reader the ds64 size: the
        // check never saw the chunk after the data that the reader allocated.
        { "Rf64WhoseDataChunkSizeHidesAHugeChunkAfterTheData", []
          { return rf64 (frames * bytesPerFrame, 40 * bytesPerFrame, hugeChunkHeader ("smpl", false)); },
          frames,
          nullptr },
        { "Rf64WhoseDs64ClaimsFourGigabytes", []
          { return rf64 (0xfffffff0ull, 0xffffffff); },
          0,
          "is damaged: its header claims 1073741820 sample frames" },
        // libsndfile takes a ds64 chunk's data size only for a data chunk after it, and a data
        // chunk's own size otherwise: the ds64 size after the data claimed a part of the audio, or
        // more than the file holds.
        { "Rf64WhoseDs64ComesAfterTheDataAndClaimsLess", []
          { return container ("RF64", "WAVE", { plainFormat(), dataChunk(), ds64Chunk (0, 40 * bytesPerFrame) }, sizeInDs64); },
          frames,
          nullptr },
        { "Rf64WhoseDs64ComesAfterTheDataAndClaimsMore", []
          { return container ("RF64", "WAVE", { plainFormat(), dataChunk(), ds64Chunk (0, 2 * frames * bytesPerFrame) }, sizeInDs64); },
          frames,
          nullptr },
        { "Rf64WithoutADs64Chunk", []
          { return container ("RF64", "WAVE", { plainFormat(), dataChunk() }, sizeInDs64); },
          frames,
          nullptr },
        { "Rf64WithoutADs64ChunkWhoseDataChunkClaimsTwiceItsBytes", []
          { return container ("RF64", "WAVE", { plainFormat(), chunk ("data", sampleBytes (false), false, 2 * frames * bytesPerFrame) }, sizeInDs64); },
          0,
          "is damaged: its header claims 600 sample frames" },
        { "AiffWithoutSoundData", []
          { return container ("FORM", "AIFF", { common(), chunk ("junk", repeated (0x5a, 2000), true) }); },
          0,
          "as a WAV or AIFF file" },
        // The framework's reader took the last format chunk, and decoded the data chunk as it said.
        { "WavWithASecondFormatChunkAfterTheData", []
          { return container ("RIFF", "WAVE", { plainFormat(), dataChunk(), chunk ("fmt ", formatBody (integerTag, 1, rate, 8, 1), false) }); },
          frames,
          nullptr },
        { "AiffWithASecondCommonChunkAfterTheSoundData", []
          { return container ("FORM", "AIFF", { common(), soundData (0), chunk ("COMM", commonBody (1, 100000, 8, rate), true) }); },
          0,
          "is damaged: its header claims 100000 sample frames" },
        // The sound data would start four gigabytes into a 1.3 KB file.
        { "AiffWhoseSoundDataOffsetIs0xFFFFFFFF", []
          { return container ("FORM", "AIFF", { common(), soundData (0xffffffff) }); },
          0,
          "is damaged: its header claims 300 sample frames" },
        { "AiffWithAMarkerChunkClaiming65535Markers", []
          {
              ByteWriter markers;
              markers.bigEndian (65535, 2);
              markers.repeat (0, 1198);
              return container ("FORM", "AIFF", { common(), chunk ("MARK", markers.bytes, true), soundData (0) });
          },
          frames,
          nullptr },

        // libsndfile's log of the parse quotes a marker's name byte for byte: a lead byte of UTF-8
        // at its end made the framework's text decoder write past its buffer (found by fuzzing).
        { "AiffWithAMarkerNameThatIsNotUtf8", []
          {
              ByteWriter markers;
              markers.bigEndian (1, 2); // one marker
              markers.bigEndian (1, 2); // its ID
              markers.bigEndian (5, 4); // its position
              constexpr juce::uint8 name[] { 2, 'R', 0xe0 }; // a Pascal string
              markers.add (name, sizeof (name));
              return container ("FORM", "AIFF", { common(), chunk ("MARK", markers.bytes, true), soundData (0) });
          },
          frames,
          nullptr },

        // Sound files that the header check before libsndfile refused.
        { "ExtensibleWavOfAmbisonicBFormat", []
          {
              ByteWriter format;
              const auto plain = formatBody (0xfffe, channels, rate, 16, bytesPerFrame);
              format.add (plain.getData(), plain.getSize());
              format.littleEndian (22, 2); // the extension's size
              format.littleEndian (16, 2); // valid bits
              format.littleEndian (0, 4); // no speaker positions
              // The sub-format of ambisonic B-format integer samples, {00000001-0721-11d3-8644-c8c1ca000000}.
              constexpr juce::uint8 guid[] { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
              format.add (guid, sizeof (guid));
              return container ("RIFF", "WAVE", { chunk ("fmt ", format.bytes, false), dataChunk() });
          },
          frames,
          nullptr },
        { "PackedWavWhoseBlockAlignIsZero", []
          { return container ("RIFF", "WAVE", { chunk ("fmt ", formatBody (integerTag, channels, rate, 16, 0), false), dataChunk() }); },
          frames,
          nullptr },
        { "WavWithABextChunkOverOneMebibyte", []
          {
              constexpr size_t bextSize = 1100 * 1024;
              return container ("RIFF", "WAVE", { plainFormat(), chunk ("bext", repeated (0x20, bextSize), false), dataChunk() });
          },
          frames,
          nullptr },
        { "WavWhoseSizesWereNeverWritten", []
          {
              // A recorder that stopped before it replaced its placeholder sizes (a RIFF size of 8, a
              // data size of 0): the audio runs to the end of the file.
              constexpr juce::uint32 placeholderSize = 8;
              return container ("RIFF", "WAVE", { plainFormat(), chunk ("data", sampleBytes (false), false, 0) }, placeholderSize);
          },
          frames,
          nullptr },

        // libsndfile counts the bytes of a LIST chunk's entries in 32 bits: an entry whose size
        // carried that count past 4 GiB made it walk the list for ever (found by fuzzing). The
        // list's ID is at byte 36, after the format chunk.
        { "WavWithAListEntryPastFourGibibytes", []
          { return container ("RIFF", "WAVE", { plainFormat(), listChunk ("INFO", { hugeListEntry (0xfffffff7) }), dataChunk() }); },
          0,
          "is damaged: an entry of its LIST chunk at byte 36 claims 4294967287 bytes" },
        // After a sound entry of 12 bytes, an entry ending exactly at 4 GiB.
        { "WavWithAListEntryEndingAtFourGibibytes", []
          { return container ("RIFF", "WAVE", { plainFormat(), listChunk ("INFO", { chunk ("IART", text ("abc"), false), hugeListEntry (0xffffffe8) }), dataChunk() }); },
          0,
          "is damaged: an entry of its LIST chunk at byte 36 claims 4294967272 bytes" },
        // libsndfile parses the chunks after the audio too.
        { "WavWithSuchAListAfterTheData", []
          { return container ("RIFF", "WAVE", { plainFormat(), dataChunk(), listChunk ("adtl", { hugeListEntry (0xfffffff7) }) }); },
          0,
          "is damaged: an entry of its LIST chunk at byte 1244 claims 4294967287 bytes" },
        { "BigEndianWavWithSuchAList", []
          { return container ("RIFX", "WAVE", { plainFormat (true), listChunk ("INFO", { hugeListEntry (0xfffffff7, true) }, true), dataChunk (true) }); },
          0,
          "is damaged: an entry of its LIST chunk at byte 36 claims 4294967287 bytes" },
        // libsndfile walks an "INFO" chunk outside a list in the same way.
        { "WavWithSuchAnInfoChunk", []
          {
              ByteWriter entries;
              const auto entry = hugeListEntry (0xfffffff7);
              entries.add (entry.getData(), entry.getSize());
              return container ("RIFF", "WAVE", { plainFormat(), chunk ("INFO", entries.bytes, false), dataChunk() });
          },
          0,
          "is damaged: an entry of its INFO chunk at byte 36 claims 4294967287 bytes" },
        { "Rf64WithSuchAListAfterTheData", []
          { return rf64 (frames * bytesPerFrame, frames * bytesPerFrame, listChunk ("INFO", { hugeListEntry (0xfffffff7) })); },
          0,
          "claims 4294967287 bytes" },
        // A 33-byte file found by fuzzing: libsndfile reads the list's ID as the size of the chunk
        // before it and never walks the list, so the file is refused for what libsndfile finds.
        // (A check that walked every "LIST" read, and let a second read of it through, looped.)
        { "Rf64WhoseListIdIsReadAsASize", []
          {
              constexpr juce::uint8 bytes[] { 0x52, 0x46, 0x36, 0x34, 0x32, 0x02, 0x00, 0x40, 0x57, 0x41, 0x56, 0x45, 0x66, 0x2e, 0x74, 0x20, 0x4c, 0x49, 0x53, 0x54, 0xff, 0xff, 0x00, 0x44, 0xff, 0xc0, 0x08, 0xff, 0xf7, 0xff, 0xff, 0xff, 0xff };
              return juce::MemoryBlock (bytes, sizeof (bytes));
          },
          0,
          "as a WAV or AIFF file" },
        // Found by fuzzing: a format chunk whose rate field reads "LIST". A walk from there would
        // cover the real list behind it; only the lists that libsndfile walks are walked.
        { "WavWithAListIdInItsFormatChunkBeforeSuchAList", []
          {
              ByteWriter format;
              format.littleEndian (integerTag, 2);
              format.littleEndian (1, 2);
              format.text ("LIST");
              format.littleEndian (48000, 4);
              format.littleEndian (1, 2);
              format.littleEndian (8, 2);
              return container ("RIFF", "WAVE", { chunk ("fmt ", format.bytes, false), listChunk ("INFO", { hugeListEntry (0xfffffff7) }), dataChunk() });
          },
          0,
          "is damaged: an entry of its LIST chunk at byte 36 claims 4294967287 bytes" },
        // libsndfile reads an "exif" entry's fields itself, and walks on after the first that is too
        // long for it: here straight after that field's size.
        { "WavWithSuchAnEntryAfterAnExifEntry", []
          {
              ByteWriter exif;
              exif.text ("exif");
              exif.text ("emdl");
              exif.littleEndian (5000, 4);
              return container ("RIFF", "WAVE", { plainFormat(), listChunk ("INFO", { exif.bytes, hugeListEntry (0xfffffff7) }), dataChunk() });
          },
          0,
          "is damaged: an entry of its LIST chunk at byte 36 claims 4294967287 bytes" },
        // A cue chunk that claims 4 bytes but holds a cue point: libsndfile reads the point, goes
        // back to where the chunk should end, and reads a list from the point's fields in its
        // cache, where no read shows what it walks. Told that the list holds nothing, it takes the
        // list's entries for chunks and ends its parse at the entry's size.
        { "WavWithACueChunkOverlappingSuchAList", []
          {
              ByteWriter cue;
              cue.littleEndian (1, 4);
              cue.text ("LIST");
              cue.littleEndian (18, 4);
              cue.text ("INFO");
              const auto entry = hugeListEntry (0xfffffff7);
              cue.add (entry.getData(), 8);
              cue.text ("xxxx");
              return container ("RIFF", "WAVE", { plainFormat(), chunk ("cue ", cue.bytes, false, 4), dataChunk() });
          },
          0,
          "as a WAV or AIFF file" },
        // Sound lists, as recorders and editors write them: text of odd length, cue point labels,
        // and a list of zeros (space kept for later).
        { "WavWithInfoLabelAndEmptyLists", []
          {
              ByteWriter cueLabel;
              cueLabel.littleEndian (1, 4); // the cue point's ID
              cueLabel.add ("Verse", 6);
              return container ("RIFF", "WAVE", { plainFormat(), listChunk ("INFO", { chunk ("INAM", text ("Take 12"), false), chunk ("ISFT", text ("Recorder"), false) }), dataChunk(), listChunk ("adtl", { chunk ("labl", cueLabel.bytes, false) }), chunk ("LIST", repeated (0, 4096), false) });
          },
          frames,
          nullptr },

        // Empty chunks where the claim lies: libsndfile reads past them, and its chunk API divides
        // by zero when asked for an empty chunk's bytes (found by fuzzing).
        { "Rf64WhoseDs64ChunkIsEmpty", []
          {
              ByteWriter fields;
              fields.littleEndian (0x10000, 8); // the RIFF size, read past the chunk's end
              fields.littleEndian (frames * bytesPerFrame, 8); // the data size
              fields.littleEndian (frames, 8);
              fields.littleEndian (0, 4); // no table
              return container ("RF64", "WAVE", { chunk ("ds64", {}, false), fields.bytes, plainFormat(), chunk ("data", sampleBytes (false), false, 0xffffffff) }, 0xffffffff);
          },
          0,
          "is damaged: its ds64 chunk is missing or too short" },
        // A comment chunk of 1 byte that holds a comment count of 2 bytes: libsndfile reads the
        // count, then a comment from the common chunk after it, goes back, and reads the common
        // chunk from its cache while it keeps the sound data chunk's place as the common chunk's.
        // The chunk API gave the sound data chunk's bytes as the frame count.
        { "AiffWhoseCommentChunkRunsOneBytePastItsSize", []
          {
              ByteWriter comments;
              comments.bigEndian (1, 2);
              return container ("FORM", "AIFF", { chunk ("COMT", comments.bytes, true, 1), common(), soundData (0) });
          },
          0,
          "is damaged: its chunks overlap, and its COMM chunk cannot be read where libsndfile read it" },
        { "AiffWithAnEmptySecondCommonChunk", []
          { return container ("FORM", "AIFF", { common(), chunk ("COMM", {}, true), commonBody (channels, frames, 16, rate), soundData (0) }); },
          0,
          "is damaged: its COMM chunk is missing or too short" },
        // The data chunk claims twice the samples that the file holds, and a comment before it so long
        // that libsndfile's 2 KB log of the parse ends before it notes the shortfall.
        { "WavWhoseDataChunkClaimsTwiceItsBytesBehindALongComment", []
          {
              constexpr int longFrames = 48000, commentLength = 1804;
              const auto samples = sampleBytes (false, longFrames * channels);
              const auto comment = std::string (commentLength, 'c');
              return container ("RIFF", "WAVE", { plainFormat(), listChunk ("INFO", { chunk ("ICMT", text (comment.c_str()), false) }), chunk ("data", samples, false, static_cast<juce::uint32> (2 * samples.getSize())) });
          },
          0,
          "is damaged: its header claims 96000 sample frames" },
    };

    /** Enough for a render of a short file (it takes about 70 MB), and far less than the sizes that
        these headers claim. */
    constexpr juce::int64 addressSpaceMegabytes = 256;
    /** A render of these files takes well under a second of processor time. */
    constexpr int cpuSeconds = 30;

    struct MalformedInput : public ::testing::TestWithParam<MalformedFile>
    {
        ScratchFolder scratch;
        const juce::File input = scratch.file ("in.wav");
        const juce::File output = scratch.file ("out.wav");
    };

    TEST_P (MalformedInput, RendersCompletelyOrIsRefusedInOneLine)
    {
        const auto& testCase = GetParam();
        const auto bytes = testCase.make();
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto arguments = juce::StringArray { "render", bundlePath, input.getFullPathName(), output.getFullPathName(), "--set", "Bypass=Bypassed" };
        const auto result = runQuillhostWithLimits (addressSpaceMegabytes, cpuSeconds, arguments, testCase.refusal != nullptr ? Stream::standardError : Stream::standardOutput);

        if (testCase.refusal != nullptr)
        {
            expectOneLineError (result, testCase.refusal);
            EXPECT_TRUE (result.text.contains (input.getFullPathName())) << result.text;
            EXPECT_EQ (namesIn (scratch.folder), "in.wav");
            return;
        }

        ASSERT_EQ (result.exitCode, 0) << result.text;
        const auto written = readFloatWav (output);
        ASSERT_TRUE (written.has_value()) << "the output is no 32-bit float WAV file";
        ASSERT_EQ (written->channels, 2);
        ASSERT_EQ (written->frames(), static_cast<size_t> (testCase.renderedFrames));

        int mismatches = 0;

        for (size_t frame = 0; frame < written->frames(); ++frame)
            for (int channel = 0; channel < channels; ++channel)
            {
                const auto want = static_cast<float> (sampleAt (static_cast<int> (frame) * channels + channel)) / 32768.0f;
                const auto got = written->sample (frame, channel);

                if (want != got && ++mismatches <= 3)
                    ADD_FAILURE() << "frame " << frame << ", channel " << channel << ": " << got << " where the file holds " << want;
            }

        EXPECT_EQ (mismatches, 0);
    }

    INSTANTIATE_TEST_SUITE_P (Render, MalformedInput, ::testing::ValuesIn (malformedFiles), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    /** A container's ID with another form type than WAVE (RIFF, RIFX, RF64), AIFF or AIFF-C (FORM). */
    struct OtherForm
    {
        const char* label;
        const char* id;
        const char* form;
    };

    void PrintTo (const OtherForm& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const OtherForm otherForms[] {
        // libsndfile parses these with its parser of Amiga sound files.
        { "Form8svx", "FORM", "8SVX" },
        { "Form16sv", "FORM", "16SV" },
        { "FormOfWave", "FORM", "WAVE" },
        { "RiffOfAvi", "RIFF", "AVI " },
        { "RifxOfAiff", "RIFX", "AIFF" },
        { "Rf64OfAifc", "RF64", "AIFC" },
    };

    struct OtherFormInput : public ::testing::TestWithParam<OtherForm>
    {
        ScratchFolder scratch;
        const juce::File input = scratch.file ("in.wav");
    };

    // Refused before libsndfile reads them, so that no reason of one of its parsers follows quillhost's.
    TEST_P (OtherFormInput, IsRefusedBeforeLibsndfileReadsIt)
    {
        const auto& testCase = GetParam();
        const auto bigEndian = juce::String (testCase.id) == "FORM" || juce::String (testCase.id) == "RIFX";
        ByteWriter header;
        header.integer (frames, 4, bigEndian);
        header.repeat (0, 16);
        const auto bytes = container (testCase.id, testCase.form, { chunk ("VHDR", header.bytes, bigEndian), plainFormat (bigEndian), chunk ("BODY", sampleBytes (bigEndian), bigEndian), dataChunk (bigEndian) });
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), scratch.file ("out.wav").getFullPathName() }, Stream::standardError);

        EXPECT_EQ (result.exitCode, 1);
        EXPECT_EQ (result.text.trimEnd(), "quillhost: cannot read " + input.getFullPathName() + " as a WAV or AIFF file");
        EXPECT_EQ (namesIn (scratch.folder), "in.wav");
    }

    INSTANTIATE_TEST_SUITE_P (Render, OtherFormInput, ::testing::ValuesIn (otherForms), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
