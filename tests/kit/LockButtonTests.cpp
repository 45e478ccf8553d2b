/*
 * Tests LockButton: its name, tooltip and title come from the label given at construction and from
 * its owner's isLocked answer. updateLockState returns true only when that answer changed since
 * the last refresh. A click calls onToggle and refreshes the texts at once, and painting uses
 * lockedFill when locked and unlockedFill otherwise.
 */
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "LockButton.h"
#include "Palette.h"

#include <gtest/gtest.h>

namespace
{
// The two tooltip texts for the label "Input".
const juce::String unlockedTip = "Lock Input: kept as it is when you change presets";
const juce::String lockedTip = "Locked: Input (kept when you change presets). Click to unlock.";

using testsupport::clickButton;

TEST (LockButton, StartsUnlockedWithItsNameAndTooltip)
{
    mw::ui::LockButton button ("Input");

    EXPECT_EQ (button.getName(), "Lock Input");
    EXPECT_EQ (button.getTooltip(), unlockedTip);
    EXPECT_FALSE (button.getWantsKeyboardFocus());
}

TEST (LockButton, UpdateReportsOnlyChangesOfTheOwnersAnswer)
{
    mw::ui::LockButton button ("Input");
    bool locked = false;

    // Without an isLocked function it is unlocked and stays so.
    EXPECT_FALSE (button.updateLockState());
    EXPECT_EQ (button.getTooltip(), unlockedTip);

    button.isLocked = [&]
    { return locked; };

    // The title stays empty until the first change, then reads "Unlock Input" or "Lock Input";
    // changed is true only on the two transitions.
    const struct
    {
        bool locked;
        bool changed;
        const char* tooltip;
        const char* title;
    } steps[] { { false, false, "Lock Input: kept as it is when you change presets", "" },
                { true, true, "Locked: Input (kept when you change presets). Click to unlock.", "Unlock Input" },
                { true, false, "Locked: Input (kept when you change presets). Click to unlock.", "Unlock Input" },
                { false, true, "Lock Input: kept as it is when you change presets", "Lock Input" } };

    for (const auto& step : steps)
    {
        locked = step.locked;
        EXPECT_EQ (button.updateLockState(), step.changed) << "locked " << step.locked;
        EXPECT_EQ (button.getTooltip(), step.tooltip);
        EXPECT_EQ (button.getTitle(), step.title);
    }
}

using LockButtonOnProcessor = kittest::ProcessorFixture;

TEST_F (LockButtonOnProcessor, ClickFlipsTheOwnersLockAndTheTextsFollowAtOnce)
{
    mw::ui::LockButton button ("Input");
    // The input lock is the bit at inputGainLock in the processor's lock mask.
    const auto inputLocked = [this]
    { return (processor.getPresetLocks() & (1 << QuillmontAudioProcessor::inputGainLock)) != 0; };
    button.isLocked = inputLocked;
    button.onToggle = [&]
    { processor.setPresetLock (QuillmontAudioProcessor::inputGainLock, ! inputLocked()); };

    // The click both flips the lock through onToggle and updates the texts, so the refresh after
    // it reports no change.
    clickButton (button);
    EXPECT_TRUE (inputLocked());
    EXPECT_EQ (button.getTooltip(), lockedTip);
    EXPECT_EQ (button.getTitle(), "Unlock Input");

    // The refresh that follows finds nothing new.
    EXPECT_FALSE (button.updateLockState());

    // A lock changed elsewhere (the preset-lock menu) shows on the next refresh.
    processor.setPresetLocks (0);
    EXPECT_TRUE (button.updateLockState());
    EXPECT_EQ (button.getTooltip(), unlockedTip);
}

TEST (LockButton, ClickWithoutIsLockedStillTellsTheOwner)
{
    mw::ui::LockButton button ("Output");
    int toggles = 0;
    button.onToggle = [&]
    { ++toggles; };

    clickButton (button);
    EXPECT_EQ (toggles, 1);
    // With no isLocked the texts stay unlocked even though onToggle ran.
    EXPECT_EQ (button.getTooltip(), "Lock Output: kept as it is when you change presets");
}

TEST (LockButton, LockedAndUnlockedBackgrounds)
{
    const auto unlockedFill = mw::ui::Palette::buttonFill;

    const struct
    {
        bool locked;
        juce::Colour fill;
        juce::Colour expected;
    } cases[] { { true, juce::Colours::transparentBlack, mw::ui::Palette::lockedFill },
                { false, juce::Colours::transparentBlack, juce::Colours::transparentBlack },
                { false, unlockedFill, unlockedFill } };

    for (const auto& c : cases)
    {
        mw::ui::LockButton button ("Input");
        button.setSize (20, 18);
        // Captures the case by reference; each button is destroyed within its own iteration.
        button.isLocked = [&]
        { return c.locked; };
        button.unlockedFill = c.fill;

        auto image = kittest::makeImage (20, 18);
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);

        // Inside the outline, left of the glyph.
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (2, 9), c.expected, 1)) << "locked " << c.locked;
    }
}
} // namespace
