// The editor frame in a real window on the X display that the test command provides: what needs a
// window peer (a shown popup menu, the tooltip window's mouse tracking) and the screenshots that
// people look at.

#include "FrameTestSupport.h"
#include "ImageTestHelpers.h"

#include <gtest/gtest.h>

using kittest::TestEditor;

namespace
{
/** An editor shown in a window of its own at a fixed place on the display. */
class FrameOnDisplay : public kittest::ProcessorFixture
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display (scripts/test.sh provides one)";

        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);

        processor.getLevelViewPreferences()->showTooltips = true;
        setPlainValue ("Master Width", 0.7f);
        setPlainValue ("Spread Amount", 0.35f);
        setPlainValue ("Master Gain (Pre)", 6.0f);
        setPlainValue ("MasterGain (Post)", -4.0f);

        editor = std::make_unique<TestEditor> (processor);
        ASSERT_TRUE (kittest::showInWindow (*editor));
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        kittest::flushMessageLoop();
    }

    /** Moves the pointer over a point of the editor. */
    void moveMouseTo (juce::Point<int> editorPosition) { testsupport::movePointerTo (*editor, editorPosition.toFloat()); }

    /** The first shown desktop window other than the editor: the popup menu. */
    static juce::Component* findMenuWindow (juce::Component* except)
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != except && window->isShowing())
                return window;

        return nullptr;
    }

    static void writePng (const juce::Image& image, const juce::String& name)
    {
        const juce::File folder (QUILLMONT_SCREENSHOT_DIR);
        ASSERT_TRUE (folder.createDirectory());
        const auto file = folder.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    /** Where a knob's cap centre and the end of its value arc appear in the window at a scale. */
    static juce::Point<int> knobCentre (size_t index, float scale)
    {
        return juce::Point<float> (220.0f + 200.0f * static_cast<float> (index), 213.0f).operator* (scale).roundToInt();
    }

    /** How long a test waits for a tooltip: far past the delay, for a loaded machine whose
        timers and window events run late. */
    static constexpr int tooltipWaitMs = 20000;

    kittest::PreferencesGuard guard { *processor.getLevelViewPreferences() };
    std::unique_ptr<TestEditor> editor;
};
} // namespace

TEST_F (FrameOnDisplay, ScreenshotsAtFullAndThreeQuarterSize)
{
    for (auto [scale, name] : { std::pair<float, const char*> { 1.0f, "frame-100.png" }, { 0.75f, "frame-75.png" } })
    {
        editor->setWindowScale (scale);
        kittest::flushMessageLoop();
        ASSERT_EQ (editor->getWidth(), juce::roundToInt (1040.0f * scale));

        const auto shot = editor->createComponentSnapshot (editor->getLocalBounds());
        writePng (shot, name);

        // The content's background fills the window, and each knob's cap sits where the scaled
        // layout puts it: lighter than the background.
        EXPECT_TRUE (kittest::coloursNear (shot.getPixelAt (5, shot.getHeight() - 5), mw::ui::Palette::contentBackground, 2)) << name;

        for (size_t i = 0; i < 4; ++i)
        {
            const auto centre = knobCentre (i, scale);
            EXPECT_GT (shot.getPixelAt (centre.x, centre.y).getBrightness(), 0.2f) << name << " knob " << i;
        }

        // The Options button's outline lies inside the scaled button bounds.
        const auto button = editor->getLocalArea (&editor->testContent->options, editor->testContent->options.getLocalBounds().toFloat());
        const auto expected = juce::Rectangle<float> (950.0f, 12.0f, 78.0f, 26.0f) * scale;
        EXPECT_NEAR (button.getX(), expected.getX(), 1.0f) << name;
        EXPECT_NEAR (button.getY(), expected.getY(), 1.0f) << name;
        EXPECT_NEAR (button.getRight(), expected.getRight(), 1.0f) << name;
        EXPECT_NEAR (button.getBottom(), expected.getBottom(), 1.0f) << name;
    }
}

TEST_F (FrameOnDisplay, RemembersAWidthOnlyOnScreen)
{
    ASSERT_EQ (processor.lastEditorWidth, 1040);

    // A host's size while the window is not on screen is not remembered...
    editor->setVisible (false);
    editor->setSize (1300, 600);
    kittest::flushMessageLoop();
    EXPECT_EQ (editor->getBounds().getWidth(), 1300);
    EXPECT_EQ (editor->getHeight(), 532);
    EXPECT_EQ (processor.lastEditorWidth, 1040);

    // ...until the editor shows at it.
    editor->setVisible (true);
    EXPECT_EQ (processor.lastEditorWidth, 1300);

    // On screen, the size the editor keeps for a host's size is remembered.
    editor->setSize (1100, 426);
    kittest::flushMessageLoop();
    EXPECT_EQ (editor->getHeight(), 451);
    EXPECT_EQ (processor.lastEditorWidth, 1100);
}

TEST_F (FrameOnDisplay, OptionsMenuOpensUnderTheButtonAndDropsItsResultWhenDismissed)
{
    editor->testContent->options.triggerClick();

    juce::Component::SafePointer<juce::Component> menu;
    ASSERT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return (menu = findMenuWindow (editor.get())) != nullptr; }));

    const auto buttonOnScreen = editor->testContent->options.getScreenBounds();
    const auto menuOnScreen = menu->getScreenBounds();
    EXPECT_GE (menuOnScreen.getY(), buttonOnScreen.getBottom() - 2);
    EXPECT_LE (std::abs (menuOnScreen.getX() - buttonOnScreen.getX()), buttonOnScreen.getWidth());
    EXPECT_GT (menuOnScreen.getHeight(), 100);

    // The window and the menu over it, as a user sees them.
    const auto editorOnScreen = editor->getScreenBounds();
    const auto area = editorOnScreen.getUnion (menuOnScreen);
    juce::Image composite (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (composite);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (editor->createComponentSnapshot (editor->getLocalBounds()), editorOnScreen.getX() - area.getX(), editorOnScreen.getY() - area.getY());
        g.drawImageAt (menu->createComponentSnapshot (menu->getLocalBounds()), menuOnScreen.getX() - area.getX(), menuOnScreen.getY() - area.getY());
    }
    writePng (composite, "frame-options-menu.png");

    const auto tooltipsBefore = processor.getLevelViewPreferences()->showTooltips;
    const auto widthBefore = editor->getWidth();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return findMenuWindow (editor.get()) == nullptr; }));

    EXPECT_EQ (processor.getLevelViewPreferences()->showTooltips, tooltipsBefore);
    EXPECT_EQ (editor->getWidth(), widthBefore);
    EXPECT_EQ (editor->getAboutPanel(), nullptr);
}

TEST_F (FrameOnDisplay, EditorClosedWhileItsMenuIsOpen)
{
    editor->showOptionsMenu();
    ASSERT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return findMenuWindow (editor.get()) != nullptr; }));

    const auto tooltipsBefore = processor.getLevelViewPreferences()->showTooltips;
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    // A fixed time: what is checked is that no late menu result reaches the preferences.
    kittest::runMessageLoopFor (100);

    EXPECT_EQ (processor.getLevelViewPreferences()->showTooltips, tooltipsBefore);
}

TEST_F (FrameOnDisplay, TooltipAppearsAfterTheDelayAndFollowsThePreference)
{
    auto* tooltips = editor->getTooltipWindow();
    ASSERT_NE (tooltips, nullptr);

    const auto overKnob = editor->getLocalArea (editor->testContent->knobs[0].get(), editor->testContent->knobs[0]->getLocalBounds()).getCentre();
    moveMouseTo (overKnob);
    const auto moved = juce::Time::getMillisecondCounterHiRes();

    ASSERT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return tooltips->isVisible(); },
                                               tooltipWaitMs));
    const auto shownAfter = juce::Time::getMillisecondCounterHiRes() - moved;

    // Never before the pointer has rested for the delay (the window polls, and a loaded machine
    // runs its timer late, so only the lower bound is a property of the editor).
    EXPECT_GE (shownAfter, mw::ui::ProductEditor::tooltipDelayMs - 10);
    EXPECT_EQ (tooltips->getTipFor (*editor->testContent->knobs[0]), "Tip for Master Width");
    writePng (editor->createComponentSnapshot (editor->getLocalBounds()), "frame-tooltip.png");

    // Switched off: the window goes, and resting on another control shows nothing.
    editor->handleOptionsMenuResult (mw::ui::ProductEditor::showTooltipsId);
    EXPECT_EQ (editor->getTooltipWindow(), nullptr);

    const auto overOther = editor->getLocalArea (editor->testContent->knobs[2].get(), editor->testContent->knobs[2]->getLocalBounds()).getCentre();
    moveMouseTo (overOther);
    // A fixed time: no tooltip window may come back while the preference is off.
    kittest::runMessageLoopFor (1200);

    for (auto* child : editor->getChildren())
        EXPECT_EQ (dynamic_cast<juce::TooltipWindow*> (child), nullptr);

    // And on again: the next tick brings it back.
    editor->handleOptionsMenuResult (mw::ui::ProductEditor::showTooltipsId);
    ASSERT_NE (editor->getTooltipWindow(), nullptr);
    moveMouseTo (overKnob);
    EXPECT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return editor->getTooltipWindow()->isVisible(); },
                                               tooltipWaitMs));
}

TEST_F (FrameOnDisplay, FocusRingOnlyAfterTabAndUndoKeysPassThroughAFocusedKnob)
{
    auto& clicked = *editor->testContent->knobs[0];
    auto& tabbed = *editor->testContent->knobs[1];

    // The blue of the ring's top pixel on an 80-pixel knob, where only the ring reaches.
    const auto ringBlue = [] (mw::ui::Knob& knob)
    {
        const auto shot = knob.createComponentSnapshot (knob.getLocalBounds());
        return static_cast<int> (shot.getPixelAt (40, 1).getBlue());
    };

    const auto unfocusedBlue = ringBlue (tabbed);
    const auto clickedUnfocusedBlue = ringBlue (clicked);

    clicked.grabKeyboardFocus();
    ASSERT_TRUE (clicked.hasKeyboardFocus (false));
    EXPECT_FALSE (clicked.shouldDrawFocusRing());
    EXPECT_EQ (ringBlue (clicked), clickedUnfocusedBlue);

    // Tab on to the next knob (the traversal runs left to right).
    clicked.moveKeyboardFocusToSibling (true);
    ASSERT_TRUE (tabbed.hasKeyboardFocus (false));
    EXPECT_TRUE (tabbed.shouldDrawFocusRing());
    EXPECT_FALSE (clicked.shouldDrawFocusRing());
    // Half the pixel is the ring's 1-pixel line: it pulls the pixel far toward the ring's blue.
    EXPECT_GT (ringBlue (tabbed), unfocusedBlue + 60);

    // An arrow key steps the focused knob; Ctrl+Z goes past it to the frame and undoes the step.
    const auto before = tabbed.getParameter().getValue();
    auto* peer = editor->getPeer();
    ASSERT_TRUE (peer->handleKeyPress (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_GT (tabbed.getParameter().getValue(), before);
    ASSERT_TRUE (peer->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ (tabbed.getParameter().getValue(), before);

    tabbed.giveAwayKeyboardFocus();
    EXPECT_FALSE (tabbed.shouldDrawFocusRing());
    EXPECT_EQ (ringBlue (tabbed), unfocusedBlue);
}
