// The steps panel: its two pages flipped by the routing selector's centre, where each page puts
// its controls, and the captions beside them.

#include "PanelTestSupport.h"

#include "Palette.h"
#include "sibling/RoutingSelector.h"
#include "sibling/StepsPanel.h"

namespace
{
using paneltest::DrawnTexts;
using paneltest::Stubs;
using Bounds = juce::Rectangle<int>;

/** A 200 x 74 panel round a selector on band 1, with four page-one controls, two page-two
    controls and the two extras. */
class StepsPanelTest : public siblingtest::HostFixture
{
protected:
    // The constructor makes all eight stubs before any test calls build, so every test can pass
    // the same pointers to the panel and then read their bounds and visibility directly.
    StepsPanelTest()
    {
        pageOne = { stubs.make(), stubs.make(), stubs.make(), stubs.make() };
        pageTwo = { stubs.make(), stubs.make() };
        extras = stubs.makeArray<2>();
    }

    // With withPageTwo false, page two gets an empty list. The size is set last, after the
    // controls and captions are in place, so the bounds the tests check come from a 200 x 74
    // layout.
    void build (bool withPageTwo = true)
    {
        mw::ui::StepsPanel::Controls c;
        c.selector = &selector;
        c.pageOne = pageOne;
        c.pageTwo = withPageTwo ? pageTwo : std::vector<juce::Component*> {};
        c.extras = extras;
        panel = std::make_unique<mw::ui::StepsPanel>();
        panel->pageOneCaptions = { "DRIVE", "TONE", "MIX", "BIAS" };
        panel->pageTwoCaptions = { "RATE", "DEPTH" };
        panel->setControls (c);
        panel->setSize (200, 74);
    }

    // True only when every component in the list has the given visibility. std::all_of gives true
    // on an empty list.
    static bool allVisible (const std::vector<juce::Component*>& list, bool visible)
    {
        return std::all_of (list.begin(), list.end(), [visible] (auto* c)
                            { return c->isVisible() == visible; });
    }

    Stubs stubs;
    // The selector is built on routing band 1; the replacement test builds a second one on band 2.
    mw::ui::RoutingSelector selector { parameter (siblingtest::ids::routing (1)), parameter (siblingtest::ids::routingChoice (1)), juce::Colours::orange, "Routing" };
    std::vector<juce::Component*> pageOne, pageTwo;
    std::array<juce::Component*, 2> extras {};
    std::unique_ptr<mw::ui::StepsPanel> panel;
};

TEST_F (StepsPanelTest, PageOnePutsFourControlsInTheCorners)
{
    build();
    EXPECT_FALSE (panel->isSecondPage());
    // The 58 px selector is centred: (200 - 58) / 2 = 71 across and (74 - 58) / 2 = 8 down. Its
    // edges, 71 and 129, bound the strip the captions must avoid.
    EXPECT_EQ (selector.getBounds(), Bounds (71, 8, 58, 58));
    EXPECT_FALSE (selector.centreOn);

    // The 28 px controls sit 4 px in from either side (200 - 4 - 28 = 168), with tops 36 px apart.
    // The order is left column top and bottom, then right column top and bottom.
    const Bounds corners[] { { 4, 5, 28, 28 }, { 4, 41, 28, 28 }, { 168, 5, 28, 28 }, { 168, 41, 28, 28 } };

    for (size_t i = 0; i < pageOne.size(); ++i)
        EXPECT_EQ (pageOne[i]->getBounds(), corners[i]) << i;

    EXPECT_TRUE (allVisible (pageOne, true));
    EXPECT_TRUE (allVisible (pageTwo, false));
    EXPECT_FALSE (extras[0]->isVisible() || extras[1]->isVisible());
}

TEST_F (StepsPanelTest, TheSelectorsCentreFlipsThePages)
{
    build();
    // The click reaches the panel only through the selector's centre action, which also turns the
    // selector's centreOn on.
    selector.clickPart (mw::ui::RoutingSelector::centrePart);

    EXPECT_TRUE (panel->isSecondPage());
    EXPECT_TRUE (selector.centreOn);
    EXPECT_TRUE (allVisible (pageOne, false));
    EXPECT_TRUE (allVisible (pageTwo, true));
    EXPECT_TRUE (extras[0]->isVisible() && extras[1]->isVisible());

    // Two controls share the middle row; the extras sit 8 px above the middle.
    EXPECT_EQ (pageTwo[0]->getBounds(), Bounds (4, 23, 28, 28));
    // The row's top of 23 is (74 - 28) / 2, which centres the 28 px control in the 74 px height.
    // The right control mirrors the left at 168.
    EXPECT_EQ (pageTwo[1]->getBounds(), Bounds (168, 23, 28, 28));
    EXPECT_EQ (extras[0]->getBounds(), Bounds (4, 29, 52, 28));
    // 144 is 200 - 4 - 52: the 52 px extras keep the same 4 px margins as the controls.
    EXPECT_EQ (extras[1]->getBounds(), Bounds (144, 29, 52, 28));

    // Space on the selector runs the same action: back to page one.
    EXPECT_TRUE (selector.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    // The same centre action toggles, so a second use returns to page one and clears centreOn.
    EXPECT_FALSE (panel->isSecondPage());
    EXPECT_FALSE (selector.centreOn);
    EXPECT_TRUE (allVisible (pageOne, true));
    EXPECT_TRUE (allVisible (pageTwo, false));
}

TEST_F (StepsPanelTest, CaptionsFaceTheSelectorAndTurnOrangeOnAlertExceptMix)
{
    build();
    panel->setAlert (true);
    const DrawnTexts texts (*panel);

    for (size_t i = 0; i < pageOne.size(); ++i)
    {
        // Caption i pairs with pageOne[i]: DRIVE and TONE go with the left column, MIX and BIAS
        // with the right.
        const auto caption = panel->pageOneCaptions[static_cast<int> (i)];
        SCOPED_TRACE (caption);
        const auto drawn = texts.find (caption);
        ASSERT_TRUE (drawn.has_value());
        const auto control = pageOne[i]->getBounds();

        // Right of the left controls, left of the right ones, never under the selector.
        if (control.getX() < 100)
            EXPECT_GE (drawn->position.x, static_cast<float> (control.getRight()));
        else
            EXPECT_LT (drawn->position.x, static_cast<float> (control.getX()));

        // 71 and 129 are the selector's left and right edges (71 + 58), so no caption starts over
        // the selector.
        EXPECT_TRUE (drawn->position.x < 71.0f || drawn->position.x >= 129.0f);
        // Under the alert, each page-one caption except MIX is drawn in warningOrange; MIX keeps
        // labelColour.
        EXPECT_EQ (drawn->colour, caption == "MIX" ? panel->labelColour : mw::ui::Palette::warningOrange);
    }

    panel->setAlert (false);
    const DrawnTexts calm (*panel);
    const auto tone = calm.find ("TONE");
    ASSERT_TRUE (tone.has_value());
    // With the alert cleared, TONE is drawn in dimText.
    EXPECT_EQ (tone->colour, mw::ui::Palette::dimText);
}

TEST_F (StepsPanelTest, PageTwoWithoutControlsShowsTheExtrasUnderDownAndSteps)
{
    build (false);
    panel->setSecondPage (true);
    // An empty page-two list turns the list off, yet the extras still show and page one stays
    // hidden.
    EXPECT_FALSE (panel->showsPageTwoList());
    EXPECT_TRUE (extras[0]->isVisible() && extras[1]->isVisible());
    EXPECT_TRUE (allVisible (pageOne, false));

    const DrawnTexts texts (*panel);
    const auto down = texts.find ("DOWN");
    const auto steps = texts.find ("STEPS");
    ASSERT_TRUE (down && steps);

    // In 52 x 11 boxes 12 px above the extras: y from 17 to 28.
    EXPECT_GT (down->position.y, 17.0f);
    EXPECT_LE (down->position.y, 28.0f);
    // 56 is the left extra's right edge (4 + 52) and 144 the right extra's left edge, so DOWN sits
    // over the left box and STEPS over the right one.
    EXPECT_LT (down->position.x, 56.0f);
    EXPECT_GT (steps->position.x, 144.0f);
    // Page one's captions are not drawn on the second page.
    EXPECT_FALSE (texts.contains ("DRIVE"));
}

TEST_F (StepsPanelTest, ASelectorReplacedByAnotherLeavesThePanelAndFlipsItNoMore)
{
    build();
    mw::ui::RoutingSelector replacement { parameter (siblingtest::ids::routing (2)), parameter (siblingtest::ids::routingChoice (2)), juce::Colours::orange, "Routing" };
    mw::ui::StepsPanel::Controls c;
    c.selector = &replacement;
    c.pageOne = pageOne;
    // This Controls carries only the new selector and page one; page two and the extras are left
    // empty.
    panel->setControls (c);

    // Replacing the selector removes the old one from the panel and clears its centreAction, so
    // clicking it afterwards leaves the page unchanged.
    EXPECT_EQ (selector.getParentComponent(), nullptr);
    EXPECT_EQ (selector.centreAction, nullptr);
    selector.clickPart (mw::ui::RoutingSelector::centrePart);
    EXPECT_FALSE (panel->isSecondPage());

    replacement.clickPart (mw::ui::RoutingSelector::centrePart);
    EXPECT_TRUE (panel->isSecondPage());
}

TEST_F (StepsPanelTest, TheSelectorOutlivingThePanelKeepsNoActionIntoIt)
{
    build();
    // Destroying the panel clears the selector's centreAction. The click that follows must not
    // reach the deleted panel; the test passes by returning normally.
    panel.reset();
    EXPECT_EQ (selector.centreAction, nullptr);
    selector.clickPart (mw::ui::RoutingSelector::centrePart);
}
} // namespace
