// quillhost's files as a user meets them: inputs whose header claims more than the file holds or
// that cannot be opened, and outputs that cannot be written (a full disk, a file size limit). Each
// ends with one line and exit code 1, and a failed write leaves nothing where the user asked for a
// file: the file that was there before stays as it was.
#include "HostTestSupport.h"
#include "host/AudioFileReader.h"
#include "host/FloatWavWriter.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    //==============================================================================
    /** 16-bit stereo frames as the framework writes them, in a WAV or AIFF file. */
    juce::MemoryBlock encodeAudio (juce::AudioFormat& format, int frames)
    {
        juce::AudioBuffer<float> signal (2, frames);

        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                signal.setSample (channel, i, 0.25f * std::sin (0.05f * static_cast<float> (i + channel)));

        juce::MemoryBlock bytes;
        constexpr int bits = 16;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 2, bits, {}, 0));
        writer->writeFromAudioSampleBuffer (signal, 0, frames);
        writer.reset(); // completes the header
        return bytes;
    }

    /** The offset of a chunk's 4-byte size field, after its ID. */
    size_t sizeFieldOf (const juce::MemoryBlock& file, const char* chunkId)
    {
        const auto* bytes = static_cast<const char*> (file.getData());

        for (size_t i = 0; i + 8 <= file.getSize(); ++i)
            if (memcmp (bytes + i, chunkId, 4) == 0)
                return i + 4;

        ADD_FAILURE() << "no " << chunkId << " chunk";
        return 0;
    }

    void setLittleEndian (juce::MemoryBlock& file, size_t offset, juce::uint32 value)
    {
        const auto bytes = juce::ByteOrder::swapIfBigEndian (value);
        memcpy (static_cast<char*> (file.getData()) + offset, &bytes, sizeof (bytes));
    }

    void setBigEndian (juce::MemoryBlock& file, size_t offset, juce::uint32 value)
    {
        const auto bytes = juce::ByteOrder::swapIfLittleEndian (value);
        memcpy (static_cast<char*> (file.getData()) + offset, &bytes, sizeof (bytes));
    }

    juce::MemoryBlock firstBytes (const juce::MemoryBlock& file, size_t size)
    {
        return { file.getData(), juce::jmin (size, file.getSize()) };
    }

    constexpr int bytesPerFrame = 4; // 16-bit stereo

    struct LyingFile
    {
        const char* label;
        std::function<juce::MemoryBlock()> make;
    };

    void PrintTo (const LyingFile& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const LyingFile lyingFiles[] {
        { "WavOfTwoKilobytesClaimingTwoGigabytes", []
          {
              juce::WavAudioFormat wav;
              auto file = encodeAudio (wav, 500);
              setLittleEndian (file, sizeFieldOf (file, "data"), 0x7ffffff0u);
              return firstBytes (file, 2048);
          } },
        { "WavOfAThousandBytesClaimingFourMillionFrames", []
          {
              juce::WavAudioFormat wav;
              auto file = encodeAudio (wav, 1000);
              setLittleEndian (file, sizeFieldOf (file, "data"), 4194304u * bytesPerFrame);
              return firstBytes (file, 1000);
          } },
        { "WavCutTenFramesShortOfItsHeader", []
          {
              // Within what the file's size allows; only the read itself comes up short.
              juce::WavAudioFormat wav;
              const auto file = encodeAudio (wav, 1000);
              return firstBytes (file, file.getSize() - 10 * bytesPerFrame);
          } },
        { "AiffOfAThousandBytesClaimingFourMillionFrames", []
          {
              // The frame count after the channel count in "COMM", and the "SSND" chunk's size.
              juce::AiffAudioFormat aiff;
              auto file = encodeAudio (aiff, 1000);
              setBigEndian (file, sizeFieldOf (file, "COMM") + 6, 4194304u);
              setBigEndian (file, sizeFieldOf (file, "SSND"), 4194304u * bytesPerFrame + 8);
              return firstBytes (file, 1000);
          } },
        { "AiffCutTenFramesShort", []
          {
              juce::AiffAudioFormat aiff;
              const auto file = encodeAudio (aiff, 1000);
              return firstBytes (file, file.getSize() - 10 * bytesPerFrame);
          } },
    };

    struct InputThatLies : public ::testing::TestWithParam<LyingFile>
    {
        ScratchFolder scratch;
        const juce::File input = scratch.file ("in.wav");
        const juce::File output = scratch.file ("out.wav");
    };

    TEST_P (InputThatLies, IsRefusedAsDamagedBeforeAnythingIsAllocatedForIt)
    {
        const auto bytes = GetParam().make();
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), output.getFullPathName() }, Stream::standardError);

        expectOneLineError (result, input.getFullPathName() + " is damaged: its header claims");
        EXPECT_FALSE (output.existsAsFile());
    }

    INSTANTIATE_TEST_SUITE_P (Render, InputThatLies, ::testing::ValuesIn (lyingFiles), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST (CommandLineInput, AnAiffFileThatHoldsWhatItClaimsIsRendered)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("in.aiff");
        const auto output = scratch.file ("out.wav");
        juce::AiffAudioFormat aiff;
        const auto bytes = encodeAudio (aiff, 1000);
        ASSERT_TRUE (input.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), output.getFullPathName() }, Stream::standardOutput);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        juce::String error;
        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->samples.getNumSamples(), 1000);
    }

    //==============================================================================
    /** The command prefix that makes a file without read permission unreadable to the child: as
        root, a process has to give up the capabilities that let it read any file. Empty without root. */
    std::optional<juce::StringArray> prefixThatHonoursPermissions()
    {
        if (::geteuid() != 0)
            return juce::StringArray {};

        const juce::StringArray setpriv { "setpriv", "--bounding-set=-dac_override,-dac_read_search" };
        auto check = setpriv;
        check.add ("true");

        if (runProcess (check, Stream::standardError).exitCode != 0)
            return std::nullopt;

        return setpriv;
    }

    TEST (CommandLineInput, AFileWithoutReadPermissionIsReportedAsSuch)
    {
        const auto prefix = prefixThatHonoursPermissions();

        if (! prefix.has_value())
            GTEST_SKIP() << "running as root, and setpriv cannot drop the right to read every file";

        ScratchFolder scratch;
        const auto input = scratch.file ("in.wav");
        const auto state = scratch.file ("state.vstpreset");
        juce::String error;
        ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.1), 48000.0, error)) << error;
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, state.getFullPathName() }, Stream::standardError).exitCode, 0);

        for (const auto& file : { input, state })
            ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

        const juce::StringArray commands[] { { "render", bundlePath, input.getFullPathName(), scratch.file ("out.wav").getFullPathName() },
                                             { "state", "load", bundlePath, state.getFullPathName() } };

        for (const auto& command : commands)
        {
            auto commandLine = *prefix;
            commandLine.add (QUILLHOST_EXECUTABLE);
            commandLine.addArray (command);
            SCOPED_TRACE (command[0]);

            const auto result = runProcess (commandLine, Stream::standardError);
            expectOneLineError (result, ": Permission denied");
        }
    }

    // A named pipe that no program writes: opening it to read would wait for a writer for ever.
    TEST (CommandLineInput, ANamedPipeIsRefusedWithoutWaitingForAWriter)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("in.wav");
        ASSERT_EQ (::mkfifo (input.getFullPathName().toRawUTF8(), 0600), 0);

        // A child that hangs keeps runProcess reading its output: a hang ends after a minute, as a
        // failure.
        const auto result = runProcess ({ "timeout", "60", QUILLHOST_EXECUTABLE, "render", bundlePath, input.getFullPathName(), scratch.file ("out.wav").getFullPathName() }, Stream::standardError);

        expectOneLineError (result, "cannot read " + input.getFullPathName() + " as a WAV or AIFF file");
        EXPECT_EQ (namesIn (scratch.folder), "in.wav");
    }

    // The framework's folder test holds for a socket too.
    TEST (CommandLineInput, ASocketIsNamedAsOne)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("in.wav");
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        ASSERT_LT (static_cast<size_t> (input.getFullPathName().getNumBytesAsUTF8()), sizeof (address.sun_path));
        std::strncpy (address.sun_path, input.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);

        const auto socket = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (socket, 0);
        ASSERT_EQ (::bind (socket, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), scratch.file ("out.wav").getFullPathName() }, Stream::standardError);
        ::close (socket);

        expectOneLineError (result, input.getFullPathName() + " is a socket, not an audio file");
        EXPECT_EQ (namesIn (scratch.folder), "in.wav");
    }

    //==============================================================================
    /** The commands that write a file, given the fixture's input and the target's path. */
    struct WritingCommand
    {
        const char* label;
        /** Of the file it writes. */
        const char* extension;
        std::function<juce::StringArray (const juce::File& input, const juce::String& target)> arguments;
    };

    /** Where the write goes and what stops it. */
    struct WriteTarget
    {
        const char* label;
        /** The target's name in the scratch folder. */
        const char* name;
        /** A device that the name links to, or nothing for a file of that name. */
        const char* device;
        /** Whether a file of that name exists before the command. */
        bool existsBefore;
        /** Under a limit of 1024 bytes for any file the command writes (RLIMIT_FSIZE), as a disk with
            that much room would be. */
        bool sizeLimited;
        const char* reason;
    };

    void PrintTo (const WritingCommand& command, std::ostream* stream)
    {
        *stream << command.label;
    }

    void PrintTo (const WriteTarget& target, std::ostream* stream)
    {
        *stream << target.label;
    }

    const WritingCommand writingCommands[] {
        { "Render", ".wav", [] (const juce::File& input, const juce::String& target)
          { return juce::StringArray { "render", bundlePath, input.getFullPathName(), target }; } },
        { "Tone", ".wav", [] (const juce::File&, const juce::String& target)
          { return juce::StringArray { "tone", target, "--seconds", "0.1" }; } },
        { "StateSave", ".vstpreset", [] (const juce::File&, const juce::String& target)
          { return juce::StringArray { "state", "save", bundlePath, target, "--set", "Band 2 Width=40 %" }; } },
    };

    // Devices are reached through links in the scratch folder: a host that replaced its target
    // instead of writing to the device would replace the link, never the machine's device.
    const WriteTarget writeTargets[] {
        { "FullDevice", "full-device", "/dev/full", false, false, "No space left on device" },
        { "NewFileOnAFullDisk", "out", nullptr, false, true, "File too large" },
        { "ExistingFileOnAFullDisk", "out", nullptr, true, true, "File too large" },
    };

    bool isCharacterDevice (const juce::File& file)
    {
        struct stat info
        {
        };

        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISCHR (info.st_mode);
    }

    struct FailedWrite : public ::testing::TestWithParam<std::tuple<WritingCommand, WriteTarget>>
    {
        void SetUp() override
        {
            juce::String error;
            ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.1), 48000.0, error)) << error;
        }

        ScratchFolder scratch;
        const juce::File input = scratch.file ("in.wav");
    };

    TEST_P (FailedWrite, EndsWithOneLineAndLeavesNoPartialFile)
    {
        const auto& [command, target] = GetParam();
        const auto file = target.device != nullptr ? scratch.file (target.name) : scratch.file (juce::String (target.name) + command.extension);
        const juce::String previousContent ("what was there before");

        if (target.device != nullptr)
        {
            ASSERT_TRUE (juce::File (target.device).createSymbolicLink (file, false));
        }

        if (target.existsBefore)
        {
            ASSERT_TRUE (file.replaceWithText (previousContent));
        }

        const auto filesBefore = namesIn (scratch.folder);

        // A process that exceeds its file size limit gets SIGXFSZ, which would end it: the shell
        // ignores the signal, so the write fails with EFBIG as a full disk's does with ENOSPC.
        juce::StringArray commandLine;

        if (target.sizeLimited)
            commandLine.addArray ({ "bash", "-c", "trap '' XFSZ; ulimit -f 1; exec \"$@\"", "bash" });

        commandLine.add (QUILLHOST_EXECUTABLE);
        commandLine.addArray (command.arguments (input, file.getFullPathName()));

        const auto result = runProcess (commandLine, Stream::standardError);
        expectOneLineError (result, "cannot write " + file.getFullPathName() + ": " + target.reason);

        if (target.device != nullptr)
        {
            EXPECT_TRUE (isCharacterDevice (file)) << "the link to " << target.device << " was replaced";
        }
        else if (target.existsBefore)
        {
            EXPECT_EQ (file.loadFileAsString(), previousContent);
        }
        else
        {
            EXPECT_FALSE (file.exists());
        }

        // No temporary file is left beside it.
        EXPECT_EQ (namesIn (scratch.folder), filesBefore);
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, FailedWrite, ::testing::Combine (::testing::ValuesIn (writingCommands), ::testing::ValuesIn (writeTargets)), [] (const auto& caseInfo)
                              { return std::string (std::get<0> (caseInfo.param).label) + "_" + std::get<1> (caseInfo.param).label; });

    TEST (CommandLineOutput, ADeviceIsWrittenInPlaceAndStaysADevice)
    {
        ScratchFolder scratch;
        const auto input = scratch.file ("in.wav");
        const auto nullDevice = scratch.file ("null-device");
        juce::String error;
        ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.1), 48000.0, error)) << error;
        ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (nullDevice, false));

        for (const auto& command : writingCommands)
        {
            const auto result = runQuillhost (command.arguments (input, nullDevice.getFullPathName()), Stream::standardError);
            EXPECT_EQ (result.exitCode, 0) << command.label << ": " << result.text;
            EXPECT_TRUE (isCharacterDevice (nullDevice)) << command.label << " replaced the link to /dev/null";
        }
    }

    TEST (CommandLineOutput, AFileReachedThroughALinkIsReplacedWhereItLies)
    {
        ScratchFolder scratch;
        const auto folder = scratch.file ("takes");
        const auto target = folder.getChildFile ("tone.wav");
        const auto link = scratch.file ("latest.wav");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (target.replaceWithText ("an older file"));
        ASSERT_TRUE (target.createSymbolicLink (link, false));

        const auto result = runQuillhost ({ "tone", link.getFullPathName(), "--seconds", "0.1" }, Stream::standardError);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        EXPECT_TRUE (link.isSymbolicLink());
        juce::String error;
        EXPECT_TRUE (readAudioFile (target, error).has_value()) << error;
        EXPECT_EQ (namesIn (folder), "tone.wav");
    }

    TEST (CommandLineOutput, AFileThatWasWrittenWholeReplacesTheOldOne)
    {
        ScratchFolder scratch;
        const auto output = scratch.file ("tone.wav");
        ASSERT_TRUE (output.replaceWithText ("an older file"));

        const auto result = runQuillhost ({ "tone", output.getFullPathName(), "--seconds", "0.1" }, Stream::standardError);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        juce::String error;
        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->samples.getNumSamples(), 4800);
        EXPECT_EQ (namesIn (scratch.folder), "tone.wav");
    }
} // namespace
} // namespace qm::host::test
