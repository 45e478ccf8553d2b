// Where quillhost puts an output. A folder that is missing or takes no new file is reported before
// anything is loaded or computed; a replaced file keeps its permission bits, without setuid, setgid
// or sticky, and a new one gets the usual ones under the umask; a link that leads to no file yet is
// followed, never replaced; a link that another user planted in a sticky, world-writable folder is
// refused as the kernel's fs.protected_symlinks refuses it; and a finished file is made durable: its
// data synced, then renamed over the target, then the folder synced.
#include "HostTestSupport.h"
#include "host/AudioFileReader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    juce::String octal (int number)
    {
        return juce::String::formatted ("%04o", number);
    }

    /** The permission bits of a file, or -1 when it cannot be read. */
    int permissionsOf (const juce::File& file)
    {
        struct stat info
        {
        };

        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? static_cast<int> (info.st_mode & 07777) : -1;
    }

    //==============================================================================
    /** Every command that writes a file, given a bundle, an input and the target. */
    struct WritingCommand
    {
        const char* label;
        const char* extension;
        std::function<juce::StringArray (const juce::String& bundle, const juce::File& input, const juce::String& target)> arguments;
    };

    void PrintTo (const WritingCommand& command, std::ostream* stream)
    {
        *stream << command.label;
    }

    const WritingCommand writingCommands[] {
        { "Render", ".wav", [] (const juce::String& bundle, const juce::File& input, const juce::String& target)
          { return juce::StringArray { "render", bundle, input.getFullPathName(), target }; } },
        { "Tone", ".wav", [] (const juce::String&, const juce::File&, const juce::String& target)
          { return juce::StringArray { "tone", target }; } },
        { "StateSave", ".vstpreset", [] (const juce::String& bundle, const juce::File&, const juce::String& target)
          { return juce::StringArray { "state", "save", bundle, target }; } },
        { "EditorScreenshot", ".png", [] (const juce::String& bundle, const juce::File&, const juce::String& target)
          { return juce::StringArray { "editor", bundle, "--screenshot", target }; } },
    };

    struct OutputFolder
    {
        const char* label;
        /** The target's folder, given the scratch folder. */
        std::function<juce::File (const juce::File& scratch)> folder;
        const char* reason;
    };

    void PrintTo (const OutputFolder& folder, std::ostream* stream)
    {
        *stream << folder.label;
    }

    const OutputFolder unusableFolders[] {
        { "Missing", [] (const juce::File& scratch)
          { return scratch.getChildFile ("no/such/folder"); },
          "no such folder" },
        // The process file system takes no new file, not even from root, which ignores permissions.
        { "TakingNoNewFile", [] (const juce::File&)
          { return juce::File ("/proc"); },
          "cannot create a file in /proc" },
    };

    struct UnusableOutputFolder : public ::testing::TestWithParam<std::tuple<WritingCommand, OutputFolder>>
    {
        ScratchFolder scratch;
    };

    TEST_P (UnusableOutputFolder, IsReportedBeforeTheBundleOrTheInputIsRead)
    {
        // Neither the bundle nor the input exists: a command that got as far as either would report
        // that instead.
        const auto& [command, place] = GetParam();
        const auto target = place.folder (scratch.folder).getChildFile (juce::String ("quillhost-output") + command.extension);
        const auto arguments = command.arguments (scratch.file ("None.vst3").getFullPathName(), scratch.file ("missing.wav"), target.getFullPathName());

        const auto result = runQuillhost (arguments, Stream::standardError);

        expectOneLineError (result, "cannot write " + target.getFullPathName() + ": " + place.reason);
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (namesIn (scratch.folder), juce::String());
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, UnusableOutputFolder, ::testing::Combine (::testing::ValuesIn (writingCommands), ::testing::ValuesIn (unusableFolders)), [] (const auto& caseInfo)
                              { return std::string (std::get<0> (caseInfo.param).label) + "_" + std::get<1> (caseInfo.param).label; });

    //==============================================================================
    /** A target whose path ends in a slash, or leads through a link whose text does: it names a
        folder, and a file to write is refused there as the kernel refuses it. */
    struct PathNamingAFolder
    {
        const char* label;
        /** Makes what is there before, given the scratch folder and the command's extension; returns
            the target's path. */
        std::function<juce::String (const juce::File& scratch, const juce::String& extension)> make;
        const char* reason;
    };

    void PrintTo (const PathNamingAFolder& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const PathNamingAFolder pathsNamingAFolder[] {
        { "NewName", [] (const juce::File& scratch, const juce::String& extension)
          { return scratch.getFullPathName() + "/out" + extension + "/"; },
          "Is a directory" },
        // The extension check sees no extension in a folder's name.
        { "NewNameWithAnotherFormatsExtension", [] (const juce::File& scratch, const juce::String&)
          { return scratch.getFullPathName() + "/out.flac/"; },
          "Is a directory" },
        { "NewNameWithTwoSlashes", [] (const juce::File& scratch, const juce::String&)
          { return scratch.getFullPathName() + "/newdir//"; },
          "Is a directory" },
        { "ExistingFile", [] (const juce::File& scratch, const juce::String& extension)
          {
              scratch.getChildFile ("out" + extension).replaceWithText ("what was there before");
              return scratch.getFullPathName() + "/out" + extension + "/";
          },
          "Not a directory" },
        { "LinkToAFile", [] (const juce::File& scratch, const juce::String& extension)
          {
              scratch.getChildFile ("out" + extension).replaceWithText ("what was there before");
              ::symlink (("out" + extension).toRawUTF8(), scratch.getChildFile ("latest" + extension).getFullPathName().toRawUTF8());
              return scratch.getFullPathName() + "/latest" + extension + "/";
          },
          "Not a directory" },
        { "LinkWhoseTextEndsInASlash", [] (const juce::File& scratch, const juce::String& extension)
          {
              ::symlink (("out" + extension + "/").toRawUTF8(), scratch.getChildFile ("latest" + extension).getFullPathName().toRawUTF8());
              return scratch.getFullPathName() + "/latest" + extension;
          },
          "Is a directory" },
        { "ExistingFolder", [] (const juce::File& scratch, const juce::String&)
          {
              scratch.getChildFile ("takes").createDirectory();
              return scratch.getFullPathName() + "/takes/";
          },
          "it is a folder" },
    };

    struct OutputPathNamingAFolder : public ::testing::TestWithParam<std::tuple<WritingCommand, PathNamingAFolder>>
    {
        ScratchFolder scratch;
    };

    TEST_P (OutputPathNamingAFolder, IsRefusedBeforeTheBundleOrTheInputIsRead)
    {
        const auto& [command, place] = GetParam();
        const auto target = place.make (scratch.folder, command.extension);
        const auto namesBefore = namesIn (scratch.folder);
        const auto existing = scratch.file (juce::String ("out") + command.extension);
        const auto arguments = command.arguments (scratch.file ("None.vst3").getFullPathName(), scratch.file ("missing.wav"), target);

        const auto result = runQuillhost (arguments, Stream::standardError);

        expectOneLineError (result, "cannot write " + target + ": " + place.reason);
        EXPECT_EQ (namesIn (scratch.folder), namesBefore);
        EXPECT_TRUE (! existing.existsAsFile() || existing.loadFileAsString() == "what was there before");
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, OutputPathNamingAFolder, ::testing::Combine (::testing::ValuesIn (writingCommands), ::testing::ValuesIn (pathsNamingAFolder)), [] (const auto& caseInfo)
                              { return std::string (std::get<0> (caseInfo.param).label) + "_" + std::get<1> (caseInfo.param).label; });

    //==============================================================================
    /** An output's name at the length limits of the file system: 255 bytes on the file systems the
        tests run on. */
    constexpr size_t longestName = 255;

    struct LongName
    {
        const char* label;
        /** The name's length in bytes, its extension included. */
        size_t bytes;
        /** Whether it is written in two-byte characters after one single byte, so that a name cut
            at an even length would cut a character in two; else in one-byte ones. */
        bool twoByteCharacters;
    };

    void PrintTo (const LongName& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const LongName longNames[] {
        // The longest that a temporary name of ".NAME.<16 digits>.part", 23 bytes longer, left room
        // for.
        { "TwentyThreeBytesShortOfTheLimit", longestName - 23, false },
        { "TwentyTwoBytesShortOfTheLimit", longestName - 22, false },
        { "AtTheLimit", longestName, false },
        { "AtTheLimitInTwoByteCharacters", longestName, true },
        // The file system's own refusal.
        { "OneByteBeyondTheLimit", longestName + 1, false },
    };

    /** A name of the case's length with the extension. */
    juce::String longNameWith (const LongName& testCase, const juce::String& extension)
    {
        const auto stemBytes = testCase.bytes - static_cast<size_t> (extension.length());
        std::string stem;

        if (testCase.twoByteCharacters)
        {
            stem.assign (1 + (stemBytes - 1) % 2, 'a');

            while (stem.size() < stemBytes)
                stem += "\xc3\xa9";
        }
        else
        {
            stem.assign (stemBytes, 'a');
        }

        return juce::String::fromUTF8 (stem.c_str()) + extension;
    }

    struct LongOutputName : public ::testing::TestWithParam<LongName>
    {
        ScratchFolder scratch;
    };

    TEST_P (LongOutputName, IsWrittenWhenTheFileSystemTakesIt)
    {
        const auto& testCase = GetParam();
        const auto input = scratch.file ("in.wav");
        ASSERT_EQ (runQuillhost ({ "tone", input.getFullPathName(), "--seconds", "0.1" }, Stream::standardError).exitCode, 0);

        // The editor's screenshot goes through the same writer; it needs a window.
        for (const auto& command : { writingCommands[0], writingCommands[1], writingCommands[2] })
        {
            SCOPED_TRACE (command.label);
            const auto name = longNameWith (testCase, command.extension);
            ASSERT_EQ (static_cast<size_t> (name.getNumBytesAsUTF8()), testCase.bytes);
            const auto target = scratch.file (name);

            const auto result = runQuillhost (command.arguments (bundlePath, input, target.getFullPathName()), Stream::standardError);

            if (testCase.bytes > longestName)
            {
                expectOneLineError (result, "cannot write " + target.getFullPathName() + ": File name too long");
                EXPECT_EQ (namesIn (scratch.folder), "in.wav");
                continue;
            }

            EXPECT_EQ (result.exitCode, 0) << result.text;
            EXPECT_TRUE (target.existsAsFile());
            EXPECT_EQ (namesIn (scratch.folder), name + ", in.wav");
            target.deleteFile();
        }
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, LongOutputName, ::testing::ValuesIn (longNames), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST (CommandLineOutput, AFolderWithoutWritePermissionIsReportedBeforeRendering)
    {
        // Root writes into any folder unless it gives up the capability that lets it.
        juce::StringArray prefix;

        if (::geteuid() == 0)
        {
            prefix = { "setpriv", "--bounding-set=-dac_override,-dac_read_search" };

            if (runProcess ({ "setpriv", "--bounding-set=-dac_override,-dac_read_search", "true" }, Stream::standardError).exitCode != 0)
                GTEST_SKIP() << "running as root, and setpriv cannot drop the right to write into every folder";
        }

        ScratchFolder scratch;
        const auto folder = scratch.file ("read-only");
        const auto target = folder.getChildFile ("out.wav");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

        auto commandLine = prefix;
        commandLine.addArray ({ QUILLHOST_EXECUTABLE, "render", scratch.file ("None.vst3").getFullPathName(), scratch.file ("missing.wav").getFullPathName(), target.getFullPathName() });
        const auto result = runProcess (commandLine, Stream::standardError);

        expectOneLineError (result, "cannot write " + target.getFullPathName() + ": cannot create a file in " + folder.getFullPathName() + ": Permission denied");
        EXPECT_EQ (namesIn (folder), juce::String());
        ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    //==============================================================================
    /** A user ID that the tests give files and links to; no account needs to exist for it. */
    constexpr uid_t otherUser = 12345;

    /** Whether this process may give a file in the folder to another user: root may. */
    bool canGiveFilesAwayIn (const juce::File& folder)
    {
        const auto probe = folder.getChildFile ("ownership-probe");

        if (! probe.replaceWithText ("probe"))
            return false;

        const auto given = ::lchown (probe.getFullPathName().toRawUTF8(), otherUser, otherUser) == 0;
        probe.deleteFile();
        return given;
    }

    /** Gives a file, folder or link (not what it leads to) to another user; false when it cannot. */
    bool giveAway (const juce::File& file)
    {
        return ::lchown (file.getFullPathName().toRawUTF8(), otherUser, otherUser) == 0;
    }

    //==============================================================================
    struct PermissionCase
    {
        const char* label;
        /** The bits of the file there before, or -1 for none. */
        int before;
        int umask;
        int after;
        /** Whether the file there before belongs to another user. */
        bool ofAnotherUser = false;
    };

    void PrintTo (const PermissionCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const PermissionCase permissionCases[] {
        { "PrivateFileStaysPrivate", 0600, 022, 0600 },
        { "GroupReadableFileStaysSo", 0640, 077, 0640 },
        { "ReadOnlyFileStaysReadOnly", 0444, 022, 0444 },
        { "WorldWritableFileStaysSoUnderAnyUmask", 0666, 022, 0666 },
        { "NewFileUnderTheUsualUmask", -1, 022, 0644 },
        { "NewFileUnderAPrivateUmask", -1, 077, 0600 },
        // A program of another user's that runs as that user must not become this user's.
        { "SetUidFileOfAnotherUserLosesTheBit", 04755, 022, 0755, true },
        { "SetGidFileLosesTheBit", 02755, 022, 0755 },
        { "StickyBitIsDropped", 01644, 022, 0644 },
    };

    struct OutputPermissions : public ::testing::TestWithParam<PermissionCase>
    {
        ScratchFolder scratch;
    };

    TEST_P (OutputPermissions, AReplacedFileKeepsItsBitsAndANewOneFollowsTheUmask)
    {
        const auto& testCase = GetParam();
        const auto target = scratch.file ("tone.wav");

        if (testCase.before >= 0)
        {
            ASSERT_TRUE (target.replaceWithText ("an older file"));

            // Given away first: a change of owner clears setuid and setgid.
            if (testCase.ofAnotherUser && ! giveAway (target))
                GTEST_SKIP() << "cannot give a file to another user here (root can)";

            ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), static_cast<mode_t> (testCase.before)), 0);
            ASSERT_EQ (permissionsOf (target), testCase.before);
        }

        const auto result = runProcess ({ "bash", "-c", "umask " + octal (testCase.umask) + "; exec \"$@\"", "bash", QUILLHOST_EXECUTABLE, "tone", target.getFullPathName(), "--seconds", "0.1" },
                                        Stream::standardError);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        EXPECT_EQ (permissionsOf (target), testCase.after) << octal (permissionsOf (target));
        juce::String error;
        EXPECT_TRUE (readAudioFile (target, error).has_value()) << error;
        EXPECT_EQ (namesIn (scratch.folder), "tone.wav");
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, OutputPermissions, ::testing::ValuesIn (permissionCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    struct DanglingLinkCase
    {
        const char* label;
        /** The links from the target's name on, each to the next; the last leads to no file. Paths
            that start with "/" are taken inside the scratch folder. */
        std::vector<const char*> linkTexts;
        /** Where the file lands, in the scratch folder, or nothing when the write is refused. */
        const char* landsAt;
    };

    void PrintTo (const DanglingLinkCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const DanglingLinkCase danglingLinkCases[] {
        { "AbsoluteLink", { "/takes/tone.wav" }, "takes/tone.wav" },
        { "RelativeLink", { "takes/tone.wav" }, "takes/tone.wav" },
        { "RelativeLinkUpAndDown", { "takes/../takes/./tone.wav" }, "takes/tone.wav" },
        { "TwoLinksInARow", { "second-link.wav", "takes/tone.wav" }, "takes/tone.wav" },
        { "LinkIntoAMissingFolder", { "missing/tone.wav" }, nullptr },
    };

    struct DanglingLink : public ::testing::TestWithParam<DanglingLinkCase>
    {
        ScratchFolder scratch;
    };

    TEST_P (DanglingLink, IsFollowedToWhereItLeadsAndStaysALink)
    {
        const auto& testCase = GetParam();
        ASSERT_TRUE (scratch.file ("takes").createDirectory());
        const auto link = scratch.file ("latest.wav");
        auto from = link;

        for (const auto* text : testCase.linkTexts)
        {
            const auto linkText = text[0] == '/' ? scratch.folder.getFullPathName() + text : juce::String (text);
            ASSERT_EQ (::symlink (linkText.toRawUTF8(), from.getFullPathName().toRawUTF8()), 0);
            from = scratch.file (text[0] == '/' ? text + 1 : text);
        }

        const auto linksBefore = namesIn (scratch.folder);
        const auto result = runQuillhost ({ "tone", link.getFullPathName(), "--seconds", "0.1" }, Stream::standardError);

        EXPECT_TRUE (link.isSymbolicLink()) << "the link was replaced";
        EXPECT_EQ (namesIn (scratch.folder), linksBefore);

        if (testCase.landsAt == nullptr)
        {
            expectOneLineError (result, "no such folder");
            EXPECT_EQ (namesIn (scratch.file ("takes")), juce::String());
            return;
        }

        ASSERT_EQ (result.exitCode, 0) << result.text;
        juce::String error;
        EXPECT_TRUE (readAudioFile (scratch.file (testCase.landsAt), error).has_value()) << error;
        EXPECT_EQ (namesIn (scratch.file ("takes")), "tone.wav");
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, DanglingLink, ::testing::ValuesIn (danglingLinkCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    // "home/up/../z.wav" with the link "up" leading to "../b": the kernel takes ".." in the folder
    // that the link leads to, so z.wav belongs beside b, as every other program writes it, not in
    // home, where taking ".." away as text before the links are followed would put it.
    TEST (CommandLineOutput, DotDotAfterALinkLeavesTheFolderTheLinkLeadsTo)
    {
        ScratchFolder scratch;
        ASSERT_TRUE (scratch.file ("home").createDirectory());
        ASSERT_TRUE (scratch.file ("b").createDirectory());
        ASSERT_EQ (::symlink ("../b", scratch.file ("home/up").getFullPathName().toRawUTF8()), 0);
        const auto through = scratch.folder.getFullPathName() + "/home/up/../";

        ASSERT_EQ (runQuillhost ({ "tone", through + "z.wav", "--seconds", "0.1" }, Stream::standardError).exitCode, 0);
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, through + "z.vstpreset" }, Stream::standardError).exitCode, 0);

        EXPECT_EQ (namesIn (scratch.folder), "b, home, z.vstpreset, z.wav");
        EXPECT_EQ (namesIn (scratch.file ("home")), "up");

        // And a file read through the same path is the one written there.
        const auto result = runQuillhost ({ "state", "load", bundlePath, through + "z.vstpreset" }, Stream::standardError);
        EXPECT_EQ (result.exitCode, 0) << result.text;
    }

    //==============================================================================
    /** A link made in the shared folder: its name there, whether another user owns it, and where it
        leads, as a path inside the test's folder. */
    struct PlantedLink
    {
        const char* name;
        bool ofAnotherUser;
        const char* leadsTo;
    };

    struct SharedFolderCase
    {
        const char* label;
        /** The shared folder's permission bits, and whether another user owns it. */
        mode_t mode;
        bool folderOfAnotherUser;
        std::vector<PlantedLink> links;
        /** The target, inside the shared folder. */
        const char* target;
        /** The link that is refused, or nothing when the links are followed to the private file. */
        const char* refusedLink;
    };

    void PrintTo (const SharedFolderCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const SharedFolderCase sharedFolderCases[] {
        // As /tmp is: sticky and world-writable, owned by root.
        { "OtherUsersLinkToAFile", 01777, false, { { "latest.wav", true, "private/victim.wav" } }, "latest.wav", "latest.wav" },
        { "OtherUsersLinkToAFolderOnTheWay", 01777, false, { { "takes", true, "private" } }, "takes/victim.wav", "takes" },
        { "OtherUsersLinkBehindOwnLink", 01777, false, { { "latest.wav", false, "shared/second.wav" }, { "second.wav", true, "private/victim.wav" } }, "latest.wav", "second.wav" },
        { "OwnLink", 01777, false, { { "latest.wav", false, "private/victim.wav" } }, "latest.wav", nullptr },
        { "FolderOwnersLink", 01777, true, { { "latest.wav", true, "private/victim.wav" } }, "latest.wav", nullptr },
        // Only the two bits together make a folder where anyone may plant a link that others meet.
        { "OtherUsersLinkWithoutStickyBit", 0777, false, { { "latest.wav", true, "private/victim.wav" } }, "latest.wav", nullptr },
        { "OtherUsersLinkInAFolderOthersCannotWrite", 01755, false, { { "latest.wav", true, "private/victim.wav" } }, "latest.wav", nullptr },
    };

    /** A test's folder in the build tree (the system's temporary folder is itself a shared one),
        with a folder only this user may enter holding a file of this user's, and a shared folder to
        plant links in. */
    struct SharedFolder
    {
        /** False when this process cannot give links to another user. */
        bool setUp (mode_t mode, bool ofAnotherUser)
        {
            if (! canGiveFilesAwayIn (scratch.folder))
                return false;

            EXPECT_TRUE (privateFolder.createDirectory());
            EXPECT_EQ (::chmod (privateFolder.getFullPathName().toRawUTF8(), 0700), 0);
            EXPECT_TRUE (victim.replaceWithText (victimText));
            EXPECT_EQ (::chmod (victim.getFullPathName().toRawUTF8(), 0600), 0);

            EXPECT_TRUE (shared.createDirectory());
            EXPECT_TRUE (! ofAnotherUser || giveAway (shared));
            EXPECT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), mode), 0);
            return true;
        }

        void plant (const PlantedLink& link)
        {
            const auto file = shared.getChildFile (link.name);
            EXPECT_EQ (::symlink (scratch.file (link.leadsTo).getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
            EXPECT_TRUE (! link.ofAnotherUser || giveAway (file));
        }

        /** The victim is as it was, and neither folder holds anything new. */
        void expectUntouched (const juce::String& sharedNames) const
        {
            EXPECT_EQ (victim.loadFileAsString(), victimText);
            EXPECT_EQ (permissionsOf (victim), 0600);
            EXPECT_EQ (namesIn (privateFolder), victim.getFileName());
            EXPECT_EQ (namesIn (shared), sharedNames);
        }

        static constexpr const char* victimText = "a file that only root may write";
        const ScratchFolder scratch { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory() };
        const juce::File privateFolder = scratch.file ("private");
        const juce::File victim = privateFolder.getChildFile ("victim.wav");
        const juce::File shared = scratch.file ("shared");
    };

    struct LinkInASharedFolder : public ::testing::TestWithParam<SharedFolderCase>
    {
        SharedFolder folders;
    };

    TEST_P (LinkInASharedFolder, IsFollowedOnlyWhenThisUserOrTheFolderOwnerOwnsIt)
    {
        const auto& testCase = GetParam();

        if (! folders.setUp (testCase.mode, testCase.folderOfAnotherUser))
            GTEST_SKIP() << "cannot give a link to another user here (root can)";

        for (const auto& link : testCase.links)
            folders.plant (link);

        const auto linksBefore = namesIn (folders.shared);
        const auto target = folders.shared.getChildFile (testCase.target);
        const auto result = runQuillhost ({ "tone", target.getFullPathName(), "--seconds", "0.1" }, Stream::standardError);

        if (testCase.refusedLink != nullptr)
        {
            expectOneLineError (result, "cannot write " + target.getFullPathName() + ": it leads through the link " + folders.shared.getChildFile (testCase.refusedLink).getFullPathName() + ", which user ID 12345 owns in a sticky, world-writable folder");
            folders.expectUntouched (linksBefore);
            return;
        }

        ASSERT_EQ (result.exitCode, 0) << result.text;
        juce::String error;
        EXPECT_TRUE (readAudioFile (folders.victim, error).has_value()) << error;
        EXPECT_EQ (namesIn (folders.privateFolder), folders.victim.getFileName());
        EXPECT_EQ (namesIn (folders.shared), linksBefore);
        EXPECT_TRUE (folders.shared.getChildFile (testCase.links.front().name).isSymbolicLink());
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, LinkInASharedFolder, ::testing::ValuesIn (sharedFolderCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    struct PlantedLinkForEveryCommand : public ::testing::TestWithParam<WritingCommand>
    {
        SharedFolder folders;
    };

    TEST_P (PlantedLinkForEveryCommand, IsRefusedBeforeTheBundleOrTheInputIsRead)
    {
        // As root writing into /tmp: another user's link there leads to a file only root may write.
        const auto& command = GetParam();

        if (! folders.setUp (01777, false))
            GTEST_SKIP() << "cannot give a link to another user here (root can)";

        const auto name = juce::String ("latest") + command.extension;
        const auto victim = folders.privateFolder.getChildFile (juce::String ("victim") + command.extension);
        ASSERT_TRUE (folders.victim.moveFileTo (victim));
        const auto link = folders.shared.getChildFile (name);
        ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
        ASSERT_TRUE (giveAway (link));

        const auto arguments = command.arguments (folders.scratch.file ("None.vst3").getFullPathName(), folders.scratch.file ("missing.wav"), link.getFullPathName());
        const auto result = runQuillhost (arguments, Stream::standardError);

        expectOneLineError (result, "cannot write " + link.getFullPathName() + ": it leads through the link " + link.getFullPathName() + ", which user ID 12345 owns");
        EXPECT_EQ (victim.loadFileAsString(), SharedFolder::victimText);
        EXPECT_EQ (namesIn (folders.privateFolder), victim.getFileName());
        EXPECT_EQ (namesIn (folders.shared), name);
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, PlantedLinkForEveryCommand, ::testing::ValuesIn (writingCommands), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    TEST (CommandLineOutput, AFinishedFileIsSyncedRenamedAndItsFolderSynced)
    {
        // The system calls, as strace sees them: the temporary file's data reach the disk before the
        // rename makes them the target, and the folder's new entry after it.
        if (runProcess ({ "strace", "-o", "/dev/null", "true" }, Stream::standardError).exitCode != 0)
            GTEST_SKIP() << "strace is missing or cannot trace here";

        ScratchFolder scratch;
        const auto target = scratch.file ("tone.wav");
        const auto log = scratch.file ("calls.log");
        // In a sanitizer build the leak checker, which cannot work under a tracer, would end the
        // traced process; the last detect_leaks wins over the run's own options.
        const auto sanitizerOptions = "ASAN_OPTIONS=" + juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {}) + ":detect_leaks=0";
        const auto result = runProcess ({ "strace", "-f", "-qq", "-E", sanitizerOptions, "-e", "trace=openat,fsync,fdatasync,rename,renameat,renameat2,close", "-o", log.getFullPathName(), QUILLHOST_EXECUTABLE, "tone", target.getFullPathName(), "--seconds", "0.1" },
                                        Stream::standardError);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        // Each line: "PID call(arguments) = result". Descriptors are followed from the open that
        // made them to their close; the process's threads share them.
        std::map<juce::String, juce::String> openFiles;
        juce::StringArray events;

        for (const auto& line : juce::StringArray::fromLines (log.loadFileAsString()))
        {
            const auto call = line.fromFirstOccurrenceOf (" ", false, false).trimStart();
            const auto returned = call.fromLastOccurrenceOf ("= ", false, false).trim().upToFirstOccurrenceOf (" ", false, false);
            const auto firstArgument = call.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (",", false, false).upToFirstOccurrenceOf (")", false, false);
            const auto firstPath = call.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
            const auto lastPath = call.upToLastOccurrenceOf ("\"", false, false).fromLastOccurrenceOf ("\"", false, false);

            if (call.startsWith ("openat(") && returned.isNotEmpty() && returned.containsOnly ("0123456789"))
                openFiles[returned] = firstPath;
            else if (call.startsWith ("close("))
                openFiles.erase (firstArgument);
            else if ((call.startsWith ("fsync(") || call.startsWith ("fdatasync(")) && returned == "0")
                events.add ("sync " + openFiles[firstArgument]);
            else if (call.startsWith ("rename") && returned == "0")
                events.add ("rename " + firstPath + " to " + lastPath);
        }

        const auto temporaryStart = scratch.folder.getFullPathName() + "/.tone.wav.";
        int dataSync = -1, rename = -1, folderSync = -1;

        for (int i = 0; i < events.size(); ++i)
        {
            if (dataSync < 0 && events[i].startsWith ("sync " + temporaryStart) && events[i].endsWith (".part"))
                dataSync = i;
            else if (rename < 0 && events[i].startsWith ("rename " + temporaryStart) && events[i].endsWith (" to " + target.getFullPathName()))
                rename = i;
            else if (events[i] == "sync " + scratch.folder.getFullPathName())
                folderSync = i;
        }

        const auto sequence = events.joinIntoString ("\n");
        EXPECT_GE (dataSync, 0) << "the temporary file was never synced:\n"
                                << sequence;
        EXPECT_GT (rename, dataSync) << "no rename onto the target after the sync:\n"
                                     << sequence;
        EXPECT_GT (folderSync, rename) << "the folder was not synced after the rename:\n"
                                       << sequence;
    }
} // namespace
} // namespace qm::host::test
