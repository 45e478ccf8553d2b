// State files that quillhost must refuse before the VST3 SDK's preset reader sees them: a saved
// preset with one field of its header or chunk list changed, files that are no preset, and devices or
// pipes in a state file's place. Each ends with one line and exit code 1. Thousands of mutations of a
// saved preset, handed to the plug-in as the host hands them, are refused or read without a fault
// (under AddressSanitizer, without a report).
#include "HostTestSupport.h"
#include "host/PluginState.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    // Where the fields of a VST3 preset file lie: after "VST3", the format version and the 32-digit
    // class ID, the header ends with the chunk list's 8-byte offset; the list is "List", a 4-byte
    // count, and per chunk a 4-byte ID, an 8-byte offset and an 8-byte size.
    constexpr size_t versionPosition = 4, classIdPosition = 8, listOffsetPosition = 40, headerSize = 48;
    constexpr size_t listHeaderSize = 8, entrySize = 20, idSize = 4;

    juce::int64 readInt64 (const juce::MemoryBlock& data, size_t position)
    {
        return static_cast<juce::int64> (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (data.getData()) + position));
    }

    void writeInt64 (juce::MemoryBlock& data, size_t position, juce::int64 value)
    {
        for (size_t i = 0; i < sizeof (value); ++i)
            data[position + i] = static_cast<char> ((static_cast<juce::uint64> (value) >> (8 * i)) & 0xff);
    }

    void writeInt32 (juce::MemoryBlock& data, size_t position, juce::int32 value)
    {
        for (size_t i = 0; i < sizeof (value); ++i)
            data[position + i] = static_cast<char> ((static_cast<juce::uint32> (value) >> (8 * i)) & 0xff);
    }

    /** Where the fields of a saved preset file lie, read by the test itself. */
    struct PresetLayout
    {
        explicit PresetLayout (const juce::MemoryBlock& data) :
            listOffset (static_cast<size_t> (readInt64 (data, listOffsetPosition))),
            count (static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data.getData()) + listOffset + idSize)))
        {
        }

        size_t entry (int index) const { return listOffset + listHeaderSize + static_cast<size_t> (index) * entrySize; }
        size_t offsetField (int index) const { return entry (index) + idSize; }
        size_t sizeField (int index) const { return offsetField (index) + sizeof (juce::int64); }

        int indexOf (const juce::MemoryBlock& data, const char* id) const
        {
            for (int i = 0; i < count; ++i)
                if (memcmp (static_cast<const char*> (data.getData()) + entry (i), id, idSize) == 0)
                    return i;

            return -1;
        }

        size_t listOffset;
        int count;
    };

    //==============================================================================
    struct PresetDamage
    {
        const char* label;
        std::function<void (juce::MemoryBlock& data, const PresetLayout& layout)> apply;
        /** What the line says after "is not a well-formed VST3 preset: ". */
        std::function<juce::String (const juce::MemoryBlock& original)> reason;
    };

    void PrintTo (const PresetDamage& damage, std::ostream* stream)
    {
        *stream << damage.label;
    }

    constexpr juce::int64 mebibyte = 1024 * 1024;

    PresetDamage componentOffset (const char* label, juce::int64 offset)
    {
        return { label, [offset] (juce::MemoryBlock& data, const PresetLayout& layout)
                 { writeInt64 (data, layout.offsetField (layout.indexOf (data, "Comp")), offset); },
                 [offset] (const juce::MemoryBlock&)
                 { return "places the 'Comp' chunk at offset " + juce::String (offset) + " with "; } };
    }

    PresetDamage componentSize (const char* label, std::function<juce::int64 (juce::int64 fileSize)> size)
    {
        return { label, [size] (juce::MemoryBlock& data, const PresetLayout& layout)
                 { writeInt64 (data, layout.sizeField (layout.indexOf (data, "Comp")), size (static_cast<juce::int64> (data.getSize()))); },
                 [size] (const juce::MemoryBlock& original)
                 { return "places the 'Comp' chunk at offset " + juce::String (headerSize) + " with " + juce::String (size (static_cast<juce::int64> (original.getSize()))) + " bytes"; } };
    }

    PresetDamage listOffset (const char* label, std::function<juce::int64 (juce::int64 fileSize)> offset)
    {
        return { label, [offset] (juce::MemoryBlock& data, const PresetLayout&)
                 { writeInt64 (data, listOffsetPosition, offset (static_cast<juce::int64> (data.getSize()))); },
                 [offset] (const juce::MemoryBlock& original)
                 { return "its chunk list's offset " + juce::String (offset (static_cast<juce::int64> (original.getSize()))) + " lies outside the file"; } };
    }

    PresetDamage chunkCount (const char* label, juce::int32 count, const char* reason)
    {
        return { label, [count] (juce::MemoryBlock& data, const PresetLayout& layout)
                 { writeInt32 (data, layout.listOffset + idSize, count); },
                 [reason] (const juce::MemoryBlock&)
                 { return juce::String (reason); } };
    }

    PresetDamage chunkId (const char* label, const char* from, const char* to, const char* reason)
    {
        return { label, [from, to] (juce::MemoryBlock& data, const PresetLayout& layout)
                 { data.copyFrom (to, static_cast<int> (layout.entry (layout.indexOf (data, from))), idSize); },
                 [reason] (const juce::MemoryBlock&)
                 { return juce::String (reason); } };
    }

    PresetDamage fixedReason (const char* label, std::function<void (juce::MemoryBlock&, const PresetLayout&)> apply, const char* reason)
    {
        return { label, std::move (apply), [reason] (const juce::MemoryBlock&)
                 { return juce::String (reason); } };
    }

    const PresetDamage presetDamages[] {
        // Negative offsets of the component state: the SDK's reader seeks there and reads before
        // the file's bytes in memory.
        componentOffset ("ComponentOffsetMinusOne", -1),
        componentOffset ("ComponentOffsetMinus4096", -4096),
        componentOffset ("ComponentOffsetMinusOneMebibyte", -mebibyte),
        componentOffset ("ComponentOffsetMinus256Mebibytes", -256 * mebibyte),
        componentOffset ("ComponentOffsetMinusTwoGibibytes", -2048 * mebibyte),
        componentOffset ("ComponentOffsetMostNegative", std::numeric_limits<juce::int64>::min()),
        // Offsets and sizes that leave the file, or the chunks' data between header and list.
        componentOffset ("ComponentOffsetInsideTheHeader", classIdPosition),
        componentOffset ("ComponentOffsetPastTheEnd", 1 << 20),
        componentOffset ("ComponentOffsetLargest", std::numeric_limits<juce::int64>::max()),
        componentSize ("ComponentSizePastTheEnd", [] (juce::int64 fileSize)
                       { return fileSize; }),
        componentSize ("ComponentSizeNegative", [] (juce::int64)
                       { return -1; }),
        componentSize ("ComponentSizeThatOverflowsTheOffset", [] (juce::int64)
                       { return std::numeric_limits<juce::int64>::max(); }),
        // The list itself outside the file.
        listOffset ("ListOffsetPastTheEnd", [] (juce::int64 fileSize)
                    { return fileSize; }),
        listOffset ("ListOffsetInTheLastBytes", [] (juce::int64 fileSize)
                    { return fileSize - 4; }),
        listOffset ("ListOffsetNegative", [] (juce::int64)
                    { return -mebibyte; }),
        listOffset ("ListOffsetZero", [] (juce::int64)
                    { return 0; }),
        listOffset ("ListOffsetMostNegative", [] (juce::int64)
                    { return std::numeric_limits<juce::int64>::min(); }),
        chunkCount ("ListRunsPastTheEnd", 3, "its chunk list of 3 chunks runs past the end of the file"),
        chunkCount ("ListOfMillionsOfChunks", 50'000'000, "its chunk list claims 50000000 chunks"),
        chunkCount ("ListOfNoChunks", 0, "its chunk list claims 0 chunks"),
        chunkCount ("ListOfANegativeCount", -1, "its chunk list claims -1 chunks"),
        fixedReason (
            "ListCutShort",
            [] (juce::MemoryBlock& data, const PresetLayout& layout)
            { data.setSize (layout.entry (1) + entrySize / 2); },
            "runs past the end of the file"),
        fixedReason (
            "NoListAtTheOffset",
            [] (juce::MemoryBlock& data, const PresetLayout& layout)
            { data[layout.listOffset] = 'l'; },
            "no chunk list (\"List\") at the offset"),
        // Chunk IDs.
        chunkId ("UnknownChunkId", "Comp", "Comq", "names a chunk of unknown kind 'Comq'"),
        chunkId ("UnprintableChunkId", "Comp", "\x01\x02\x03\x04", "names a chunk of unknown kind 0x01020304"),
        chunkId ("ComponentChunkTwice", "Cont", "Comp", "names the 'Comp' chunk twice"),
        chunkId ("NoComponentChunk", "Comp", "Info", "names no component state"),
        // The header.
        fixedReason (
            "NotAVst3Preset",
            [] (juce::MemoryBlock& data, const PresetLayout&)
            { data[3] = '2'; },
            "it does not begin with \"VST3\""),
        fixedReason (
            "FormatVersionTwo",
            [] (juce::MemoryBlock& data, const PresetLayout&)
            { writeInt32 (data, versionPosition, 2); },
            "its format version is 2, not 1"),
        fixedReason (
            "ClassIdNotHexadecimal",
            [] (juce::MemoryBlock& data, const PresetLayout&)
            { data[classIdPosition + 5] = 'x'; },
            "its class ID is not 32 hexadecimal digits"),
        fixedReason (
            "CutInsideTheHeader",
            [] (juce::MemoryBlock& data, const PresetLayout&)
            { data.setSize (listOffsetPosition); },
            "it holds 40 bytes, fewer than the 48 of a VST3 preset's header"),
    };

    /** A preset file saved by quillhost with one setting, in a scratch folder. */
    struct SavedPreset : public ::testing::Test
    {
        void SetUp() override
        {
            const auto saved = runQuillhost ({ "state", "save", bundlePath, file.getFullPathName(), "--set", "Band 2 Width=40 %" }, Stream::standardError);
            ASSERT_EQ (saved.exitCode, 0) << saved.text;
            ASSERT_TRUE (file.loadFileAsData (original));

            const PresetLayout layout (original);
            ASSERT_EQ (layout.count, 2) << "a saved preset holds the component and controller states";
            ASSERT_EQ (layout.indexOf (original, "Comp"), 0);
            ASSERT_EQ (readInt64 (original, layout.offsetField (0)), static_cast<juce::int64> (headerSize));
        }

        ScratchFolder scratch;
        const juce::File file = scratch.file ("state.vstpreset");
        juce::MemoryBlock original;
    };

    struct DamagedPresetFile : public SavedPreset, public ::testing::WithParamInterface<PresetDamage>
    {
    };

    TEST_P (DamagedPresetFile, IsRefusedWithOneLineBeforeTheSdkReadsIt)
    {
        auto damaged = original;
        GetParam().apply (damaged, PresetLayout (original));
        ASSERT_NE (damaged, original);
        ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

        const auto result = runQuillhost ({ "state", "load", bundlePath, file.getFullPathName() }, Stream::standardError);

        expectOneLineError (result, file.getFullPathName() + " is not a well-formed VST3 preset: ");
        EXPECT_TRUE (result.text.contains (GetParam().reason (original))) << result.text;
        EXPECT_EQ (namesIn (scratch.folder), "state.vstpreset");
    }

    INSTANTIATE_TEST_SUITE_P (StateLoad, DamagedPresetFile, ::testing::ValuesIn (presetDamages), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST_F (SavedPreset, TrailingBytesAndAnUnusedChunkKindAreNoDamage)
    {
        // What the SDK writes besides the states: meta information in an 'Info' chunk before the
        // list; and bytes after the list, which no reader looks at.
        const PresetLayout layout (original);
        const juce::String info ("<MetaInfo/>");
        juce::MemoryBlock extended (original.getData(), layout.listOffset);
        extended.append (info.toRawUTF8(), info.getNumBytesAsUTF8());
        extended.append (static_cast<const char*> (original.getData()) + layout.listOffset, original.getSize() - layout.listOffset);
        writeInt64 (extended, listOffsetPosition, static_cast<juce::int64> (layout.listOffset + info.getNumBytesAsUTF8()));
        writeInt32 (extended, layout.listOffset + info.getNumBytesAsUTF8() + idSize, 3);
        extended.append ("Info", idSize);
        const auto infoEntry = extended.getSize();
        extended.setSize (infoEntry + 2 * sizeof (juce::int64), true);
        writeInt64 (extended, infoEntry, static_cast<juce::int64> (layout.listOffset));
        writeInt64 (extended, infoEntry + sizeof (juce::int64), static_cast<juce::int64> (info.getNumBytesAsUTF8()));
        const juce::String leftOver ("left over");
        extended.append (leftOver.toRawUTF8(), leftOver.getNumBytesAsUTF8());
        ASSERT_TRUE (file.replaceWithData (extended.getData(), extended.getSize()));

        const auto result = runQuillhost ({ "state", "load", bundlePath, file.getFullPathName() }, Stream::standardOutput);

        EXPECT_EQ (result.exitCode, 0) << runQuillhost ({ "state", "load", bundlePath, file.getFullPathName() }, Stream::standardError).text;
        EXPECT_TRUE (result.text.contains ("Band 2 Width                40 %")) << result.text;
    }

    TEST_F (SavedPreset, APresetOfAnotherPlugInClassIsNamedSo)
    {
        auto other = original;
        other[classIdPosition] = other[classIdPosition] == 'A' ? 'B' : 'A';
        ASSERT_TRUE (file.replaceWithData (other.getData(), other.getSize()));

        const auto result = runQuillhost ({ "state", "load", bundlePath, file.getFullPathName() }, Stream::standardError);

        expectOneLineError (result, "not a VST3 preset of Quillmont: " + file.getFullPathName());
    }

    TEST_F (SavedPreset, AComponentStateWhosePrivateDataCannotFitInItIsRefusedAsDamaged)
    {
        // The plug-in's VST3 client ends a component state with 8 zero bytes, its private data, the
        // data's 8-byte size and "JUCEPrivateData". A size larger than the state holds is a damaged
        // state, however well-formed the file around it: JUCE's client would step back before the
        // state by it.
        constexpr const char identifier[] = "JUCEPrivateData";
        constexpr auto identifierSize = sizeof (identifier) - 1, trailerSize = identifierSize + 2 * sizeof (juce::int64);
        const PresetLayout layout (original);
        const auto componentSize = readInt64 (original, layout.sizeField (0));
        const auto componentEnd = headerSize + static_cast<size_t> (componentSize);
        ASSERT_EQ (memcmp (static_cast<const char*> (original.getData()) + componentEnd - identifierSize, identifier, identifierSize), 0);
        const auto sizeField = componentEnd - identifierSize - sizeof (juce::int64);

        for (const auto privateSize : { componentSize - static_cast<juce::int64> (trailerSize) + 1, componentSize, std::numeric_limits<juce::int64>::max(), juce::int64 { -1 } })
        {
            SCOPED_TRACE (privateSize);
            auto damaged = original;
            writeInt64 (damaged, sizeField, privateSize);
            ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));

            const auto result = runQuillhost ({ "state", "load", bundlePath, file.getFullPathName() }, Stream::standardError);

            expectOneLineError (result, "Quillmont refused the state in " + file.getFullPathName() + " as damaged");
        }
    }

    //==============================================================================
    struct NotARegularFile
    {
        const char* label;
        /** The state file's path, given a scratch folder to make it in. */
        std::function<juce::String (const juce::File& scratch)> make;
        const char* kind;
    };

    void PrintTo (const NotARegularFile& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const NotARegularFile notRegularFiles[] {
        { "EndlessDevice", [] (const juce::File&)
          { return juce::String ("/dev/zero"); },
          "a character device" },
        { "EmptyDevice", [] (const juce::File&)
          { return juce::String ("/dev/null"); },
          "a character device" },
        // No writer ever opens it: reading it would wait for ever.
        { "NamedPipe", [] (const juce::File& scratch)
          {
              const auto path = scratch.getChildFile ("state.vstpreset").getFullPathName();
              return ::mkfifo (path.toRawUTF8(), 0600) == 0 ? path : juce::String();
          },
          "a named pipe" },
    };

    struct StateFileThatIsNoRegularFile : public ::testing::TestWithParam<NotARegularFile>
    {
        ScratchFolder scratch;
    };

    TEST_P (StateFileThatIsNoRegularFile, IsNamedForWhatItIs)
    {
        const auto path = GetParam().make (scratch.folder);
        ASSERT_TRUE (path.isNotEmpty());

        const auto result = runQuillhost ({ "state", "load", bundlePath, path }, Stream::standardError);

        expectOneLineError (result, "cannot read " + path + " as a state file: it is " + GetParam().kind + ", not a regular file");
    }

    INSTANTIATE_TEST_SUITE_P (StateLoad, StateFileThatIsNoRegularFile, ::testing::ValuesIn (notRegularFiles), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    // A named pipe put in the place of a sound state file after it was checked, as the file is
    // opened: the check and the read see one file, so the pipe is named, where a read of it would
    // wait for ever for a writer.
    TEST (StateFileSwappedForAPipe, IsNamedForWhatIsRead)
    {
        ScratchFolder scratch;
        const auto state = scratch.file ("state.vstpreset");
        const auto pipe = scratch.file ("pipe");
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, state.getFullPathName() }, Stream::standardError).exitCode, 0);
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

        // A child that hangs keeps runProcess reading its output: a hang ends after a minute, as a
        // failure. Only quillhost is given the preloaded library.
        const auto result = runProcess ({ "timeout",
                                          "60",
                                          "env",
                                          "LD_PRELOAD=" QUILLMONT_SWAP_SHIM,
                                          "QUILLMONT_TEST_SWAP_PATH=" + state.getFullPathName(),
                                          "QUILLMONT_TEST_SWAP_WITH=" + pipe.getFullPathName(),
                                          QUILLHOST_EXECUTABLE,
                                          "state",
                                          "load",
                                          bundlePath,
                                          state.getFullPathName() },
                                        Stream::standardError);

        expectOneLineError (result, "cannot read " + state.getFullPathName() + " as a state file: it is a named pipe, not a regular file");
    }

    //==============================================================================
    /** One random change of a preset file: bytes, a field of the header or the list set to a value
        near a bound, a chunk ID, or the length. */
    juce::MemoryBlock mutate (const juce::MemoryBlock& original, juce::Random& random)
    {
        auto data = original;
        const PresetLayout layout (original);
        const auto size = static_cast<juce::int64> (original.getSize());
        const auto header = static_cast<juce::int64> (headerSize);
        const juce::int64 boundaryValues[] { 0, 1, -1, header - 1, header, header + 1, size - 1, size, size + 1, static_cast<juce::int64> (layout.listOffset), static_cast<juce::int64> (layout.listOffset) + 1, -4096, -mebibyte, -256 * mebibyte, -2048 * mebibyte, std::numeric_limits<juce::int32>::max(), std::numeric_limits<juce::int32>::min(), std::numeric_limits<juce::int64>::max(), std::numeric_limits<juce::int64>::min() };
        const auto anyValue = [&]
        {
            return random.nextBool() ? boundaryValues[random.nextInt (static_cast<int> (std::size (boundaryValues)))]
                                     : random.nextInt64();
        };

        // A field of the list, the list's offset in the header, or its count.
        const auto listField = [&]() -> size_t
        {
            const auto choice = random.nextInt (2 * layout.count + 2);

            if (choice == 2 * layout.count)
                return listOffsetPosition;

            if (choice == 2 * layout.count + 1)
                return 0;

            return choice % 2 == 0 ? layout.offsetField (choice / 2) : layout.sizeField (choice / 2);
        };

        for (int changes = 1 + random.nextInt (3); --changes >= 0;)
        {
            switch (random.nextInt (6))
            {
                case 0:
                {
                    auto& byte = data[static_cast<size_t> (random.nextInt (static_cast<int> (data.getSize())))];
                    byte = static_cast<char> (static_cast<unsigned char> (byte) ^ (1u << random.nextInt (8)));
                    break;
                }
                case 1:
                    data[static_cast<size_t> (random.nextInt (static_cast<int> (data.getSize())))] = static_cast<char> (random.nextInt (256));
                    break;
                case 2:
                    if (const auto field = listField(); field != 0)
                        writeInt64 (data, field, anyValue());
                    else
                        writeInt32 (data, layout.listOffset + idSize, static_cast<juce::int32> (anyValue()));
                    break;
                case 3:
                {
                    constexpr const char* ids[] { "Comp", "Cont", "Prog", "Info", "List", "VST3", "\0\0\0\0" };
                    data.copyFrom (ids[random.nextInt (static_cast<int> (std::size (ids)))], static_cast<int> (layout.entry (random.nextInt (layout.count))), idSize);
                    break;
                }
                case 4:
                    data.setSize (static_cast<size_t> (random.nextInt (static_cast<int> (data.getSize()) + 1)));
                    break;
                default:
                {
                    // Up to three list entries' worth of zeros at the end.
                    constexpr int longestExtension = 3 * static_cast<int> (entrySize);
                    data.setSize (data.getSize() + static_cast<size_t> (random.nextInt (longestExtension)), true);
                    break;
                }
            }

            if (data.getSize() < original.getSize())
                return data; // a cut file has no fields left to change where the layout says
        }

        return data;
    }

    TEST (PresetFileMutations, AreRefusedOrReadWithoutAFault)
    {
        // Thousands of saved presets with one to three random changes each, handed to the plug-in
        // as `state load` hands them. A file that passes the check has its component state inside
        // the file, as the test's own reading finds; any read outside it would be a fault, which the
        // AddressSanitizer build reports.
        constexpr int mutations = 10000;
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        parameterNamed (*instance, "Band 2 Width").setValueNotifyingHost (0.4f);
        const auto original = getPresetFileData (*instance);
        ASSERT_TRUE (checkPresetFile (original).wasOk()) << checkPresetFile (original).getErrorMessage();

        juce::Random random (39);
        int passed = 0;

        for (int i = 0; i < mutations; ++i)
        {
            const auto data = mutate (original, random);
            const auto check = checkPresetFile (data);

            if (check.failed())
            {
                EXPECT_FALSE (setPresetFileData (*instance, data)) << "mutation " << i;
                EXPECT_EQ (check.getErrorMessage().indexOfChar ('\n'), -1) << check.getErrorMessage();
                continue;
            }

            ++passed;
            const PresetLayout layout (data);
            const auto component = layout.indexOf (data, "Comp");
            ASSERT_GE (component, 0) << "mutation " << i;
            const auto offset = readInt64 (data, layout.offsetField (component));
            const auto length = readInt64 (data, layout.sizeField (component));
            EXPECT_TRUE (offset >= static_cast<juce::int64> (headerSize) && length >= 0 && length <= static_cast<juce::int64> (layout.listOffset) - offset) << "mutation " << i << ": offset " << offset << ", " << length << " bytes";

            setPresetFileData (*instance, data);
        }

        // The mutations reach both sides of the check.
        EXPECT_GT (passed, mutations / 20);
        EXPECT_LT (passed, mutations - mutations / 20);
    }
} // namespace
} // namespace qm::host::test
