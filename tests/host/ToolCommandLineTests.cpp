// The project's other command-line tools under the host's rules: help on standard output with exit
// code 0, a wrong command line as one line and exit code 2, and nothing done before the command
// line has been read.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    struct ToolCase
    {
        const char* label;
        /** 0 with the answer on standard output, 2 with the error on standard error. */
        int exitCode;
        /** The command line, given the scratch folder. */
        std::function<juce::StringArray (const juce::File& scratch)> commandLine;
        const char* expectedStart;
    };

    void PrintTo (const ToolCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    juce::StringArray gallery (const juce::File& scratch, const juce::StringArray& arguments)
    {
        juce::StringArray commandLine { "env", "-C", scratch.getFullPathName(), QUILLGALLERY_EXECUTABLE };
        commandLine.addArray (arguments);
        return commandLine;
    }

    /** The fuzz script with its build folder in the scratch folder, so that a run it should not
        start stays there; bounded, as a run it should not start would build for minutes. */
    juce::StringArray fuzzScript (const juce::File& scratch, const juce::StringArray& arguments)
    {
        juce::StringArray commandLine { "env", "QUILLMONT_FUZZ_BUILD_DIR=" + scratch.getChildFile ("build-fuzz").getFullPathName(), "timeout", "30", "bash", QUILLMONT_SOURCE_DIR "/scripts/run-fuzz.sh" };
        commandLine.addArray (arguments);
        return commandLine;
    }

    const ToolCase toolCases[] {
        { "GalleryHelp", 0, [] (const juce::File& f)
          { return gallery (f, { "--help" }); },
          "usage: quillgallery [output folder]" },
        { "GalleryUnknownOption", 2, [] (const juce::File& f)
          { return gallery (f, { "--all" }); },
          "quillgallery: unknown option --all; usage: quillgallery" },
        { "GalleryTwoFolders", 2, [] (const juce::File& f)
          { return gallery (f, { "one", "two" }); },
          "quillgallery: too many arguments; usage: quillgallery" },
        { "FuzzForZeroSeconds", 2, [] (const juce::File& f)
          { return fuzzScript (f, { "0" }); },
          "run-fuzz: the length is seconds (60) or inputs (10000000runs), at least 1, not '0'" },
        { "FuzzForZeroInputs", 2, [] (const juce::File& f)
          { return fuzzScript (f, { "0runs" }); },
          "run-fuzz: the length is" },
        { "FuzzForAWord", 2, [] (const juce::File& f)
          { return fuzzScript (f, { "long" }); },
          "run-fuzz: the length is" },
        { "FuzzOfAnUnknownTarget", 2, [] (const juce::File& f)
          { return fuzzScript (f, { "60", "everything" }); },
          "run-fuzz: the target is 'state', 'repair' or 'audio'" },
    };

    struct ToolCommandLine : public ::testing::TestWithParam<ToolCase>
    {
        ScratchFolder scratch;
    };

    TEST_P (ToolCommandLine, AnswersAndDoesNothingElse)
    {
        const auto& testCase = GetParam();
        const auto result = runProcess (testCase.commandLine (scratch.folder), testCase.exitCode == 0 ? Stream::standardOutput : Stream::standardError);

        EXPECT_EQ (result.exitCode, testCase.exitCode) << result.text;
        EXPECT_TRUE (result.text.startsWith (testCase.expectedStart)) << result.text;
        EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n"
                                                                 << result.text;
        EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "the tool made files or folders";
    }

    INSTANTIATE_TEST_SUITE_P (Tools, ToolCommandLine, ::testing::ValuesIn (toolCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
