/*
 * Tests saving a preset under a typed name, first through savePresetNamed and then through the
 * modal dialog that wraps it. savePresetNamed returns an empty string on success or on a silent
 * refusal, and otherwise a message to show. The table cases check that message along with the file
 * and the current name left behind. The display tests open the dialog over an owner component on
 * the desktop, send keys through its peer and run the message loop until it closes. They count
 * completions and any "Preset not saved" windows.
 */
#include "PresetSaveDialog.h"
#include "editor/PresetFolderFixture.h"

#include <gtest/gtest.h>

namespace
{
struct SaveCase
{
    const char* name;
    const char* typed;
    const char* expectedFile; // saved under this name, or nullptr when nothing may be written
    const char* messageExcerpt; // part of the reason shown, or "" for a silent outcome
};

// Input that is blank after trimming saves nothing and says nothing. A factory name is refused
// only when typed in its exact case. Characters a file name cannot hold are dropped, so "Mix/Bus:
// B" becomes "MixBus B", and a name left with nothing is refused.
const SaveCase saveCases[] = {
    { "BlankSavesNothingSilently", "   \t ", nullptr, "" },
    { "NewNameIsTrimmed", "  My Mix  ", "My Mix", "" },
    { "FactoryNameIsRefused", "Basic", nullptr, "\"Basic\" is a factory preset" },
    { "FactoryNameInLowerCaseIsAllowed", "basic", "basic", "" },
    { "NothingLegalLeft", " /:?* ", nullptr, "has no characters that a file name can hold" },
    { "IllegalCharactersDropped", "Mix/Bus: B", "MixBus B", "" },
};

class SavePresetNamed : public editortest::PresetFolderFixture, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P (SavePresetNamed, SavesOrSaysWhyNot)
{
    // A factory preset is loaded first so that a refused save can be seen to leave the current
    // name at "Synth Pad".
    presets.loadPreset ("Synth Pad");
    const auto& param = GetParam();

    const auto message = qm::ui::savePresetNamed (presets, param.typed);

    // An empty excerpt demands an empty message.
    if (*param.messageExcerpt == 0)
        EXPECT_TRUE (message.isEmpty()) << message;
    else
        EXPECT_TRUE (message.contains (param.messageExcerpt)) << message;

    if (param.expectedFile != nullptr)
    {
        EXPECT_TRUE (presetFile (param.expectedFile).existsAsFile());
        EXPECT_EQ (presets.currentName, param.expectedFile);
    }
    else
    {
        EXPECT_EQ (presets.currentName, "Synth Pad");
        EXPECT_TRUE (presets.getUserPresetNames().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P (Names,
                          SavePresetNamed,
                          ::testing::ValuesIn (saveCases),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (SavePresetNamed, AnExistingUserPresetIsReplacedWithoutAsking)
{
    setPlain ("Width 2", 0.2f);
    writeUserPresets ({ "Keep" });
    setPlain ("Width 2", 0.9f);

    // "Keep" was written with Width 2 at 0.2 and is overwritten with the current 0.9 without
    // confirmation; reloading after moving to 0.5 brings back 0.9.
    EXPECT_TRUE (qm::ui::savePresetNamed (presets, "Keep").isEmpty());

    setPlain ("Width 2", 0.5f);
    ASSERT_TRUE (presets.loadPreset ("Keep"));
    EXPECT_NEAR (plain ("Width 2"), 0.9f, 1.0e-4f);
}

TEST (SavePresetNamedUnwritable, AFolderThatCannotBeWrittenIsReported)
{
    // The presets folder would have to live inside a plain file: nothing can be written there.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("QuillmontEditorUnwritable-" + juce::Uuid().toString());
    ASSERT_TRUE (root.createDirectory());
    const auto blocker = root.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    {
        // Scoped so the manager and processor are destroyed before the temporary root is removed.
        QuillmontAudioProcessor processor;
        auto config = qm::PresetManager::makeConfig();
        config.presetsFolder = blocker.getChildFile ("Presets");
        qm::PresetManager presets (processor, config);

        const auto message = qm::ui::savePresetNamed (presets, "Anything");
        EXPECT_TRUE (message.contains ("could not be written")) << message;
        // The message names the full path of the folder it tried.
        EXPECT_TRUE (message.contains (config.presetsFolder.getFullPathName())) << message;
        EXPECT_TRUE (presets.currentName.isEmpty());
    }

    root.deleteRecursively();
}

//==============================================================================
/** The dialog as the content opens it, over an owner that stands for the content. These tests open
    desktop windows and need a display. */
class SavePresetDialogOnDisplay : public editortest::PresetFolderFixture
{
protected:
    void SetUp() override
    {
        // Tests are skipped without a display; otherwise a visible owner is put on the desktop for
        // the dialog to sit over.
        if (! editortest::haveDisplay())
            GTEST_SKIP() << "no display";

        owner = std::make_unique<juce::Component>();
        owner->setBounds (100, 100, 400, 200);
        owner->addToDesktop (0);
        owner->setVisible (true);
    }

    void TearDown() override
    {
        owner.reset();
        // Lets the messages posted as windows close run before the next test starts.
        testsupport::flushMessageLoop();
    }

    /** The open alert windows with a title. */
    static int countWindows (const juce::String& title)
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();

        // Counts by window name among top-level desktop components, so only alert windows placed
        // on the desktop are seen.
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                count += window->getName() == title ? 1 : 0;

        return count;
    }

    juce::AlertWindow* open()
    {
        // The completion callback only counts, so a test can tell whether the dialog reported a
        // finished save attempt.
        return qm::ui::showSavePresetDialog (*owner, presets, [this]
                                             { ++completions; });
    }

    std::unique_ptr<juce::Component> owner;
    int completions = 0;
};

TEST_F (SavePresetDialogOnDisplay, OffersTheCurrentNameAndReturnSavesWhatIsTyped)
{
    presets.loadPreset ("Wide Mix");
    juce::Component::SafePointer<juce::AlertWindow> window (open());
    ASSERT_NE (window, nullptr);

    EXPECT_EQ (window->getName(), "Save preset");
    EXPECT_TRUE (window->isCurrentlyModal());
    ASSERT_NE (window->getTextEditor ("name"), nullptr);
    EXPECT_EQ (window->getTextEditorContents ("name"), "Wide Mix");
    // The field shows plain text, not a masked password.
    EXPECT_FALSE (window->getTextEditor ("name")->getPasswordCharacter() != 0);

    window->getTextEditor ("name")->setText (" Fresh ");
    ASSERT_NE (window->getPeer(), nullptr);
    // Return goes through the window's peer as a real key press would. The dialog trims " Fresh ",
    // saves it, completes once and closes asynchronously, so the loop runs until both have
    // happened.
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this, &window]
                                                   { return completions > 0 && window == nullptr; }));
    testsupport::flushMessageLoop();

    EXPECT_TRUE (presetFile ("Fresh").existsAsFile());
    EXPECT_EQ (presets.currentName, "Fresh");
    EXPECT_EQ (completions, 1);
    EXPECT_EQ (countWindows ("Preset not saved"), 0);
}

TEST_F (SavePresetDialogOnDisplay, EscapeCancelsAndSavesNothing)
{
    juce::Component::SafePointer<juce::AlertWindow> window (open());
    window->getTextEditor ("name")->setText ("Fresh");
    ASSERT_NE (window->getPeer(), nullptr);
    window->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&window]
                                                   { return window == nullptr; }));
    // Whatever the dialog posted as it closed has run.
    testsupport::flushMessageLoop();

    EXPECT_TRUE (presets.getUserPresetNames().isEmpty());
    // Escape closes the dialog without saving and without calling the completion.
    EXPECT_EQ (completions, 0);
}

TEST_F (SavePresetDialogOnDisplay, ARefusedSaveSaysSoOnceAndStillCompletes)
{
    juce::Component::SafePointer<juce::AlertWindow> window (open());
    window->getTextEditor ("name")->setText ("Init");
    // Exit code 1 confirms as Return would. "Init" is a factory name, so the save is refused, one
    // "Preset not saved" window appears and the completion still runs.
    window->exitModalState (1);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return completions > 0 && countWindows ("Preset not saved") > 0; }));
    testsupport::flushMessageLoop();

    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (completions, 1);
    ASSERT_EQ (countWindows ("Preset not saved"), 1);
    EXPECT_TRUE (presets.getUserPresetNames().isEmpty());

    // The message goes with the editor.
    owner.reset();
    EXPECT_EQ (countWindows ("Preset not saved"), 0);
}

TEST_F (SavePresetDialogOnDisplay, ClosesWithItsOwnerAndCallsNothingAfterwards)
{
    juce::Component::SafePointer<juce::AlertWindow> window (open());
    window->getTextEditor ("name")->setText ("Late");

    owner.reset(); // the editor closes while the dialog is open
    // Destroying the owner closes the dialog at once, before any message loop runs.
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (countWindows ("Save preset"), 0);

    // Everything the closed dialog had posted has run: nothing of it was a completion.
    testsupport::flushMessageLoop();
    EXPECT_EQ (completions, 0);
    EXPECT_FALSE (presetFile ("Late").exists());
}
} // namespace
