// X errors as a DAW takes them. Xlib has one error handler per process, and a DAW's ends the process
// on any error outside its own traps, so a plug-in must keep the errors of its own X connection to
// itself. quillhost's editor command takes errors as a DAW does (its own connection's are ignored,
// any other's end the run), and it tells the view that it lost the keyboard focus as the window
// closes, as a DAW's XEmbed socket does. Here the plug-in's framework hears, to "which window has
// the focus?", an answer that makes its next request fail: a window that the window manager has
// just destroyed, as when a DAW hides the plug-in's window (the preloaded FocusAnswerShim gives that
// answer).
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    struct FocusCase
    {
        const char* name;
        /** What the shim does when the plug-in asks for the focus (see FocusAnswerShim.cpp). */
        const char* focusAnswer;
        int exitCode;
        const char* text;
    };

    void PrintTo (const FocusCase& focusCase, std::ostream* os) { *os << focusCase.name; }

    class HostedEditorXErrorsOnDisplay : public ::testing::TestWithParam<FocusCase>
    {
    };

    TEST_P (HostedEditorXErrorsOnDisplay, TheHostSeesOnlyErrorsThatAreNotThePlugInsOwn)
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display";

        const auto& focusCase = GetParam();
        const ScratchFolder scratch;
        const auto png = scratch.file ("editor.png");
        const auto answers = scratch.file ("answers");
        const auto result = runProcess ({ "env",
                                          "LD_PRELOAD=" QUILLMONT_FOCUS_SHIM,
                                          juce::String ("QUILLMONT_TEST_FOCUS=") + focusCase.focusAnswer,
                                          "QUILLMONT_TEST_FOCUS_MODULE=" + juce::File (bundlePath).getFileNameWithoutExtension() + ".so",
                                          "QUILLMONT_TEST_FOCUS_LOG=" + answers.getFullPathName(),
                                          QUILLHOST_EXECUTABLE,
                                          "editor",
                                          bundlePath,
                                          "--screenshot",
                                          png.getFullPathName() },
                                        focusCase.exitCode == 0 ? Stream::standardOutput : Stream::standardError);

        EXPECT_GT (answers.getSize(), 0) << "the plug-in never asked which window has the focus";
        EXPECT_EQ (result.exitCode, focusCase.exitCode) << result.text;
        EXPECT_TRUE (result.text.contains (focusCase.text)) << result.text;
        EXPECT_EQ (png.existsAsFile(), focusCase.exitCode == 0);

        if (focusCase.exitCode != 0)
            expectOneLineError (result, focusCase.text);
    }

    INSTANTIATE_TEST_SUITE_P (
        FocusAnswers,
        HostedEditorXErrorsOnDisplay,
        ::testing::Values (
            // The plug-in's own connection: the plug-in keeps the error, and the editor shows.
            FocusCase { "AWindowGoneBeforeThePlugInsNextRequest", "gone", 0, "Saved:" },
            // A connection that is neither quillhost's nor the plug-in framework's: the host sees it.
            FocusCase { "AnErrorOnAnotherConnection", "foreign", 1, "an X error on a connection that is not quillhost's reached the host: BadWindow" }),
        [] (const auto& caseInfo)
        { return std::string (caseInfo.param.name); });
} // namespace
} // namespace qm::host::test
