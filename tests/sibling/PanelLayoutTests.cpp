// Where each sibling panel puts its owner's controls, at sizes the sibling product uses.

#include "PanelTestSupport.h"

#include "sibling/BandTile.h"
#include "sibling/EffectTabs.h"
#include "sibling/FilterPanel.h"
#include "sibling/LedToggle.h"
#include "sibling/MasterPanel.h"
#include "sibling/MonoBassPanel.h"
#include "sibling/ParamMenu.h"
#include "sibling/SaturationPanel.h"
#include "sibling/StepsPanel.h"

namespace
{
using paneltest::boundsOf;
using paneltest::Stubs;
using Bounds = juce::Rectangle<int>;

// One child the panel should own, with a name for the failure trace and the bounds it should end
// up with.
struct Placement
{
    const char* name;
    const juce::Component* child;
    Bounds expected;
};

// Checks every placement both ways: the child must have been added to this panel, not just moved,
// and must sit at exactly the expected rectangle.
void expectPlacements (const std::vector<Placement>& placements, const juce::Component& panel)
{
    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.name);
        // ASSERT returns from expectPlacements, so a null child also leaves every later placement
        // in the list unchecked.
        ASSERT_NE (p.child, nullptr);
        EXPECT_EQ (p.child->getParentComponent(), &panel);
        EXPECT_EQ (boundsOf (p.child), p.expected);
    }
}

// The two controls share the width left after a 52 px title column and a gap. They are vertically
// centred at a fixed 20 px height.
TEST (PanelLayout, MonoBassSplitsTheWidthRightOfTheTitles)
{
    Stubs stubs;
    mw::ui::MonoBassPanel panel;
    auto* first = stubs.make();
    auto* second = stubs.make();
    panel.setControls (first, second);
    panel.setSize (200, 48);

    // b = (200 - 64) / 2 = 68, centred on 48 px: y 14.
    expectPlacements ({ { "first", first, { 52, 14, 68, 20 } }, { "second", second, { 124, 14, 68, 20 } } }, panel);

    // An odd width leaves the spare pixel between the two.
    panel.setSize (201, 47);
    // With 201 px, b = (201 - 64) / 2 = 68 in integer division, and the lost pixel widens the gap,
    // putting the second control at 52 + 68 + 5 = 125. Height 47 gives (47 - 20) / 2 = 13.
    expectPlacements ({ { "first", first, { 52, 13, 68, 20 } }, { "second", second, { 125, 13, 68, 20 } } }, panel);
}

// Fills every slot with a stub, so a slot the panel forgets to place or adopt fails on its own
// name.
TEST (PanelLayout, MasterPlacesEveryControl)
{
    Stubs stubs;
    mw::ui::MasterPanel::Controls c;
    c.inputSmall = stubs.make();
    c.outputSmall = stubs.make();
    c.effectsSmall = stubs.make();
    c.header = stubs.make();
    c.leftSide = stubs.make();
    c.rightSide = stubs.make();
    c.inputKnob = stubs.make();
    c.outputKnob = stubs.make();
    c.between = stubs.make();
    c.inputField = stubs.make();
    c.outputField = stubs.make();

    // rows holds three effect rows, and each takes three controls: slim, square and field.
    for (auto& row : c.rows)
        row = stubs.makeArray<3>();

    c.bottomKnobs = stubs.makeArray<3>();
    c.bottomFields = stubs.makeArray<3>();

    mw::ui::MasterPanel panel;
    panel.setControls (c);
    panel.setSize (190, 258);

    std::vector<Placement> placements {
        { "input small", c.inputSmall, { 79, 28, 16, 16 } },
        { "output small", c.outputSmall, { 145, 28, 16, 16 } },
        { "effects small", c.effectsSmall, { 88, 106, 14, 14 } },
        { "header", c.header, { 102, 8, 78, 18 } },
        { "left side", c.leftSide, { 10, 30, 18, 220 } },
        { "right side", c.rightSide, { 162, 30, 18, 220 } },
        { "input knob", c.inputKnob, { 42, 44, 42, 42 } },
        { "output knob", c.outputKnob, { 104, 44, 42, 42 } },
        { "between", c.between, { 85, 57, 20, 16 } },
        { "input field", c.inputField, { 35, 88, 56, 17 } },
        { "output field", c.outputField, { 97, 88, 56, 17 } },
    };

    // Rows are 19 px apart and 18 px tall. The slim control (14 px) and the field (16 px) are
    // centred in them, at offsets of 2 and 1.
    const int rowY[] { 122, 141, 160 };

    for (size_t row = 0; row < 3; ++row)
    {
        placements.push_back ({ "row slim", c.rows[row][0], { 35, rowY[row] + 2, 56, 14 } });
        placements.push_back ({ "row square", c.rows[row][1], { 96, rowY[row], 18, 18 } });
        placements.push_back ({ "row field", c.rows[row][2], { 118, rowY[row] + 1, 38, 16 } });
    }

    // Knobs step 41 px. Each field is 4 px left of its knob and 8 px wider, so both share a
    // centre: knob 38..68 and field 34..72 both centre on 53.
    for (int k = 0; k < 3; ++k)
    {
        placements.push_back ({ "bottom knob", c.bottomKnobs[static_cast<size_t> (k)], { 38 + 41 * k, 199, 30, 30 } });
        placements.push_back ({ "bottom field", c.bottomFields[static_cast<size_t> (k)], { 34 + 41 * k, 232, 38, 17 } });
    }

    expectPlacements (placements, panel);
}

// The only control given is deleted before the first layout. The resize must then run with a slot
// whose component is gone, and must end up owning no children.
TEST (PanelLayout, MasterSkipsMissingAndDeletedControls)
{
    mw::ui::MasterPanel panel;
    auto knob = std::make_unique<juce::Component>();
    mw::ui::MasterPanel::Controls c;
    c.inputKnob = knob.get();
    panel.setControls (c);
    knob.reset();

    // A control the owner deleted is skipped, never touched.
    panel.setSize (230, 260);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
}

class FilterPanelLayout : public siblingtest::HostFixture
{
};

// The slope slot takes a real ParamMenu bound to the slope parameter, while the other slots take
// stubs.
TEST_F (FilterPanelLayout, RowsAndButtonsFollowTheWidth)
{
    Stubs stubs;
    auto& type = parameter (siblingtest::ids::filterType);
    mw::ui::ParamMenu slope (
        parameter (siblingtest::ids::filterSlope), [] (float v)
        { return juce::String (v); },
        {},
        {},
        "Slope");
    mw::ui::FilterPanel::Controls c;
    c.slopeMenu = &slope;
    c.familySelector = stubs.make();
    c.buttons = stubs.makeArray<3>();
    c.wideControl = stubs.make();
    c.smallToggle = stubs.make();

    mw::ui::FilterPanel panel (type);
    panel.setControls (c);

    struct Case
    {
        int width, height, d;
    };

    // d = (w - 89) / 4 in whole pixels.
    for (const auto& size : { Case { 260, 64, 42 }, Case { 300, 60, 52 } })
    {
        SCOPED_TRACE (size.width);
        panel.setSize (size.width, size.height);
        const auto w = size.width, h = size.height, d = size.d;
        // Gaps are 3, 6 and 3 px. At 260 this gives 99, 147 and 192, so the wide control runs from
        // 192 to 237 and stops 3 px before the toggle at w - 20 = 240.
        const auto second = 54 + d + 3, third = second + d + 6, control = third + d + 3;
        expectPlacements ({ { "slope menu", &slope, { 54, 7, 50, 22 } },
                            { "family", c.familySelector, { 107, 7, w - 113, 22 } },
                            { "button 1", c.buttons[0], { 54, h - 29, d, 22 } },
                            { "button 2", c.buttons[1], { second, h - 29, d, 22 } },
                            { "button 3", c.buttons[2], { third, h - 29, d, 22 } },
                            { "wide control", c.wideControl, { control, h - 29, w - 23 - control, 22 } },
                            { "toggle", c.smallToggle, { w - 20, h - 26, 16, 16 } } },
                          panel);
    }
}

class SaturationPanelLayout : public siblingtest::HostFixture
{
};

// Only the first knob and the first field are made visible. The visibility checks below then show
// that the panel put all three alternatives on one spot and left it to the owner to choose which
// one shows.
TEST_F (SaturationPanelLayout, AlternativesShareOneSpotAndKeepTheOwnersVisibility)
{
    Stubs stubs;
    mw::ui::SaturationPanel::Controls c;
    c.typeSelector = stubs.make();
    c.drive = stubs.make();
    c.display = stubs.make();
    c.knobs = stubs.makeArray<3>();
    c.fields = stubs.makeArray<3>();
    c.knobs[0]->setVisible (true);
    c.fields[0]->setVisible (true);
    // A real LedToggle is used because its width depends on whether it has a text.
    mw::ui::LedToggle toggle (parameter (siblingtest::ids::sectionOn (1)), "AUTO", juce::Colours::white, "Auto");
    c.smallToggle = &toggle;

    mw::ui::SaturationPanel panel;
    panel.setControls (c);
    panel.setSize (240, 168);

    std::vector<Placement> placements { { "type", c.typeSelector, { 10, 34, 220, 22 } },
                                        { "drive", c.drive, { 48, 59, 182, 22 } },
                                        { "display", c.display, { 10, 89, 160, 66 } },
                                        // With a text, 66 px wide, 4 px inside the display's corner.
                                        { "toggle", &toggle, { 100, 136, 66, 15 } } };

    for (size_t i = 0; i < 3; ++i)
    {
        placements.push_back ({ "knob", c.knobs[i], { 183, 102, 40, 40 } });
        placements.push_back ({ "field", c.fields[i], { 177, 143, 52, 18 } });
    }

    expectPlacements (placements, panel);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (c.knobs[i]->isVisible(), i == 0);
        EXPECT_EQ (c.fields[i]->isVisible(), i == 0);
    }

    EXPECT_TRUE (c.display->isVisible());

    // Without a text the toggle is 42 px wide, still 4 px inside the corner.
    toggle.text = {};
    // The panel's size does not change here, so setSize would not re-run the layout. Calling
    // resized directly picks up the toggle's new width: 170 - 4 - 42 = 124.
    panel.resized();
    EXPECT_EQ (toggle.getBounds(), Bounds (124, 136, 42, 15));
}

// The tile number 2 is passed only to the constructor. The bounds below are those for a 200 by 306
// tile.
TEST (PanelLayout, BandTilePlacesEveryControl)
{
    Stubs stubs;
    mw::ui::BandTile::Controls c;
    c.toggles = stubs.makeArray<3>();
    c.routing = stubs.make();
    c.display = stubs.make();
    c.smallToggle = stubs.make();
    c.strip = stubs.make();
    c.pages = stubs.makeArray<3>();
    c.meters = stubs.makeArray<2>();
    c.centre = stubs.make();
    c.buttons = stubs.makeArray<2>();

    mw::ui::BandTile tile (2);
    tile.setControls (c);
    tile.setSize (200, 306);

    // The three toggles run leftwards from the right edge in 22 px steps: 174, 152 and 130.
    std::vector<Placement> placements {
        { "toggle 0", c.toggles[0], { 174, 8, 18, 18 } },
        { "toggle 1", c.toggles[1], { 152, 8, 18, 18 } },
        { "toggle 2", c.toggles[2], { 130, 8, 18, 18 } },
        { "routing", c.routing, { 15, 27, 70, 70 } },
        { "display", c.display, { 93, 42, 92, 40 } },
        { "small toggle", c.smallToggle, { 173, 87, 16, 16 } },
        { "strip", c.strip, { 8, 106, 184, 15 } },
        { "left meter", c.meters[0], { 8, 200, 12, 74 } },
        { "right meter", c.meters[1], { 180, 200, 12, 74 } },
        { "centre", c.centre, { 24, 200, 152, 74 } },
        // b = (200 - 20) / 2 = 90.
        { "left button", c.buttons[0], { 8, 278, 90, 20 } },
        { "right button", c.buttons[1], { 102, 278, 90, 20 } },
    };

    // All three pages take the same rectangle below the strip, because only one of them is meant
    // to show at a time.
    for (auto* page : c.pages)
        placements.push_back ({ "page", page, { 8, 120, 184, 74 } });

    expectPlacements (placements, tile);

    // The pages are alternatives: the tile leaves them as hidden as the owner made them.
    for (auto* page : c.pages)
        EXPECT_FALSE (page->isVisible());

    EXPECT_TRUE (c.strip->isVisible());
}

class PanelControlsGivenAgain : public siblingtest::HostFixture
{
};

// Each give builds a fresh Controls in which only two slots are set. Handing a panel a new set
// must therefore release whatever the previous set held and the new one lacks.
TEST_F (PanelControlsGivenAgain, ControlsNoLongerGivenLeaveThePanel)
{
    using Component = juce::Component;

    // Each panel is given two controls in two of its slots: one that is replaced, one kept.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Component>()> make;
        std::function<void (Component&, Component* replaced, Component* kept)> give;
    };

    const Case cases[] = {
        { "mono/bass", []
          { return std::make_unique<mw::ui::MonoBassPanel>(); },
          [] (Component& panel, Component* replaced, Component* kept)
          { static_cast<mw::ui::MonoBassPanel&> (panel).setControls (replaced, kept); } },
        { "master", []
          { return std::make_unique<mw::ui::MasterPanel>(); },
          [] (Component& panel, Component* replaced, Component* kept)
          {
              mw::ui::MasterPanel::Controls c;
              c.rows[1][2] = replaced;
              c.inputKnob = kept;
              static_cast<mw::ui::MasterPanel&> (panel).setControls (c);
          } },
        { "filter", [this]
          { return std::make_unique<mw::ui::FilterPanel> (parameter (siblingtest::ids::filterType)); },
          [] (Component& panel, Component* replaced, Component* kept)
          {
              mw::ui::FilterPanel::Controls c;
              c.buttons[1] = replaced;
              c.wideControl = kept;
              static_cast<mw::ui::FilterPanel&> (panel).setControls (c);
          } },
        { "saturation", []
          { return std::make_unique<mw::ui::SaturationPanel>(); },
          [] (Component& panel, Component* replaced, Component* kept)
          {
              mw::ui::SaturationPanel::Controls c;
              c.knobs[2] = replaced;
              c.display = kept;
              static_cast<mw::ui::SaturationPanel&> (panel).setControls (c);
          } },
        { "band tile", []
          { return std::make_unique<mw::ui::BandTile> (1); },
          [] (Component& panel, Component* replaced, Component* kept)
          {
              mw::ui::BandTile::Controls c;
              c.meters[1] = replaced;
              c.strip = kept;
              static_cast<mw::ui::BandTile&> (panel).setControls (c);
          } },
        { "steps", []
          { return std::make_unique<mw::ui::StepsPanel>(); },
          [] (Component& panel, Component* replaced, Component* kept)
          {
              mw::ui::StepsPanel::Controls c;
              c.extras[0] = replaced;

              // pageOne is filled only for a non-null control, so the final empty give leaves it
              // empty instead of holding a null entry.
              if (kept != nullptr)
                  c.pageOne = { kept };

              static_cast<mw::ui::StepsPanel&> (panel).setControls (c);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Stubs stubs;
        auto* first = stubs.make();
        auto* kept = stubs.make();
        auto* second = stubs.make();
        auto panel = c.make();
        // The panel is sized before any control is given. The bounds recorded after the first give
        // are then the ones the second give is compared against.
        panel->setSize (240, 300);

        c.give (*panel, first, kept);
        // A failed ASSERT here ends the whole test, so the later cases would not run.
        ASSERT_EQ (first->getParentComponent(), panel.get());
        // These rectangles let the second give be checked: the replacement must land where the
        // replaced control was, and the kept one must not move.
        const auto keptBounds = kept->getBounds();
        const auto replacedBounds = first->getBounds();

        c.give (*panel, second, kept);
        EXPECT_EQ (first->getParentComponent(), nullptr);
        EXPECT_EQ (second->getParentComponent(), panel.get());
        EXPECT_EQ (second->getBounds(), replacedBounds);
        EXPECT_EQ (kept->getParentComponent(), panel.get());
        EXPECT_EQ (kept->getBounds(), keptBounds);
        // Exactly two children shows that the panel adds nothing of its own and keeps no copy of
        // the dropped control.
        EXPECT_EQ (panel->getNumChildComponents(), 2);

        // Giving nothing at all must empty the panel. This covers the kept control too, which
        // stayed across the previous give.
        c.give (*panel, nullptr, nullptr);
        EXPECT_EQ (panel->getNumChildComponents(), 0);
    }
}

// The tabs split 244 px into three, with two 2 px gaps: (244 - 4) / 3 = 80. The tabs therefore
// start at 0, 82 and 164.
TEST (PanelLayout, EffectTabsShareTheWidthWithTwoPixelGaps)
{
    mw::ui::EffectTabs tabs;
    tabs.setSize (244, 24);

    const juce::Rectangle<float> expected[] { { 0.0f, 0.0f, 80.0f, 24.0f }, { 82.0f, 0.0f, 80.0f, 24.0f }, { 164.0f, 0.0f, 80.0f, 24.0f } };

    for (int tab = 0; tab < 3; ++tab)
        EXPECT_EQ (tabs.tabBounds (tab), expected[tab]) << tab;

    struct Probe
    {
        juce::Point<float> point;
        int tab;
    };

    // tabAt returns -1 for points in no tab. The probes cover a corner, a point just inside an
    // edge, the gap between tabs 0 and 1 at x 81, and a point below the 24 px height.
    for (const auto& probe : { Probe { { 0.0f, 0.0f }, 0 },
                               Probe { { 79.9f, 23.0f }, 0 },
                               Probe { { 81.0f, 10.0f }, -1 }, // the gap
                               Probe { { 82.0f, 10.0f }, 1 },
                               Probe { { 241.9f, 10.0f }, 2 },
                               Probe { { 120.0f, 24.5f }, -1 } })
        EXPECT_EQ (tabs.tabAt (probe.point), probe.tab) << probe.point.toString();
}
} // namespace
