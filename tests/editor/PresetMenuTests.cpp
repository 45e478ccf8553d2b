/*
 * Tests three preset menu helpers: building the popup menu from the factory and user presets, the
 * result callback that acts on a chosen id, and the argument list used to open the presets folder.
 * buildPresetMenu fills a vector of names in which item id n is entry n - 1. The captured callback
 * later resolves ids against that vector, so changes on disk or in the manager while the menu is
 * open do not shift what an id means. A parameterised suite compares the whole menu, flattened to
 * strings, plus the name button's text and counter against a table. The fixed tests drive the
 * callback directly with ids for load, save, delete and open folder.
 */
#include "PresetMenu.h"
#include "editor/PresetFolderFixture.h"

#include <gtest/gtest.h>

namespace
{
/** One line per item of a menu level: "id text", "---" for a separator, "Name{...}" for a submenu
    with its items inside; "*" marks a tick and " (disabled)" a disabled item. */
std::vector<std::string> describe (const juce::PopupMenu& menu)
{
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        std::string line;

        if (item.isSeparator)
        {
            line = "---";
        }
        else if (item.subMenu != nullptr)
        {
            line = item.text.toStdString() + (item.isTicked ? "*" : "") + "{";
            // Recursion flattens a submenu into one line with its items joined by commas, so a
            // single string compares a whole category.
            const auto inner = describe (*item.subMenu);

            for (size_t i = 0; i < inner.size(); ++i)
                line += (i > 0 ? "," : "") + inner[i];

            line += "}";
        }
        else
        {
            line = std::to_string (item.itemID) + " " + item.text.toStdString() + (item.isTicked ? "*" : "");
        }

        // This is appended after any submenu braces, so a disabled submenu reads "Name{...}
        // (disabled)".
        if (! item.isEnabled)
            line += " (disabled)";

        lines.push_back (line);
    }

    return lines;
}

// One table row: the user preset files to write, the manager's current name, and what the menu,
// button text and counter must show. An empty expectedCounter means the counter shows nothing.
struct MenuCase
{
    const char* name;
    std::vector<const char*> userFiles;
    const char* current;
    std::vector<std::string> expectedMenu;
    const char* expectedButtonText;
    const char* expectedCounter;
};

// Category submenus with their factory item ids. Factory ids run from 1 to 16, with Init 1 and
// Basic 2 first, so user presets start at 17.
const std::string mixBus = "Mix Bus{3 Wide Mix,4 Air Lift,5 Wide Mids,6 Subtle Glue}";
const std::string mastering = "Mastering{7 Mono Bass,8 Tight Low End,9 Master Sheen}";
const std::string instruments = "Instruments{10 Synth Pad,11 Vocal Focus,12 Guitar Double,13 Drum Room}";
const std::string corrective = "Corrective{14 Narrow Highs,15 Centre Focus,16 Mono Check}";

// User names sort by character code: upper-case "B" and "Zed" come before lower-case "a mix" and
// "b", giving ids 17 to 20 and the counter "19 / 20". Factory presets never get an enabled delete.
// A blank current name or one with no file gets no tick, a disabled delete and an empty counter,
// and a blank name shows "Preset" on the button.
const MenuCase menuCases[] = {
    { "FactoryTopLevelPreset",
      {},
      "Basic",
      { "1 Init", "---", "2 Basic*", mixBus, mastering, instruments, corrective, "---", "10001 Save As...", "10002 Delete \"Basic\" (disabled)", "10003 Open presets folder" },
      "Basic",
      "2 / 16" },
    { "FactoryPresetInASubmenu",
      {},
      "Synth Pad",
      { "1 Init", "---", "2 Basic", mixBus, mastering, "Instruments*{10 Synth Pad*,11 Vocal Focus,12 Guitar Double,13 Drum Room}", corrective, "---", "10001 Save As...", "10002 Delete \"Synth Pad\" (disabled)", "10003 Open presets folder" },
      "Synth Pad",
      "10 / 16" },
    { "NoPresetAfterARestore",
      {},
      "",
      { "1 Init", "---", "2 Basic", mixBus, mastering, instruments, corrective, "---", "10001 Save As...", "10002 Delete \"\" (disabled)", "10003 Open presets folder" },
      "Preset",
      "" },
    { "UserPresetsSortedByCharacterCode",
      { "b", "Zed", "a mix", "B" },
      "a mix",
      { "1 Init", "---", "2 Basic", mixBus, mastering, instruments, corrective, "---", "User*{17 B,18 Zed,19 a mix*,20 b}", "---", "10001 Save As...", "10002 Delete \"a mix\"", "10003 Open presets folder" },
      "a mix",
      "19 / 20" },
    { "CurrentUserPresetDeletedMeanwhile",
      { "Other" },
      "Gone",
      { "1 Init", "---", "2 Basic", mixBus, mastering, instruments, corrective, "---", "User{17 Other}", "---", "10001 Save As...", "10002 Delete \"Gone\" (disabled)", "10003 Open presets folder" },
      "Gone",
      "" },
};

class PresetMenuStructure : public editortest::PresetFolderFixture, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P (PresetMenuStructure, ListsPresetsByCategoryWithTicksAndActions)
{
    writeUserPresets ([&]
                      {
                          juce::StringArray names;
                          for (auto* file : GetParam().userFiles)
                              names.add (file);
                          return names; }());
    // Files of another kind and subfolders are not presets.
    presetsFolder.getChildFile ("notes.txt").replaceWithText ("x");
    presetsFolder.getChildFile ("Folder.quillpreset").createDirectory();

    presets.currentName = GetParam().current;

    // The list starts non-empty so the size check below shows that buildPresetMenu replaces it
    // rather than appending.
    std::vector<juce::String> itemNames { "left over from before" };
    const auto menu = qm::ui::buildPresetMenu (presets, itemNames);

    EXPECT_EQ (describe (menu), GetParam().expectedMenu);

    auto expectedNames = presets.getFactoryPresetNames();
    expectedNames.addArray (presets.getUserPresetNames());
    // Id n maps to itemNames[n - 1]: factory names first, then user names, in the order the
    // manager lists them.
    ASSERT_EQ (itemNames.size(), static_cast<size_t> (expectedNames.size()));

    for (size_t i = 0; i < itemNames.size(); ++i)
        EXPECT_EQ (itemNames[i], expectedNames[static_cast<int> (i)]) << "item id " << i + 1;

    PresetNameButton button;
    button.setSize (300, 30);
    // The button is sized like a laid-out one before its text and its counterText field are set
    // from the manager.
    qm::ui::updatePresetNameButton (presets, button);
    EXPECT_EQ (button.getButtonText(), GetParam().expectedButtonText);
    EXPECT_EQ (button.counterText, GetParam().expectedCounter);
}

// The fourth argument names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P (Cases,
                          PresetMenuStructure,
                          ::testing::ValuesIn (menuCases),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
/** A menu's result callback as showPresetMenu captures it, with counters on its callbacks and a
    recorder in place of the file browser. */
class PresetMenuResult : public editortest::PresetFolderFixture
{
protected:
    // Fills the callback as the menu would capture it, taking the current name now. onChanged and
    // onSave only count, and openFolder records the folder and reports success. buildPresetMenu
    // then fills the callback's own itemNames, which binds ids to the list as it stands at this
    // moment.
    qm::ui::PresetMenuResultCallback captureMenu()
    {
        qm::ui::PresetMenuResultCallback callback;
        callback.button = &button;
        callback.presetManager = &presets;
        callback.nameWhenOpened = presets.currentName;
        callback.onChanged = [this]
        { ++changes; };
        callback.onSave = [this]
        { ++saves; };
        callback.openFolder = [this] (const juce::File& folder)
        {
            openedFolders.push_back (folder);
            return true;
        };
        qm::ui::buildPresetMenu (presets, callback.itemNames);
        return callback;
    }

    PresetNameButton button;
    int changes = 0, saves = 0;
    std::vector<juce::File> openedFolders;
};

TEST_F (PresetMenuResult, LoadingAPresetIsOneUndoStep)
{
    presets.loadPreset ("Init");
    processor.getEditHistory().clear();
    const auto callback = captureMenu();

    callback (10); // "Synth Pad": several parameters change

    EXPECT_EQ (presets.currentName, "Synth Pad");
    EXPECT_FLOAT_EQ (plain ("Freq 2"), 300.0f);
    // Every parameter the preset sets lands in a single undo step, and undoing it restores the
    // Init value of 200 for Freq 2.
    EXPECT_EQ (processor.getEditHistory().getUndoCount(), 1u);
    EXPECT_EQ (changes, 1);

    ASSERT_TRUE (processor.getEditHistory().undo());
    EXPECT_FLOAT_EQ (plain ("Freq 2"), 200.0f);
}

TEST_F (PresetMenuResult, IdsStayBoundToTheListOfTheOpenedMenu)
{
    setPlain ("Width 1", 0.25f);
    writeUserPresets ({ "b" });
    setPlain ("Width 1", 1.0f);
    const auto callback = captureMenu();

    // A file that sorts before "b" appears while the menu is open; id 17 is still "b".
    setPlain ("Width 1", 0.75f);
    writeUserPresets ({ "a" });
    callback (17);

    // Width 1 was 0.25 when "b" was written, so the value shows that id 17 loaded "b" and not the
    // newly written "a".
    EXPECT_EQ (presets.currentName, "b");
    EXPECT_NEAR (plain ("Width 1"), 0.25f, 1.0e-4f);
}

TEST_F (PresetMenuResult, DeleteRemovesThePresetCurrentWhenTheMenuOpened)
{
    writeUserPresets ({ "Mine", "Other" });
    presets.currentName = "Mine";
    const auto callback = captureMenu();

    presets.currentName = "Other"; // changed while the menu was open, e.g. by the host
    // Delete acts on nameWhenOpened, "Mine", not on the manager's current "Other".
    callback (qm::ui::deletePresetItemId);

    EXPECT_FALSE (presetFile ("Mine").exists());
    EXPECT_TRUE (presetFile ("Other").existsAsFile());
    EXPECT_EQ (changes, 1);
    // The manager keeps the name it had; the next menu offers no delete for a missing file.
    std::vector<juce::String> names;
    presets.currentName = "Mine";
    const auto lines = describe (qm::ui::buildPresetMenu (presets, names));
    ASSERT_GE (lines.size(), 2u);
    // The second-to-last line is the delete item, which sits just before open folder.
    EXPECT_EQ (lines[lines.size() - 2], "10002 Delete \"Mine\" (disabled)");
}

TEST_F (PresetMenuResult, DeleteNeverReachesOutsideThePresetsFolder)
{
    const auto outside = root.getChildFile ("outside.quillpreset");
    ASSERT_TRUE (outside.replaceWithText ("keep me"));
    auto callback = captureMenu();

    // A name with a parent-folder part, a factory name and a blank name are each tried in turn;
    // the file outside the folder survives all three.
    for (const auto* name : { "../outside", "Basic", "" })
    {
        callback.nameWhenOpened = name;
        callback (qm::ui::deletePresetItemId);
    }

    EXPECT_TRUE (outside.existsAsFile());
}

TEST_F (PresetMenuResult, SaveAndOpenFolderCallTheirHooksOnly)
{
    presets.loadPreset ("Basic");
    const auto changeCount = presets.changeCount;
    const auto callback = captureMenu();

    callback (qm::ui::savePresetAsItemId);
    EXPECT_EQ (saves, 1);
    EXPECT_TRUE (openedFolders.empty());

    presetsFolder.deleteRecursively(); // removed by the user since the editor opened
    callback (qm::ui::openPresetsFolderItemId);
    ASSERT_EQ (openedFolders.size(), 1u);
    EXPECT_EQ (openedFolders.front(), presetsFolder);
    // Open folder recreates the missing folder before handing it to openFolder, and it changes no
    // preset state.
    EXPECT_TRUE (presetsFolder.isDirectory());

    EXPECT_EQ (changes, 0);
    EXPECT_EQ (presets.changeCount, changeCount);
}

TEST_F (PresetMenuResult, DismissalAndUnknownIdsDoNothing)
{
    presets.loadPreset ("Basic");
    processor.getEditHistory().clear();
    const auto changeCount = presets.changeCount;
    const auto callback = captureMenu(); // 16 presets, no user presets

    // 0 and -1 lie below the first id, and 17 is one past the last factory preset when there are
    // no user presets. 9999, 10000 and 10004 sit around the action ids 10001 to 10003.
    for (const auto result : { 0, -1, 17, 9999, 10000, 10004 })
        callback (result);

    EXPECT_EQ (changes + saves, 0);
    EXPECT_TRUE (openedFolders.empty());
    EXPECT_EQ (presets.changeCount, changeCount);
    EXPECT_EQ (processor.getEditHistory().getUndoCount(), 0u);
}

TEST_F (PresetMenuResult, AResultAfterTheButtonIsGoneDoesNothing)
{
    writeUserPresets ({ "Mine" });
    presets.currentName = "Mine";
    auto gone = std::make_unique<PresetNameButton>();
    auto callback = captureMenu();
    // The callback is pointed at a button that is then destroyed. Every later result, whether
    // load, save, delete or open folder, must then change nothing.
    callback.button = gone.get();
    gone.reset(); // the editor closed while the menu was open

    for (const int result : { 10, static_cast<int> (qm::ui::savePresetAsItemId), static_cast<int> (qm::ui::deletePresetItemId), static_cast<int> (qm::ui::openPresetsFolderItemId) })
        callback (result);

    EXPECT_EQ (presets.currentName, "Mine");
    EXPECT_TRUE (presetFile ("Mine").existsAsFile());
    EXPECT_EQ (changes + saves, 0);
    EXPECT_TRUE (openedFolders.empty());
}

TEST (PresetsFolderOpener, PassesThePathAsOneArgumentWithoutAShell)
{
    // A home folder whose name a shell would run as a command.
    const juce::File folder ("/home/$(touch pwned) `id`/.config/Kelo Vanta/Quillmont/Presets");
    const auto arguments = qm::ui::makeFolderOpenerArguments (folder);

    // Exactly two arguments: the opener program, then the full path as a single argument, so its
    // spaces and shell syntax reach the program unchanged.
    ASSERT_EQ (arguments.size(), 2);
    EXPECT_EQ (arguments[0], "xdg-open");
    EXPECT_EQ (arguments[1], folder.getFullPathName());
}
} // namespace
