/*
 * Tests the callbacks that tie sibling widgets to the host: crossover limits, drive and level
 * clamps, the level-view provider, band selection, the section on/off switch, the panel view
 * switch and the hover test. The crossover tests pass tables of cases through each limit, each row
 * with its own neighbours, index and proposed value. The tree-backed cases first write all five
 * crossover edges into the host's parameters through HostFixture and then build the limit, which
 * reads those parameters on every call. Gestures and undo steps are counted around each switch to
 * show that every call makes one edit.
 */
#include "SiblingTestSupport.h"
#include "sibling/FrequencyDisplay.h"
#include "sibling/SiblingCallbacks.h"

#include <cmath>

using namespace siblingtest;
using mw::ui::CrossoverFrequencies;
using mw::ui::limitCrossoverFrequency;

namespace
{
// One row of a limit table: the five crossover frequencies in hertz, the zero-based index of the
// one being moved, the value proposed for it and the value the limit must return; what names the
// row in a failure message.
struct LimitCase
{
    const char* what;
    CrossoverFrequencies frequencies;
    int index;
    float proposed;
    float expected;
};

// The window for crossover i runs from its lower neighbour divided by 0.71 to its upper neighbour
// times 0.71, held within 25 Hz to 22 kHz; for index 1 of {100, 1000, 5000, ...} that is 140.85 to
// 3550. When a bound falls past 25 Hz or 22 kHz, that end takes its place. For index 2 of {25,
// 1000, 1100, 1200, 22000} the window is empty, because 1200 x 0.71 = 852 is below 1000 / 0.71 =
// 1408, so only 25 Hz and 22 kHz bound the value.
TEST (CrossoverLimit, KeepsEachCrossoverHalfAnOctaveFromItsNeighboursWithin25HzTo22kHz)
{
    // Single-precision bounds, as the limit computes them.
    const auto lowerOf100 = 100.0f / 0.71f;
    const auto upperOf5000 = 5000.0f * 0.71f;

    const LimitCase cases[] = {
        { "below the window", { 100, 1000, 5000, 22000, 22000 }, 1, 50.0f, lowerOf100 },
        { "above the window", { 100, 1000, 5000, 22000, 22000 }, 1, 9000.0f, upperOf5000 },
        { "inside the window", { 100, 1000, 5000, 22000, 22000 }, 1, 2000.0f, 2000.0f },
        { "lowest crossover, window raised to 25 Hz", { 100, 30, 5000, 22000, 22000 }, 0, 1000.0f, 25.0f },
        { "lowest crossover never below 25 Hz", { 100, 10000, 15000, 20000, 22000 }, 0, 5.0f, 25.0f },
        { "highest crossover, lower bound lowered to 22 kHz", { 25, 100, 1000, 20000, 22000 }, 4, 100.0f, 22000.0f },
        { "neighbours too close: only the outer limits, low", { 25, 1000, 1100, 1200, 22000 }, 2, 10.0f, 25.0f },
        { "neighbours too close: only the outer limits, high", { 25, 1000, 1100, 1200, 22000 }, 2, 30000.0f, 22000.0f },
        { "neighbours too close: the value kept inside them", { 25, 1000, 1100, 1200, 22000 }, 2, 5000.0f, 5000.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (limitCrossoverFrequency (c.frequencies, c.index, c.proposed), c.expected) << c.what;
}

// Drive is held to -20..20 and level to -120..24, and values inside pass through unchanged.
TEST (CrossoverLimit, RangeClampsForDriveAndLevel)
{
    const auto drive = mw::ui::makeDriveRange();
    const auto level = mw::ui::makeLevelRange();

    EXPECT_FLOAT_EQ (drive (-35.0f), -20.0f);
    EXPECT_FLOAT_EQ (drive (7.5f), 7.5f);
    EXPECT_FLOAT_EQ (drive (21.0f), 20.0f);
    EXPECT_FLOAT_EQ (level (-200.0f), -120.0f);
    EXPECT_FLOAT_EQ (level (-6.0f), -6.0f);
    EXPECT_FLOAT_EQ (level (30.0f), 24.0f);
}

class TreeCrossoverLimitTest : public HostFixture
{
protected:
    // The edge ids are numbered from 1, so array slot k is written to edge k + 1.
    void setEdges (const CrossoverFrequencies& hz)
    {
        for (int k = 0; k < 5; ++k)
            setPlainValue (ids::edge (k + 1), hz[static_cast<size_t> (k)]);
    }
};

TEST_F (TreeCrossoverLimitTest, ReadsTheNeighboursFromTheParameters)
{
    setEdges ({ 20, 150, 1000, 5000, 20000 });
    // The predicate says which crossovers exist, and returning true for every index makes all of
    // them count. Index 2 reads edges 150 and 5000, so its window is 211.27 to 3550.
    const auto limit = mw::ui::makeTreeCrossoverLimit (
        host.getValueTreeState(), [] (int)
        { return true; },
        2);

    // The parameters snap to whole hertz: the first whole hertz inside the window.
    EXPECT_FLOAT_EQ (limit (100.0f), std::ceil (150.0f / 0.71f));
    EXPECT_FLOAT_EQ (limit (8000.0f), 5000.0f * 0.71f);

    // The limit follows the parameters as they move, not a copy taken when it was made.
    setPlainValue (ids::edge (4), 8000.0f);
    // Edge 4 is crossover index 3, the upper neighbour, so the bound becomes 8000 x 0.71 = 5680.
    EXPECT_FLOAT_EQ (limit (8000.0f), 8000.0f * 0.71f);
}

// Bounds are rounded inward to whole hertz, with the ceiling below and the floor above. A result
// the parameter then snaps to whole hertz therefore stays inside the window.
TEST_F (TreeCrossoverLimitTest, ResultsAreWholeHertzThatSnappingKeepsInsideTheWindow)
{
    const LimitCase cases[] = {
        { "below the window: the first whole hertz above 30 / 0.71 = 42.25", { 30, 150, 1000, 5000, 20000 }, 1, 10.0f, 43.0f },
        { "above the window: the last whole hertz below 1001 x 0.71 = 710.71", { 30, 150, 1001, 5000, 20000 }, 1, 5000.0f, 710.0f },
        { "a bound that is whole but for its rounding: 1000 x 0.71", { 30, 150, 1000, 5000, 20000 }, 1, 5000.0f, 710.0f },
        { "the lowest crossover, up to 150 x 0.71 = 106.5", { 30, 150, 1000, 5000, 20000 }, 0, 500.0f, 106.0f },
        { "inside the window: snapped as any value", { 30, 150, 1000, 5000, 20000 }, 1, 400.4f, 400.0f },
        { "neighbours too close: the outer limits only", { 25, 1000, 1100, 1200, 22000 }, 2, 5000.4f, 5000.0f },
    };

    for (const auto& c : cases)
    {
        setEdges (c.frequencies);
        const auto limit = mw::ui::makeTreeCrossoverLimit (
            host.getValueTreeState(), [] (int)
            { return true; },
            c.index);

        EXPECT_FLOAT_EQ (limit (c.proposed), c.expected) << c.what;

        // Stored, the value stays what it is, and the limit keeps it.
        setPlainValue (ids::edge (c.index + 1), limit (c.proposed));
        EXPECT_FLOAT_EQ (plainValue (ids::edge (c.index + 1)), c.expected) << c.what;
        // Calling the limit on its own result returns that result unchanged.
        EXPECT_FLOAT_EQ (limit (c.expected), c.expected) << c.what;
    }
}

TEST_F (TreeCrossoverLimitTest, AMissingNeighbourBelowReadsAs25HzAndAboveAs22kHz)
{
    setEdges ({ 20, 150, 1000, 5000, 20000 });
    // Builds a predicate that reports every crossover as present except the one given.
    const auto withoutCrossover = [] (int missing)
    { return [missing] (int k)
      { return k != missing; }; };

    // For index 2 with crossover 1 absent, slot 1 reads as 25 Hz; with crossover 3 absent, slot 3
    // reads as 22 kHz.
    const auto below = mw::ui::readCrossoverFrequencies (host.getValueTreeState(), withoutCrossover (1), 2);
    EXPECT_FLOAT_EQ (below[1], 25.0f);
    const auto above = mw::ui::readCrossoverFrequencies (host.getValueTreeState(), withoutCrossover (3), 2);
    EXPECT_FLOAT_EQ (above[3], 22000.0f);

    // Reading a missing lower neighbour as 22 kHz would have made the window empty and dropped the
    // upper bound: crossover 3 could then be dragged past crossover 4.
    const auto limit = mw::ui::makeTreeCrossoverLimit (host.getValueTreeState(), withoutCrossover (1), 2);
    EXPECT_FLOAT_EQ (limit (10000.0f), 5000.0f * 0.71f);
    // The lower bound comes from 25 Hz: ceil(25 / 0.71) = ceil(35.21) = 36.
    EXPECT_FLOAT_EQ (limit (30.0f), std::ceil (25.0f / 0.71f));
}

TEST_F (TreeCrossoverLimitTest, TheDisplayVariantReadsAFreshSnapshotOfTheEdges)
{
    mw::ui::FrequencyDisplay display;
    display.host = &host;
    display.parameters = &host.getValueTreeState();
    display.outerEdgesFromParameters = true;
    setEdges ({ 30, 150, 1000, 5000, 20000 });

    // The limit is made once and used again after the display changes, so the display's settings
    // are read on each call.
    const auto limit = mw::ui::makeDisplayCrossoverLimit (display, 1);
    // For index 1: ceil(30 / 0.71) = 43 below and 1000 x 0.71 = 710 above.
    EXPECT_FLOAT_EQ (limit (10.0f), std::ceil (30.0f / 0.71f));
    EXPECT_FLOAT_EQ (limit (5000.0f), 1000.0f * 0.71f);

    // Without outer edges from the parameters the display's axis ends count instead.
    display.outerEdgesFromParameters = false;
    display.minHz = 40.0f;
    // ceil(40 / 0.71) = ceil(56.34) = 57, so the lower neighbour of index 1 now comes from minHz
    // rather than edge 1's 30 Hz.
    EXPECT_FLOAT_EQ (limit (10.0f), std::ceil (40.0f / 0.71f));
}

TEST_F (TreeCrossoverLimitTest, LevelViewProviderAndBandSelection)
{
    host.setLevelViewDb (24);
    // The provider returns the host's current level view in dB.
    EXPECT_EQ (mw::ui::makeLevelViewProvider (host)(), 24);

    mw::ui::FrequencyDisplay display;
    std::vector<int> hooked;
    display.onBandSelected = [&hooked] (int band)
    { hooked.push_back (band); };

    // Selecting 9 stores 3 in the display, while the hook receives the index as requested.
    const auto select = mw::ui::makeBandSelection (display);
    select (2);
    EXPECT_EQ (display.getSelectedBand(), 2);
    select (9);
    EXPECT_EQ (display.getSelectedBand(), 3);
    EXPECT_EQ (hooked, (std::vector<int> { 2, 9 }));

    // Without a hook the selection still happens.
    display.onBandSelected = nullptr;
    select (1);
    EXPECT_EQ (display.getSelectedBand(), 1);
}

TEST_F (TreeCrossoverLimitTest, SectionSwitchTogglesAtHalfAsOneGesture)
{
    auto& amount = parameter (ids::amount);
    juce::Component widget;
    // Three sections, each a parameter and widget pair; only section 1 has a parameter, the
    // amount.
    const auto toggle = mw::ui::makeSectionSwitch ({ { { nullptr, nullptr }, { &amount, &widget }, { nullptr, nullptr } } });

    struct Case
    {
        float before, after;
    };

    // A value at or above 0.5 toggles to 0 and one below toggles to 1, so 0.5 counts as on.
    for (const auto c : { Case { 0.5f, 0.0f }, Case { 0.49f, 1.0f }, Case { 1.0f, 0.0f }, Case { 0.0f, 1.0f } })
    {
        amount.setValueNotifyingHost (c.before);
        // The counter is created after the starting value is set, so only the toggle's gesture is
        // counted.
        GestureCounter gestures (amount);
        const auto stepsBefore = undoSteps();

        toggle (1);

        EXPECT_FLOAT_EQ (amount.getValue(), c.after) << c.before;
        EXPECT_EQ (gestures.begins, 1) << c.before;
        EXPECT_EQ (gestures.ends, 1) << c.before;
        EXPECT_EQ (undoSteps(), stepsBefore + 1) << c.before;
    }

    // Sections without a parameter, and sections that do not exist, do nothing.
    GestureCounter gestures (amount);
    toggle (0);
    toggle (3);
    toggle (-1);
    EXPECT_EQ (gestures.begins, 0);
}

TEST (PanelViewSwitch, ShowsOneGroupAtATimeAndLightsTheSwitch)
{
    juce::Component panel, first, second;
    juce::ToggleButton lamp;
    mw::ui::PanelViews views;
    views.panel = &panel;
    views.switchWidget = &lamp;
    views.firstGroup = { &first };
    views.secondGroup = { &second };
    // While secondView is false, apply shows the first group, hides the second and leaves the lamp
    // off.
    views.apply();

    EXPECT_TRUE (first.isVisible());
    EXPECT_FALSE (second.isVisible());
    EXPECT_FALSE (lamp.getToggleState());

    // Each flip toggles secondView and applies the views again, so the visible group and the lamp
    // follow it.
    const auto flip = mw::ui::makePanelViewSwitch (views);
    flip();
    EXPECT_TRUE (views.secondView);
    EXPECT_FALSE (first.isVisible());
    EXPECT_TRUE (second.isVisible());
    EXPECT_TRUE (lamp.getToggleState());

    flip();
    EXPECT_TRUE (first.isVisible());
    EXPECT_FALSE (lamp.getToggleState());
}

TEST (HoverTest, AComponentNotOnScreenIsNeverHovered)
{
    juce::Component panel;
    panel.setBounds (0, 0, 100, 100);
    // Bounds alone do not put the component on screen; with no parent or window it is reported as
    // not hovered.
    EXPECT_FALSE (mw::ui::makeHoverTest (panel)());
}
} // namespace
