#include "FrameTestSupport.h"

#include <gtest/gtest.h>

using kittest::TestEditor;
using mw::ui::ProductEditor;

namespace
{
class FrameTest : public kittest::ProcessorFixture
{
protected:
    FrameTest() { processor.getLevelViewPreferences()->showTooltips = true; }

    LevelViewPreferences& preferences() { return *processor.getLevelViewPreferences(); }

    kittest::PreferencesGuard guard { *processor.getLevelViewPreferences() };
};

using FrameSize = FrameTest;
using FrameKeys = FrameTest;
using FrameLifecycle = FrameTest;
using FrameAbout = FrameTest;

/** The largest size the frame allows, 150 %, where the display leaves room for it. */
constexpr int largestWidth = 1560, largestHeight = 639;

/** A display of at least 1600 by 720 (the test run's has 1920 by 1080), or none at all, leaves room
    for the largest size; a smaller one lowers it, and the tests that reach it are skipped there. */
bool displayHoldsTheLargestSize()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display == nullptr || (display->userArea.getWidth() >= 1600 && display->userArea.getHeight() >= 720);
}
} // namespace

//==============================================================================
namespace
{
struct UserAreaCase
{
    const char* name;
    int width, height; // 0 by 0: no display
    int expected;
    float hostScale = 1.0f; // a host's scale of the editor's view (a HiDPI display)
};

std::ostream& operator<< (std::ostream& os, const UserAreaCase& c)
{
    return os << c.name;
}

class FrameMaximumWidth : public ::testing::TestWithParam<UserAreaCase>
{
};

const UserAreaCase userAreaCases[] = {
    { "NoDisplay", 0, 0, 1560 },
    // min (1904, 1040 * 1032 / 426 = 2519), clamped to 150 %.
    { "FullHd", 1920, 1080, 1560 },
    // min (1350, 1040 * 672 / 426 = 1640).
    { "Laptop", 1366, 720, 1350 },
    // min (1264, 1040 * 752 / 426 = 1835).
    { "NarrowButTall", 1280, 800, 1264 },
    // Height-bound: 1040 * 652 / 426 = 1591, above 150 %.
    { "ShortWide", 2560, 700, 1560 },
    // 1040 * 552 / 426 = 1347.
    { "Short", 2560, 600, 1347 },
    // Too small for 75 %: the minimum wins.
    { "Tiny", 640, 480, 780 },
    // A host's scale takes the area in the editor's pixels; the frame allowances stay the display's.
    // min (1904 / 1.5 = 1269.3, 1040 * 1032 / (426 * 1.5) = 1679.6).
    { "FullHdAt150", 1920, 1080, 1269, 1.5f },
    // min (1350 / 1.25 = 1080, 1040 * 672 / (426 * 1.25) = 1312.5).
    { "LaptopAt125", 1366, 720, 1080, 1.25f },
    // 1904 / 2 = 952: 100 % no longer fits.
    { "FullHdAt200", 1920, 1080, 952, 2.0f },
    // 1040 * 552 / (426 * 1.75) = 770.1: the minimum wins.
    { "ShortAt175", 2560, 600, 780, 1.75f },
    { "NoDisplayAt150", 0, 0, 1560, 1.5f },
};
} // namespace

TEST_P (FrameMaximumWidth, FollowsTheUserArea)
{
    const auto& c = GetParam();
    const juce::Rectangle<int> area (0, 0, c.width, c.height);

    EXPECT_EQ (ProductEditor::maximumWidthForUserArea (c.width == 0 ? nullptr : &area, 1040, 426, c.hostScale), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, FrameMaximumWidth, ::testing::ValuesIn (userAreaCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (FrameSize, HeightsFollowTheWidth)
{
    TestEditor editor (processor);

    const std::pair<int, int> table[] { { 780, 320 }, { 1040, 426 }, { 1300, 532 }, { 1560, 639 }, { 1041, 426 }, { 1350, 553 } };

    for (const auto& [width, height] : table)
        EXPECT_EQ (editor.heightForWidth (width), height) << width;
}

TEST_F (FrameSize, OpensAtTheStoredWidthWithinTheLimits)
{
    if (! displayHoldsTheLargestSize())
        GTEST_SKIP() << "the display is too small for the largest size";

    struct Row
    {
        int stored, width, height;
    };

    for (const auto& row : { Row { 500, 780, 320 },
                             Row { 779, 780, 320 },
                             Row { 780, 780, 320 },
                             Row { 1040, 1040, 426 },
                             Row { 1300, 1300, 532 },
                             Row { 2000, largestWidth, largestHeight } })
    {
        processor.lastEditorWidth = row.stored;
        TestEditor editor (processor);

        EXPECT_EQ (editor.getWidth(), row.width) << row.stored;
        EXPECT_EQ (editor.getHeight(), row.height) << row.stored;
        EXPECT_EQ (processor.lastEditorWidth, row.width) << row.stored;
    }
}

TEST_F (FrameSize, ContentAlwaysLaysOutAtItsOwnSize)
{
    if (! displayHoldsTheLargestSize())
        GTEST_SKIP() << "the display is too small for the largest size";

    TestEditor editor (processor);

    for (auto scale : { 0.75f, 1.0f, 1.25f, 10.0f })
    {
        editor.setWindowScale (scale);
        const auto* content = editor.getContent();
        ASSERT_NE (content, nullptr);
        EXPECT_EQ (content->getBounds(), juce::Rectangle<int> (0, 0, 1040, 426));
        EXPECT_FLOAT_EQ (content->getTransform().mat00, static_cast<float> (editor.getWidth()) / 1040.0f);
        EXPECT_FLOAT_EQ (content->getTransform().mat11, static_cast<float> (editor.getWidth()) / 1040.0f);
        // The knobs therefore keep their layout.
        EXPECT_EQ (editor.testContent->knobs[0]->getBounds(), juce::Rectangle<int> (180, 173, 80, 80));
    }

    editor.setWindowScale (0.75f);
    EXPECT_EQ (editor.getBounds().getWidth(), 780);
    EXPECT_EQ (editor.getHeight(), 320);
    editor.setWindowScale (10.0f);
    EXPECT_EQ (editor.getWidth(), largestWidth);
    EXPECT_EQ (editor.getHeight(), largestHeight);
}

TEST_F (FrameSize, AReopenedEditorKeepsItsInstancesWidth)
{
    QuillmontAudioProcessor otherProcessor;

    {
        TestEditor editor (processor);
        editor.setWindowScale (1.25f);
        TestEditor other (otherProcessor);
        other.setWindowScale (0.75f);
    }

    TestEditor reopened (processor);
    TestEditor otherReopened (otherProcessor);
    EXPECT_EQ (reopened.getWidth(), 1300);
    EXPECT_EQ (reopened.getHeight(), 532);
    EXPECT_EQ (otherReopened.getWidth(), 780);
}

TEST_F (FrameSize, ResizeLimitsSpanTheAllowedWidths)
{
    if (! displayHoldsTheLargestSize())
        GTEST_SKIP() << "the display is too small for the largest size";

    TestEditor editor (processor);
    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    EXPECT_EQ (constrainer->getMinimumWidth(), 780);
    EXPECT_EQ (constrainer->getMinimumHeight(), 320);
    EXPECT_EQ (constrainer->getMaximumWidth(), largestWidth);
    EXPECT_EQ (constrainer->getMaximumHeight(), largestHeight);
    // The frame's own checkBounds gives every size; a fixed ratio would have the framework compute
    // heights in single precision and round them up (1040 x 427, 782 x 320).
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 0.0);
    EXPECT_TRUE (editor.isResizable());
}

namespace
{
struct DragCase
{
    const char* name;
    juce::Rectangle<int> proposed;
    bool top, left, bottom, right;
    juce::Rectangle<int> expected;
};

std::ostream& operator<< (std::ostream& os, const DragCase& c)
{
    return os << c.name;
}

class FrameDrag : public FrameTest, public ::testing::WithParamInterface<DragCase>
{
};

// The editor starts at (0, 0, 1040, 426); heights follow the width (426 / 1040 of it, rounded), which
// a drag of the top or bottom edge alone takes from the height (1040 x 532 / 426 = 1298.8).
const DragCase dragCases[] = {
    { "CornerWidthLeads", { 0, 0, 1000, 500 }, false, false, true, true, { 0, 0, 1000, 410 } },
    { "CornerRoundsToNearestNotUp", { 0, 0, 782, 100 }, false, false, true, true, { 0, 0, 782, 320 } },
    { "CornerBelowTheMinimum", { 0, 0, 500, 200 }, false, false, true, true, { 0, 0, 780, 320 } },
    { "CornerBeyondTheMaximum", { 0, 0, 5000, 3000 }, false, false, true, true, { 0, 0, largestWidth, largestHeight } },
    { "BottomEdgeHeightLeads", { 0, 0, 1040, 532 }, false, false, true, false, { 0, 0, 1299, 532 } },
    { "TopEdgeKeepsTheBottom", { 10, 0, 1040, 526 }, true, false, false, false, { 10, 0, 1284, 526 } },
    { "LeftEdgeKeepsTheRight", { -100, 0, 1140, 426 }, false, true, false, false, { -100, 0, 1140, 467 } },
};
} // namespace

TEST_P (FrameDrag, KeepsTheFramesSizes)
{
    const auto& c = GetParam();

    if (c.expected.getWidth() == largestWidth && ! displayHoldsTheLargestSize())
        GTEST_SKIP() << "the display is too small for the largest size";

    TestEditor editor (processor);
    auto bounds = c.proposed;
    editor.getConstrainer()->checkBounds (bounds, editor.getBounds(), {}, c.top, c.left, c.bottom, c.right);

    EXPECT_EQ (bounds, c.expected);
}

INSTANTIATE_TEST_SUITE_P (Table, FrameDrag, ::testing::ValuesIn (dragCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (FrameSize, AHostSizeItDoesNotKeepIsBroughtBackAfterTheCall)
{
    // The sizes a host may give the window from 1040 x 426 without asking the frame, and where the
    // frame takes it once the host's call has returned. A size too small for the editor in both
    // directions goes back to the size it had. The window is not on screen, so none of the sizes
    // becomes the remembered width.
    struct Row
    {
        int width, height, expectedWidth, expectedHeight;
    };

    for (const auto& row : { Row { 1000, 500, 1000, 410 },
                             Row { 1040, 532, 1299, 532 }, // the width kept: a height drag
                             Row { 1040, 300, 780, 320 },
                             Row { 600, 500, 780, 320 },
                             Row { 600, 246, 1040, 426 },
                             Row { 1, 1, 1040, 426 },
                             Row { 1041, 426, 1041, 426 } })
    {
        processor.lastEditorWidth = 1040;
        TestEditor editor (processor);
        editor.setSize (row.width, row.height);

        // Nothing changes inside the host's call.
        EXPECT_EQ (editor.getWidth(), row.width) << row.width << " x " << row.height;
        EXPECT_EQ (editor.getHeight(), row.height) << row.width << " x " << row.height;

        kittest::flushMessageLoop();
        EXPECT_EQ (editor.getWidth(), row.expectedWidth) << row.width << " x " << row.height;
        EXPECT_EQ (editor.getHeight(), row.expectedHeight) << row.width << " x " << row.height;
        EXPECT_EQ (processor.lastEditorWidth, 1040) << row.width << " x " << row.height;
    }
}

TEST_F (FrameSize, ASideAHostHoldsIsNoDragOfIt)
{
    // A host that gives its window's size without asking the frame, while a window manager drags
    // one edge and holds the other side at its size when the drag began: a size that repeats a side
    // the frame answered otherwise is the host lagging behind the frame's answer, not a drag of
    // that side.
    TestEditor editor (processor);

    struct Row
    {
        int width, height, expectedWidth, expectedHeight;
    };

    for (const auto& row : { Row { 1300, 426, 1300, 532 }, // the side edge dragged
                             Row { 1300, 426, 1300, 532 }, // the height it held: no drag of the bottom edge
                             Row { 1400, 532, 1400, 573 }, // the host took the frame's height
                             Row { 1400, 426, 1400, 573 },
                             Row { 1400, 600, 1465, 600 }, // a new height: the bottom edge dragged (1464.8)
                             Row { 1400, 620, 1514, 620 }, // the width it held: no drag of the side (1513.6)
                             Row { 1500, 620, 1500, 614 } }) // a new width: the side dragged again
    {
        editor.setSize (row.width, row.height);
        kittest::flushMessageLoop();
        EXPECT_EQ (editor.getWidth(), row.expectedWidth) << row.width << " x " << row.height;
        EXPECT_EQ (editor.getHeight(), row.expectedHeight) << row.width << " x " << row.height;
    }
}

TEST_F (FrameSize, UnderAHostScaleAWidthTheDisplayForcedIsNotRemembered)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr || display->userArea != juce::Rectangle<int> (0, 0, 1920, 1080))
        GTEST_SKIP() << "the widths are those of the 1920 x 1080 display that scripts/test.sh provides";

    // A host's scale of 2 leaves room for 952 of the editor's pixels on that display. The window
    // shows the user's width clamped to that, and the user's width comes back with scale 1; a menu
    // size chosen under the scale is the user's.
    struct Row
    {
        int userWidth;
        float menuScaleUnderTheHostScale; // 0: none chosen
        int widthUnder, widthBack;
    };

    for (const auto& row : { Row { 1300, 0.0f, 952, 1300 },
                             Row { 1040, 0.0f, 952, 1040 },
                             Row { 900, 0.0f, 900, 900 },
                             Row { 1300, 10.0f, 952, 952 }, // "Fit to screen"
                             Row { 1300, 0.75f, 780, 780 } })
    {
        const auto name = juce::String (row.userWidth) + " with menu scale " + juce::String (row.menuScaleUnderTheHostScale);
        processor.lastEditorWidth = row.userWidth;
        TestEditor editor (processor);

        editor.setScaleFactor (2.0f);
        kittest::flushMessageLoop();

        if (row.menuScaleUnderTheHostScale > 0.0f)
            editor.setWindowScale (row.menuScaleUnderTheHostScale);

        EXPECT_EQ (editor.getWidth(), row.widthUnder) << name;
        EXPECT_EQ (editor.getHeight(), editor.heightForWidth (row.widthUnder)) << name;

        editor.setScaleFactor (1.0f);
        kittest::flushMessageLoop();
        EXPECT_EQ (editor.getWidth(), row.widthBack) << name;
        EXPECT_EQ (editor.getHeight(), editor.heightForWidth (row.widthBack)) << name;
        EXPECT_EQ (processor.lastEditorWidth, row.widthBack) << name;
    }
}

//==============================================================================
namespace
{
struct KeyCase
{
    const char* name;
    int keyCode;
    int modifiers;
    bool consumed;
    float expectedWidth; // after one edit to 0.5 and one undo: 1.0 is undone, 0.5 redone
};

std::ostream& operator<< (std::ostream& os, const KeyCase& c)
{
    return os << c.name;
}

class FrameUndoKeys : public FrameTest, public ::testing::WithParamInterface<KeyCase>
{
};

constexpr int ctrl = juce::ModifierKeys::commandModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

const KeyCase undoKeyCases[] = {
    { "CtrlZUndoes", 'z', ctrl, true, 1.0f },
    { "CtrlCapitalZUndoes", 'Z', ctrl, true, 1.0f },
    { "CtrlAltZUndoes", 'z', ctrl | alt, true, 1.0f },
    { "CtrlShiftZRedoes", 'Z', ctrl | shift, true, 0.5f },
    { "CtrlYRedoes", 'y', ctrl, true, 0.5f },
    { "CtrlCapitalYRedoes", 'Y', ctrl, true, 0.5f },
    { "ZAloneIsNotConsumed", 'z', 0, false, 0.5f },
    { "ShiftZIsNotConsumed", 'Z', shift, false, 0.5f },
    { "CtrlQIsNotConsumed", 'q', ctrl, false, 0.5f },
};
} // namespace

TEST_P (FrameUndoKeys, DriveTheEditHistory)
{
    const auto& c = GetParam();
    TestEditor editor (processor);
    editor.setParameterValue ("Width 1", 0.5f);

    // Redo cases start with one step undone, so that there is something to redo.
    const bool redoCase = c.consumed && c.expectedWidth < 0.75f;

    if (redoCase)
    {
        ASSERT_TRUE (history.undo());
    }

    EXPECT_EQ (editor.keyPressed (juce::KeyPress (c.keyCode, juce::ModifierKeys (c.modifiers), 0)), c.consumed);
    EXPECT_FLOAT_EQ (plainValue ("Width 1"), c.expectedWidth);
}

INSTANTIATE_TEST_SUITE_P (Table, FrameUndoKeys, ::testing::ValuesIn (undoKeyCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (FrameKeys, UndoKeysAreConsumedWithNothingToDo)
{
    TestEditor editor (processor);

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('y', ctrl, 0)));
    EXPECT_EQ (undoSteps(), 0u);
}

//==============================================================================
TEST_F (FrameLifecycle, SetParameterValueIsOneSnappedUndoStep)
{
    TestEditor editor (processor);

    editor.setParameterValue ("Master Gain (Pre)", 3.04f);
    EXPECT_NEAR (plainValue ("Master Gain (Pre)"), 3.0f, 1.0e-4f);
    EXPECT_EQ (undoSteps(), 1u);

    editor.setParameterValue ("No Such Parameter", 1.0f);
    editor.setParameterValue ("Master Gain (Pre)", 3.0f); // no change: no step
    EXPECT_EQ (undoSteps(), 1u);
}

TEST_F (FrameLifecycle, FeedsAndLookAndFeelLiveWithTheEditor)
{
    {
        TestEditor editor (processor);
        EXPECT_TRUE (processor.getInputScope().active.load());
        EXPECT_TRUE (processor.getOutputScope().active.load());

        EXPECT_NE (dynamic_cast<mw::ui::MurkwellLookAndFeel*> (&editor.getLookAndFeel()), nullptr);
        EXPECT_NE (dynamic_cast<mw::ui::MurkwellLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        // Each editor has a look-and-feel of its own, not the process-wide default.
        EXPECT_NE (&editor.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
        EXPECT_EQ (&editor.testContent->knobs[0]->getLookAndFeel(), &editor.getLookAndFeel());
    }

    EXPECT_FALSE (processor.getInputScope().active.load());
    EXPECT_FALSE (processor.getOutputScope().active.load());
    EXPECT_EQ (dynamic_cast<mw::ui::MurkwellLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (FrameLifecycle, EveryTickRefreshesThenFollowsTheTooltipPreference)
{
    QuillmontAudioProcessor otherProcessor;
    TestEditor editor (processor);
    TestEditor other (otherProcessor);
    ASSERT_NE (editor.getTooltipWindow(), nullptr);
    ASSERT_NE (other.getTooltipWindow(), nullptr);
    EXPECT_EQ (editor.getTooltipWindow()->getParentComponent(), &editor);

    EXPECT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return editor.refreshes >= 3; }));

    // Switched off in one editor: gone there at once, and from the other within a tick.
    editor.handleOptionsMenuResult (ProductEditor::showTooltipsId);
    EXPECT_FALSE (preferences().showTooltips);
    EXPECT_EQ (editor.getTooltipWindow(), nullptr);
    EXPECT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return other.getTooltipWindow() == nullptr; }));

    other.handleOptionsMenuResult (ProductEditor::showTooltipsId);
    EXPECT_TRUE (preferences().showTooltips);
    EXPECT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return editor.getTooltipWindow() != nullptr; }));
}

//==============================================================================
TEST_F (FrameAbout, ShowsOnePanelWithNameAndVersionOverTheWindow)
{
    TestEditor editor (processor);
    editor.showAbout();

    auto* panel = editor.getAboutPanel();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getParentComponent(), &editor);
    EXPECT_EQ (panel->getBounds(), editor.getLocalBounds());
    EXPECT_EQ (panel->getInfo().name, "Quillmont");
    EXPECT_EQ (panel->getInfo().version, "1.0.1");
    EXPECT_EQ (panel->getCardBounds(), juce::Rectangle<int> (290, 33, 460, 360));

    editor.showAbout();
    EXPECT_EQ (editor.getAboutPanel(), panel);

    // The panel follows the window, unscaled.
    editor.setWindowScale (0.75f);
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 780, 320));
    EXPECT_EQ (panel->getCardBounds(), juce::Rectangle<int> (160, 20, 460, 280));
}

namespace
{
struct CloseCase
{
    const char* name;
    std::function<bool (kelo::AboutPanel&)> act; // returns whether the event was consumed
    bool consumed;
    bool closes;
};

std::ostream& operator<< (std::ostream& os, const CloseCase& c)
{
    return os << c.name;
}

class FrameAboutClose : public FrameTest, public ::testing::WithParamInterface<CloseCase>
{
};

bool press (kelo::AboutPanel& panel, int keyCode, int modifiers)
{
    return panel.keyPressed (juce::KeyPress (keyCode, juce::ModifierKeys (modifiers), 0));
}

const CloseCase closeCases[] = {
    { "Escape", [] (kelo::AboutPanel& p)
      { return press (p, juce::KeyPress::escapeKey, 0); },
      true,
      true },
    { "Return", [] (kelo::AboutPanel& p)
      { return press (p, juce::KeyPress::returnKey, 0); },
      true,
      true },
    { "ShiftEscapeConsumedOnly", [] (kelo::AboutPanel& p)
      { return press (p, juce::KeyPress::escapeKey, shift); },
      true,
      false },
    { "OtherKeyConsumedOnly", [] (kelo::AboutPanel& p)
      { return press (p, 'a', 0); },
      true,
      false },
    { "CtrlZPassesToTheEditor", [] (kelo::AboutPanel& p)
      { return press (p, 'z', ctrl); },
      false,
      false },
    { "Click",
      [] (kelo::AboutPanel& p)
      {
          p.mouseUp (kittest::makeMouseEvent (p, { 20.0f, 20.0f }));
          return true;
      },
      true,
      true },
};
} // namespace

TEST_P (FrameAboutClose, ClosesAsynchronouslyOnEscapeReturnOrClick)
{
    const auto& c = GetParam();
    TestEditor editor (processor);
    editor.showAbout();
    ASSERT_NE (editor.getAboutPanel(), nullptr);

    EXPECT_EQ (c.act (*editor.getAboutPanel()), c.consumed);
    // Never deleted inside its own handler.
    EXPECT_NE (editor.getAboutPanel(), nullptr);

    kittest::flushMessageLoop();
    EXPECT_EQ (editor.getAboutPanel() == nullptr, c.closes);
}

INSTANTIATE_TEST_SUITE_P (Table, FrameAboutClose, ::testing::ValuesIn (closeCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (FrameAbout, CloseRequestsAfterTheEditorClosedDoNothing)
{
    auto editor = std::make_unique<TestEditor> (processor);
    editor->showAbout();
    editor->getAboutPanel()->closeAsync();
    editor->getAboutPanel()->closeAsync();
    editor.reset();

    kittest::flushMessageLoop();
    SUCCEED();
}
