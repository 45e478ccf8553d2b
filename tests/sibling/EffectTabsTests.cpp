// The effect tab bar: clicks, hover, keys, wrap-around and re-selection.

#include "PanelTestSupport.h"

#include "sibling/EffectTabs.h"
#include "sibling/SiblingPalette.h"

namespace
{
using siblingtest::makeMouseEvent;

/** Tabs 240 x 24 that note what they report. */
class EffectTabsTest : public ::testing::Test
{
protected:
    EffectTabsTest()
    {
        // With three tabs, this width leaves gaps between them, such as at x = 81.
        tabs.setSize (244, 24);
        // The handlers record each index reported by onChange and count each re-selection, so the
        // tests can tell a change from a re-selection.
        tabs.onChange = [this] (int tab)
        { changes.push_back (tab); };
        tabs.onReselect = [this]
        { ++reselections; };
    }

    // The tests click or hover at a tab's centre so that the position falls clearly inside that
    // tab.
    juce::Point<float> centreOf (int tab) const { return tabs.tabBounds (tab).getCentre(); }

    mw::ui::EffectTabs tabs;
    std::vector<int> changes;
    int reselections = 0;
};

TEST_F (EffectTabsTest, KeysStepRoundTheTabsAndReselect)
{
    const juce::KeyPress right (juce::KeyPress::rightKey), left (juce::KeyPress::leftKey);
    const juce::KeyPress space (juce::KeyPress::spaceKey), enter (juce::KeyPress::returnKey);

    struct Case
    {
        const char* name;
        int from;
        juce::KeyPress key;
        bool handled;
        int selected;
        bool reselected;
    };

    // The selected indices run from 0 to 2, and moving right from 2 or left from 0 wraps to the
    // other end. Space and Return re-select only without modifiers. Any key the tabs leave
    // unhandled keeps the selection and reports nothing.
    const Case cases[] {
        { "right", 0, right, true, 1, false },
        { "right wraps", 2, right, true, 0, false },
        { "left", 2, left, true, 1, false },
        { "left wraps", 0, left, true, 2, false },
        { "space reselects", 1, space, true, 1, true },
        { "return reselects", 2, enter, true, 2, true },
        { "shift space", 1, juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, 0), false, 1, false },
        { "ctrl return", 1, juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), false, 1, false },
        { "alt space", 1, juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::altModifier, 0), false, 1, false },
        { "up", 1, juce::KeyPress (juce::KeyPress::upKey), false, 1, false },
        { "a letter", 1, juce::KeyPress ('a'), false, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // showSelected sets the start tab quietly, and the records are cleared after it, so only
        // the key's own effects are counted.
        tabs.showSelected (c.from);
        changes.clear();
        reselections = 0;

        EXPECT_EQ (tabs.keyPressed (c.key), c.handled);
        EXPECT_EQ (tabs.getSelected(), c.selected);
        EXPECT_EQ (reselections, c.reselected ? 1 : 0);
        // A change is reported only when the selection actually moved. Re-selection or an
        // unhandled key adds none.
        EXPECT_EQ (changes, c.selected != c.from ? std::vector<int> { c.selected } : std::vector<int> {});
    }
}

TEST_F (EffectTabsTest, ClicksSelectTheTabUnderTheMouse)
{
    tabs.mouseDown (makeMouseEvent (tabs, centreOf (2)));
    EXPECT_EQ (tabs.getSelected(), 2);
    EXPECT_EQ (changes, std::vector<int> { 2 });

    // The current tab again: re-selected, not changed.
    tabs.mouseDown (makeMouseEvent (tabs, centreOf (2)));
    EXPECT_EQ (changes, std::vector<int> { 2 });
    EXPECT_EQ (reselections, 1);

    // The gap between two tabs selects nothing.
    tabs.mouseDown (makeMouseEvent (tabs, { 81.0f, 12.0f }));
    EXPECT_EQ (tabs.getSelected(), 2);
    EXPECT_EQ (reselections, 1);
}

TEST_F (EffectTabsTest, SelectClampsAndShowSelectedStaysQuiet)
{
    // Out-of-range indices clamp to the last or first tab, and each clamped result is still
    // reported through onChange.
    tabs.select (7);
    EXPECT_EQ (tabs.getSelected(), 2);
    tabs.select (-4);
    EXPECT_EQ (tabs.getSelected(), 0);
    EXPECT_EQ (changes, (std::vector<int> { 2, 0 }));

    // Following a parameter reports nothing back to the owner.
    tabs.showSelected (1);
    EXPECT_EQ (tabs.getSelected(), 1);
    EXPECT_EQ (changes.size(), 2u);
    EXPECT_EQ (reselections, 0);
}

TEST_F (EffectTabsTest, HoverFollowsTheMouseAndClearsOnExit)
{
    tabs.mouseMove (makeMouseEvent (tabs, centreOf (1)));
    EXPECT_EQ (tabs.getHovered(), 1);
    // In the gap, no tab is hovered, so the hovered index is -1.
    tabs.mouseMove (makeMouseEvent (tabs, { 81.0f, 12.0f }));
    EXPECT_EQ (tabs.getHovered(), -1);
    tabs.mouseMove (makeMouseEvent (tabs, centreOf (0)));
    EXPECT_EQ (tabs.getHovered(), 0);
    // A mouse exit clears the hover wherever it happens, and hover never reports a change.
    tabs.mouseExit (makeMouseEvent (tabs, { 300.0f, 12.0f }));
    EXPECT_EQ (tabs.getHovered(), -1);
    EXPECT_TRUE (changes.empty());
}

TEST_F (EffectTabsTest, SelectedTabIsTintedTowardItsEffectAndStandsTaller)
{
    const auto image = paneltest::paintPanel (tabs);
    // This samples a tab's fill 6 px right of its rounded left edge at row y.
    const auto fillAt = [&image] (juce::Rectangle<float> tab, int y)
    { return image.getPixelAt (juce::roundToInt (tab.getX()) + 6, y); };

    // Away from the labels: 4 px from the tabs' left edges, at the bottom.
    const auto selected = fillAt (tabs.tabBounds (0), 22);
    const auto other = fillAt (tabs.tabBounds (1), 22);
    // The selected tab's fill is tabFill blended 7% toward its effect's colour. The others use
    // plain tabFill.
    EXPECT_TRUE (kittest::coloursNear (selected, mw::ui::SiblingPalette::tabFill.interpolatedWith (mw::ui::effectColour (0), 0.07f), 2));
    EXPECT_TRUE (kittest::coloursNear (other, mw::ui::SiblingPalette::tabFill, 1));

    // Row 0: drawn for the selected tab only (beyond its rounded corner).
    EXPECT_GT (image.getPixelAt (40, 0).getAlpha(), 200);
    // x = 122 lies past the gap at 81, on an unselected tab. It is empty in row 0 but filled from
    // row 1, so unselected tabs start one row lower.
    EXPECT_EQ (image.getPixelAt (122, 0).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (122, 1).getAlpha(), 200);
}
} // namespace
