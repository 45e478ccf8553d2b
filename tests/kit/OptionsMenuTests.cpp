/*
 * Tests the editor's options menu in two halves: building it (entry order, ids, ticks, enabled
 * states) and handling a chosen id (window width, level range, tooltip preference, about panel and
 * product hook). Helpers walk a juce::PopupMenu with MenuItemIterator to find an item by id
 * through submenus, to flatten one level into strings, and to find a submenu by name. The fixture
 * guards the processor's level-view preferences and forces tooltips on before the editor is built.
 * The lifetime tests keep a menu callback past its editor, checking that a late result changes
 * nothing.
 */
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using kittest::TestEditor;
using mw::ui::ProductEditor;

namespace
{
// Flags default to false; findItem fills them in from the menu item it finds.
struct Item
{
    juce::String text;
    bool enabled = false;
    bool ticked = false;
};

/** The item under an id, in the menu or its submenus. */
std::optional<Item> findItem (const juce::PopupMenu& menu, int id)
{
    // true makes the iterator descend into submenus; submenu parents and headers are skipped, so
    // only a selectable item can match, and nullopt is returned when none has the id.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (item.itemID == id && item.subMenu == nullptr && ! item.isSectionHeader)
            return Item { item.text, item.isEnabled, item.isTicked };
    }

    return std::nullopt;
}

/** One level of a menu: "-" for a separator, "#" before a header, ">" before a submenu. */
juce::StringArray entries (const juce::PopupMenu& menu)
{
    juce::StringArray result;

    // Without the recursive flag, only this level is listed; a plain item becomes "id text", e.g.
    // "5300 Product item".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            result.add ("-");
        else if (item.isSectionHeader)
            result.add ("#" + item.text);
        else if (item.subMenu != nullptr)
            result.add (">" + item.text);
        else
            result.add (juce::String (item.itemID) + " " + item.text);
    }

    return result;
}

const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& name)
{
    // Returns the first submenu with that exact text, or nullptr when none has it.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr && it.getItem().text == name)
            return it.getItem().subMenu.get();

    return nullptr;
}

class OptionsMenu : public kittest::ProcessorFixture
{
protected:
    LevelViewPreferences& preferences() { return *processor.getLevelViewPreferences(); }

    // Members initialise in declaration order: guard, then the tooltip flag, then the editor.
    kittest::PreferencesGuard guard { *processor.getLevelViewPreferences() };
    // Tooltips on, whatever the scratch preferences file says, before the editor reads them.
    bool tooltipsOn = (preferences().showTooltips = true);
    TestEditor editor { processor };
};
} // namespace

TEST_F (OptionsMenu, HasEveryEntryInOrder)
{
    const auto menu = editor.buildOptionsMenu();

    EXPECT_EQ (entries (menu),
               juce::StringArray ({ "#Quillmont 1.0.1", ">Band level range", "-", "5300 Product item", ">Window size", "5800 Show tooltips", "-", "5002 About Quillmont" }));

    const auto* levels = subMenu (menu, "Band level range");
    ASSERT_NE (levels, nullptr);
    EXPECT_EQ (entries (*levels), juce::StringArray ({ "5103 Up to +3 dB", "5106 Up to +6 dB", "5112 Up to +12 dB", "5124 Up to +24 dB", "-", "5200 Use for all instances" }));

    const auto* sizes = subMenu (menu, "Window size");
    ASSERT_NE (sizes, nullptr);
    EXPECT_EQ (entries (*sizes), juce::StringArray ({ "5600 75 %", "5601 100 %", "5602 125 %", "5603 150 %", "-", "5699 Fit to screen" }));
}

TEST_F (OptionsMenu, TicksTheLevelRangeAndEnablesUseForAllOnlyWhenItDiffers)
{
    // Processor and stored preference both at 12, so the current choice matches what "Use for all
    // instances" would store.
    processor.setLevelViewDb (12);
    preferences().setLevelViewDb (12);

    auto menu = editor.buildOptionsMenu();
    EXPECT_TRUE (findItem (menu, 5112)->ticked);
    EXPECT_FALSE (findItem (menu, 5124)->ticked);
    EXPECT_FALSE (findItem (menu, 5200)->enabled);

    // Choosing 24 changes only the processor; the preference stays 12, so the two differ and 5200
    // becomes enabled.
    editor.handleOptionsMenuResult (5124);
    EXPECT_EQ (processor.getLevelViewDb(), 24);

    menu = editor.buildOptionsMenu();
    EXPECT_TRUE (findItem (menu, 5124)->ticked);
    EXPECT_FALSE (findItem (menu, 5112)->ticked);
    EXPECT_TRUE (findItem (menu, 5200)->enabled);
    EXPECT_FALSE (findItem (menu, 5200)->ticked);

    // 5200 copies the current 24 into the preferences, and with the two equal again it is
    // disabled.
    editor.handleOptionsMenuResult (5200);
    EXPECT_EQ (preferences().levelViewDb, 24);
    EXPECT_FALSE (findItem (editor.buildOptionsMenu(), 5200)->enabled);
}

TEST_F (OptionsMenu, TicksTheWindowSizeWithinThreePixels)
{
    // A 2 px difference still ticks and 3 px does not: 1038 and 1042 tick 100 %, while 1037 and
    // 1043 tick nothing (id 0).
    const std::pair<int, int> table[] { { 1040, 5601 }, { 1041, 5601 }, { 1042, 5601 }, { 1043, 0 }, { 1038, 5601 }, { 1037, 0 }, { 780, 5600 }, { 1300, 5602 } };

    for (const auto& [width, tickedId] : table)
    {
        // heightForWidth keeps the editor's proportions, so only the width decides the tick.
        editor.setSize (width, editor.heightForWidth (width));
        const auto menu = editor.buildOptionsMenu();

        for (int id = 5600; id <= 5603; ++id)
            EXPECT_EQ (findItem (menu, id)->ticked, id == tickedId) << width << " " << id;

        // Fit to screen is never ticked, even at a listed size.
        EXPECT_FALSE (findItem (menu, 5699)->ticked);
    }
}

TEST_F (OptionsMenu, SizesBeyondTheDisplayAreDisabled)
{
    const auto menu = editor.buildOptionsMenu();
    const auto maximum = editor.getMaximumWidth();
    // 780, 1040, 1300 and 1560 are 75 %, 100 %, 125 % and 150 % of 1040; each is enabled exactly
    // when it is at most the editor's maximum width.
    const std::pair<int, int> targets[] { { 5600, 780 }, { 5601, 1040 }, { 5602, 1300 }, { 5603, 1560 } };

    for (const auto& [id, target] : targets)
        EXPECT_EQ (findItem (menu, id)->enabled, target <= maximum) << id;

    EXPECT_TRUE (findItem (menu, 5699)->enabled);
}

TEST_F (OptionsMenu, UnderAHostScaleTheWindowSizesFitTheDisplay)
{
    // A host that scales the editor's view (the VST3 content scale of a HiDPI display) shows each of
    // the editor's pixels as that many of the display's. The sizes the menu offers, the largest the
    // editor takes and "Fit to screen" are then those whose window fits across the display's user
    // area less the host window's frame (16 pixels).
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        GTEST_SKIP() << "no display";

    const auto area = display->userArea;

    for (const auto scale : { 1.0f, 1.25f, 1.5f, 2.0f })
    {
        editor.setScaleFactor (scale);
        const auto fitsAcross = [&] (int width)
        { return std::ceil (static_cast<double> (width) * scale) <= area.getWidth() - 16; };

        const auto menu = editor.buildOptionsMenu();
        const std::pair<int, int> targets[] { { 5600, 780 }, { 5601, 1040 }, { 5602, 1300 }, { 5603, 1560 } };

        for (const auto& [id, target] : targets)
            EXPECT_EQ (findItem (menu, id)->enabled, fitsAcross (target)) << scale << " " << id;

        editor.handleOptionsMenuResult (ProductEditor::fitToScreenId);
        const auto width = editor.getWidth();
        // Fit to screen also sets the constrainer's maximum to the width it chose.
        EXPECT_EQ (editor.getConstrainer()->getMaximumWidth(), width) << scale;
        // The largest width of 75 % to 150 % that fits, or 75 % on a display too small for it.
        EXPECT_TRUE (fitsAcross (width) || width == 780) << scale << ": " << width;
        // Unless already at 150 %, one more pixel would no longer fit, so the chosen width is the
        // largest that does.
        EXPECT_TRUE (width == 1560 || ! fitsAcross (width + 1)) << scale << ": " << width;
        EXPECT_LE (std::ceil (editor.getHeight() * static_cast<double> (scale)), area.getHeight()) << scale;
    }
}

TEST_F (OptionsMenu, TicksTooltipsByThePreference)
{
    EXPECT_TRUE (findItem (editor.buildOptionsMenu(), 5800)->ticked);
    preferences().setShowTooltips (false);
    EXPECT_FALSE (findItem (editor.buildOptionsMenu(), 5800)->ticked);
}

//==============================================================================
namespace
{
struct ResultCase
{
    const char* name;
    int id;
    int expectedWidth; // 0: unchanged from 1040; -1: the largest allowed
    int expectedLevelViewDb;
    bool tooltipsAfter;
    bool aboutOpen;
    int productHandled;
};

// Lets GoogleTest print a failing case by name instead of its raw bytes.
std::ostream& operator<< (std::ostream& os, const ResultCase& c)
{
    return os << c.name;
}

class OptionsMenuResult : public OptionsMenu, public ::testing::WithParamInterface<ResultCase>
{
};

// 5110 sits among the level-range ids but names none of the four listed, so the level stays 12;
// 5999 matches nothing at all.
const ResultCase resultCases[] = {
    { "Dismissed", 0, 0, 12, true, false, 0 },
    { "About", 5002, 0, 12, true, true, 0 },
    { "LevelRange3", 5103, 0, 3, true, false, 0 },
    { "LevelRange24", 5124, 0, 24, true, false, 0 },
    { "LevelRangeOutsideTheSetIgnored", 5110, 0, 12, true, false, 0 },
    { "Scale75", 5600, 780, 12, true, false, 0 },
    { "Scale125", 5602, 1300, 12, true, false, 0 },
    { "FitToScreen", 5699, -1, 12, true, false, 0 },
    { "Tooltips", 5800, 0, 12, false, false, 0 },
    { "ProductItem", TestEditor::productItemId, 0, 12, true, false, 1 },
    { "UnknownId", 5999, 0, 12, true, false, 0 },
};
} // namespace

TEST_P (OptionsMenuResult, IsDispatched)
{
    const auto& c = GetParam();
    processor.setLevelViewDb (12);
    // Every case starts at 100 %, which an expectedWidth of 0 stands for.
    ASSERT_EQ (editor.getWidth(), 1040);

    editor.handleOptionsMenuResult (c.id);

    const auto expectedWidth = c.expectedWidth == 0 ? 1040 : (c.expectedWidth < 0 ? editor.getMaximumWidth() : c.expectedWidth);
    EXPECT_EQ (editor.getWidth(), expectedWidth);
    EXPECT_EQ (editor.getHeight(), editor.heightForWidth (expectedWidth));
    EXPECT_EQ (processor.getLevelViewDb(), c.expectedLevelViewDb);
    EXPECT_EQ (preferences().showTooltips, c.tooltipsAfter);
    // A tooltip window exists only while tooltips are switched on.
    EXPECT_EQ (editor.getTooltipWindow() != nullptr, c.tooltipsAfter);
    EXPECT_EQ (editor.getAboutPanel() != nullptr, c.aboutOpen);
    EXPECT_EQ (editor.productItemsHandled, c.productHandled);
    // No menu result adds undo steps.
    EXPECT_EQ (undoSteps(), 0u);
}

INSTANTIATE_TEST_SUITE_P (Table, OptionsMenuResult, ::testing::ValuesIn (resultCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (OptionsMenu, TooltipSwitchIsWrittenToThePreferencesFile)
{
    editor.handleOptionsMenuResult (5800);

    // A fresh object read from the same file shows the switch reached disk, not just the copy in
    // memory.
    LevelViewPreferences reread (preferences().getFile());
    EXPECT_FALSE (reread.showTooltips);
}

TEST (OptionsMenuLifetime, AResultAfterTheEditorIsGoneIsDropped)
{
    QuillmontAudioProcessor processor;
    auto& preferences = *processor.getLevelViewPreferences();
    kittest::PreferencesGuard guard (preferences);
    const auto tooltipsBefore = preferences.showTooltips;
    processor.setLevelViewDb (12);

    auto editor = std::make_unique<TestEditor> (processor);
    // The callback is made while the editor lives and kept after it is destroyed.
    auto callback = editor->makeOptionsMenuCallback();
    editor.reset();

    // Each id here would change state if an editor were alive; with it gone, none does.
    callback (5800);
    callback (5124);
    callback (5002);

    EXPECT_EQ (preferences.showTooltips, tooltipsBefore);
    EXPECT_EQ (processor.getLevelViewDb(), 12);
}

TEST (OptionsMenuLifetime, AResultWhileTheEditorLivesIsHandled)
{
    QuillmontAudioProcessor processor;
    TestEditor editor (processor);
    processor.setLevelViewDb (12);

    // Called at once, while the editor lives: 5106 sets the level range to 6.
    editor.makeOptionsMenuCallback() (5106);
    EXPECT_EQ (processor.getLevelViewDb(), 6);
}
