/*
 * These cases drive ParamMenu, the filter text functions and RadioRow against a host fixture's
 * parameters. They count begin and end gestures and undo steps. A menu builds its popup from its
 * item provider on each opening. createMenu numbers the entries from 1 and fills a list, which
 * applyMenuResult later uses to turn a chosen id back into a value. The free filterFamilyNames,
 * filterTypeText and the item functions supply the texts that the panels and menus show. RadioRow
 * lays out one button per value and lights the one whose value matches the parameter. A click on
 * an unlit button is one gesture and one undo step.
 */
#include "SiblingTestSupport.h"
#include "sibling/ParamMenu.h"

#include "Palette.h"

#include <cmath>
#include <limits>

using mw::ui::ParamMenu;
using mw::ui::RadioRow;
using namespace siblingtest;

namespace
{
class ParamMenuTest : public HostFixture
{
protected:
    std::unique_ptr<ParamMenu> makeFamilyMenu()
    {
        // The menu is bound to the filter type parameter, takes the family names as its text
        // function and the family list as its items, and has the title Type.
        auto menu = std::make_unique<ParamMenu> (parameter (ids::filterType), mw::ui::filterFamilyNames, mw::ui::filterFamilyItems, mw::ui::Palette::steelBlue, "Type");
        menu->setSize (110, 22);
        return menu;
    }

    /** The entries of a popup: text, id and tick. */
    struct Entry
    {
        juce::String text;
        int id;
        bool ticked;
        bool header;
    };

    static std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<Entry> entries;

        // Walks the popup's items in order and keeps each item's text, id, tick and section-header
        // flag.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            entries.push_back ({ item.text, item.itemID, item.isTicked, item.isSectionHeader });
        }

        return entries;
    }
};

TEST_F (ParamMenuTest, TicksTheEntriesThatRoundToTheCurrentValueAndNumbersIdsFromOne)
{
    auto menu = makeFamilyMenu();
    menu->itemProvider = []
    { return std::vector<ParamMenu::Item> { { "a", 0.4f }, { "b", 0.6f } }; };
    // Tick is decided by rounding: 0.2 and 0.4 both round to 0, so a is ticked, while 0.6 rounds
    // to 1, so b is not.
    menu->currentValue = 0.2f;

    std::vector<ParamMenu::Item> items;
    // createMenu fills items with the list it used. That is how a result id later maps back to a
    // value.
    const auto entries = entriesOf (menu->createMenu (items));

    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].id, 1);
    EXPECT_TRUE (entries[0].ticked); // 0.4 and 0.2 both round to 0
    EXPECT_EQ (entries[1].id, 2);
    EXPECT_FALSE (entries[1].ticked); // 0.6 rounds to 1
    EXPECT_EQ (items.size(), 2u);
}

TEST_F (ParamMenuTest, ASectionTitleOpensThePopupAndTheListIsAskedForOnEveryOpening)
{
    auto menu = makeFamilyMenu();
    menu->sectionTitle = "FAMILY";
    int asked = 0;
    menu->itemProvider = [&asked]
    {
        ++asked;
        return mw::ui::filterFamilyItems();
    };

    std::vector<ParamMenu::Item> items;
    const auto entries = entriesOf (menu->createMenu (items));
    menu->createMenu (items);

    // Nine entries are the header plus the eight families. The header shifts each family down one,
    // so Linkwitz-Riley is at index 2.
    ASSERT_EQ (entries.size(), 9u);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[0].text, "FAMILY");
    EXPECT_EQ (entries[2].text, "Linkwitz-Riley");
    EXPECT_TRUE (entries[2].ticked); // the host's default family
    // The provider ran once per createMenu, so the list is never cached between openings.
    EXPECT_EQ (asked, 2);
}

TEST_F (ParamMenuTest, APickSetsItsValueAsOneGestureAndOneUndoStep)
{
    auto menu = makeFamilyMenu();
    const std::vector<ParamMenu::Item> items { { "Butterworth", 0.0f }, { "Chebyshev I", 2.0f }, { "Gaussian", 7.0f } };
    GestureCounter gestures (parameter (ids::filterType));

    // Id 3 maps to the third item, Gaussian at 7. The value is set inside one begin and end pair,
    // which leaves one undo step.
    ParamMenu::applyMenuResult (menu.get(), items, 3);

    EXPECT_FLOAT_EQ (plainValue (ids::filterType), 7.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_EQ (menu->getButtonText(), "Gaussian");
}

TEST_F (ParamMenuTest, DismissingOrAnIdOutsideTheListOrADeletedMenuSetsNothing)
{
    auto menu = makeFamilyMenu();
    const std::vector<ParamMenu::Item> items { { "Butterworth", 0.0f }, { "Gaussian", 7.0f } };
    GestureCounter gestures (parameter (ids::filterType));

    // 0 is a dismissed popup, while 3 and -1 lie outside the two-item list, whose ids run 1 to 2.
    ParamMenu::applyMenuResult (menu.get(), items, 0);
    ParamMenu::applyMenuResult (menu.get(), items, 3);
    ParamMenu::applyMenuResult (menu.get(), items, -1);

    juce::Component::SafePointer<ParamMenu> gone (menu.get());
    menu.reset();
    // After reset the safe pointer is null, so even the valid id 1 must be ignored.
    ParamMenu::applyMenuResult (gone, items, 1);

    // The value stays at the host default of 1, and no gesture or change reached the parameter.
    EXPECT_FLOAT_EQ (plainValue (ids::filterType), 1.0f);
    EXPECT_EQ (gestures.begins, 0);
    EXPECT_EQ (gestures.valueChanges, 0);
}

TEST_F (ParamMenuTest, OpeningWithoutAnItemProviderDoesNothing)
{
    auto menu = makeFamilyMenu();
    menu->itemProvider = nullptr;
    // The count of desktop windows stands for whether a popup opened.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    GestureCounter gestures (parameter (ids::filterType));

    menu->showMenu();

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), windowsBefore) << "no popup opened";
    EXPECT_EQ (gestures.begins, 0);
}

TEST_F (ParamMenuTest, TextAndDescriptionFollowTheParameter)
{
    auto menu = makeFamilyMenu();
    EXPECT_EQ (menu->getButtonText(), "Linkwitz-Riley");
    // The description prefixes the menu's title, Type, to the current text.
    EXPECT_EQ (menu->getDescription(), "Type: Linkwitz-Riley");

    setPlainValue (ids::filterType, 0.0f);

    EXPECT_EQ (menu->getButtonText(), "Butterworth");
    EXPECT_EQ (menu->getDescription(), "Type: Butterworth");
}

//==============================================================================
TEST (FilterTexts, FamilyNamesClampTheRoundedIndex)
{
    // Values are rounded and clamped: 1.4 gives index 1, and both 9 and -3 fall back to the ends,
    // 7 and 0.
    const std::pair<float, const char*> cases[] = { { 0.0f, "Butterworth" }, { 1.4f, "Linkwitz-Riley" }, { 4.0f, "Elliptic" }, { 6.0f, "Legendre" }, { 9.0f, "Gaussian" }, { -3.0f, "Butterworth" } };

    for (const auto& [value, expected] : cases)
        EXPECT_EQ (mw::ui::filterFamilyNames (value), expected) << value;

    const auto items = mw::ui::filterFamilyItems();
    ASSERT_EQ (items.size(), 8u);
    EXPECT_EQ (items[4].text, "Elliptic (Cauer)");
    EXPECT_EQ (items[5].text, "Bessel (Thomson)");
    EXPECT_EQ (items[6].text, "Legendre (Optimum-L)");
    EXPECT_FLOAT_EQ (items[7].value, 7.0f);
}

TEST (FilterTexts, SlopeTextsDependOnTheFamily)
{
    struct Case
    {
        float slope, family;
        const char* expected;
    };

    // The family argument is rounded, so 0.6 counts as Linkwitz-Riley. Its texts name the order
    // itself, with orders below 2 raised, so 1 gives LR2. Other families show dB, with order 9
    // held at 48.
    const Case cases[] = { { 5.0f, 1.0f, "LR5" }, { 4.0f, 1.0f, "LR4" }, { 1.0f, 1.0f, "LR2" }, { 9.0f, 0.0f, "48 dB" }, { 4.0f, 2.0f, "24 dB" }, { 2.0f, 0.6f, "LR2" } };

    for (const auto& c : cases)
        EXPECT_EQ (mw::ui::filterTypeText (c.slope, c.family), c.expected) << c.slope << " " << c.family;
}

TEST (FilterTexts, SlopeItemsNameTheLinkwitzRileyOrder)
{
    // Both families offer four slopes. The checked entries show orders 2, 6 and 8, and only the
    // Linkwitz-Riley texts add the order in brackets.
    const auto lr = mw::ui::filterTypeItems (1.0f);
    const auto other = mw::ui::filterTypeItems (3.0f);

    ASSERT_EQ (lr.size(), 4u);
    ASSERT_EQ (other.size(), 4u);
    EXPECT_EQ (lr[0].text, "12 dB/oct  (LR2)");
    EXPECT_EQ (lr[3].text, "48 dB/oct  (LR8)");
    EXPECT_EQ (other[1].text, "24 dB/oct");
    EXPECT_FLOAT_EQ (lr[2].value, 6.0f);
    EXPECT_FLOAT_EQ (other[3].value, 8.0f);
}

//==============================================================================
using RadioRowTest = HostFixture;

TEST (RadioRowMatch, WithinTheSmallestNormalOrOneEpsilonRelative)
{
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float a, b;
        bool match;
    };

    // The absolute floor is the smallest normal float, so 1e-39 matches 0 while 1e-37 does not.
    // Equal infinities match, and NaN never matches anything, not even itself.
    const Case cases[] = {
        { 1.0f, 1.0000001f, true }, // one epsilon above 1
        { 1.0f, 1.01f, false },
        { 1000.0f, std::nextafter (1000.0f, 2000.0f), true }, // relative: the float next to 1000
        { 1000.0f, 1000.001f, false },
        { 0.0f, 1.0e-39f, true }, // a subnormal is within the smallest normal of 0
        { 0.0f, 1.0e-37f, false },
        { inf, inf, true },
        { inf, 1.0e38f, false },
        { nan, nan, false },
        { 2.0f, nan, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RadioRow::valuesMatch (c.a, c.b), c.match) << c.a << " vs " << c.b;
}

TEST_F (RadioRowTest, SegmentsShareTheWidthWithFourPixelGaps)
{
    RadioRow row (parameter (ids::effect), { { "A", 0.0f }, { "B", 1.0f }, { "C", 2.0f } }, mw::ui::Palette::sky);
    row.setSize (100, 20);

    // The 100 px width, minus two 4 px gaps, leaves 92 px split 31, 30, 31. So x runs 0, then 31 +
    // 4 = 35, then 35 + 30 + 4 = 69, ending at 100.
    const int xs[] = { 0, 35, 69 };
    const int widths[] = { 31, 30, 31 };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (row.getButton (i).getX(), xs[i]) << i;
        EXPECT_EQ (row.getButton (i).getWidth(), widths[i]) << i;
        EXPECT_EQ (row.getButton (i).getHeight(), 20);
    }
}

TEST_F (RadioRowTest, TheButtonOfTheValueIsLitAndAClickSetsItsValueAsOneGesture)
{
    RadioRow row (parameter (ids::effect), { { "Crush", 0.0f }, { "Chorus", 1.0f }, { "Reverb", 2.0f } }, mw::ui::Palette::sky);
    row.setSize (180, 20);
    EXPECT_TRUE (row.getButton (0).getToggleState());
    EXPECT_FALSE (row.getButton (1).getToggleState());

    // Counting starts after construction, so only the click's gestures are seen.
    GestureCounter gestures (parameter (ids::effect));
    row.getButton (2).triggerClick();
    testsupport::flushMessageLoop(); // triggerClick posts the click

    EXPECT_FLOAT_EQ (plainValue (ids::effect), 2.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);
    EXPECT_FALSE (row.getButton (0).getToggleState());
    EXPECT_TRUE (row.getButton (2).getToggleState());
}

TEST_F (RadioRowTest, AClickOnTheLitButtonChangesNothing)
{
    RadioRow row (parameter (ids::effect), { { "Crush", 0.0f }, { "Chorus", 1.0f } }, mw::ui::Palette::sky);
    GestureCounter gestures (parameter (ids::effect));

    row.getButton (0).triggerClick();
    testsupport::flushMessageLoop();

    // A click on the lit button leaves no gesture open or made, and no undo step. The button stays
    // lit rather than toggling off.
    EXPECT_EQ (gestures.open(), 0);
    EXPECT_EQ (gestures.valueChanges, 0);
    EXPECT_EQ (undoSteps(), 0u);
    EXPECT_TRUE (row.getButton (0).getToggleState());
}

TEST_F (RadioRowTest, AValueNoButtonHoldsLightsNone)
{
    RadioRow row (parameter (ids::filterSlope), { { "2", 2.0f }, { "4", 4.0f } }, mw::ui::Palette::sky);
    // 6 matches neither 2 nor 4, so no button is lit.
    setPlainValue (ids::filterSlope, 6.0f);

    EXPECT_FALSE (row.getButton (0).getToggleState());
    EXPECT_FALSE (row.getButton (1).getToggleState());
}
} // namespace
