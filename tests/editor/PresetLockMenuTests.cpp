/*
 * Tests the preset lock popup menu that the editor content builds: its layout, how a mouse release
 * on a row flips one lock bit in the processor, and what rows do once the content is gone. The
 * fixture builds the content over a processor and registers a listener that counts non-parameter
 * state notifications. Each test can then check three things together: the processor's lock mask,
 * the host notification count and the lock button's count. Rows are fetched from the menu by item
 * id and sized before releases are replayed at chosen positions. Locks live in the processor as a
 * bit mask, bit 0 for the Input row and bit 1 for the Output row.
 */
#include "EditorTestSupport.h"
#include "LockMenuRow.h"
#include "MouseEvents.h"
#include "QuillmontContent.h"

#include <gtest/gtest.h>

namespace
{
/** Counts the processor's notifications that its non-parameter state changed, as a host sees them. */
struct HostNotifications : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    // Only non-parameter state changes count, so parameter moves never inflate the figure the
    // tests compare against.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    int count = 0;
};

class PresetLockMenu : public ::testing::Test
{
protected:
    // The listener is attached after the content is built, so nothing the content does to the
    // processor while constructing is counted.
    PresetLockMenu()
    {
        content = std::make_unique<QuillmontContent> (processor, [] {});
        processor.addListener (&notifications);
    }

    // Members are destroyed in reverse order, so notifications goes before processor; the
    // registration has to be removed first.
    ~PresetLockMenu() override { processor.removeListener (&notifications); }

    /** The lock menu's row for a lock bit, sized as the menu shows it. */
    mw::ui::LockMenuRow& row (const juce::PopupMenu& menu, int bit)
    {
        // Item ids run upward from firstLockMenuItemId, one per lock bit, so bit 1 is the id right
        // after the first.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            if (it.getItem().itemID == QuillmontContent::firstLockMenuItemId + bit)
            {
                auto* lockRow = dynamic_cast<mw::ui::LockMenuRow*> (it.getItem().customComponent.get());

                if (lockRow == nullptr)
                    throw std::logic_error ("not a lock row");

                // The menu has not laid the row out, so it is given its ideal size here; the
                // tests' hit positions are judged against this size.
                lockRow->setSize (mw::ui::LockMenuRow::idealWidth, mw::ui::LockMenuRow::idealHeight);
                return *lockRow;
            }
        }

        // Throwing lets a missing row abort only the calling test, with a message.
        throw std::logic_error ("no row");
    }

    static juce::MouseEvent releaseAt (juce::Component& component, juce::Point<float> position)
    {
        // Every release shares the same remaining event fields, so tests differ only in where the
        // button comes up.
        return testsupport::makeMouseEvent (component, position, {}, 1, { 5.0f, 5.0f });
    }

    QuillmontAudioProcessor processor;
    std::unique_ptr<QuillmontContent> content;
    HostNotifications notifications;
};

TEST_F (PresetLockMenu, HasAHeaderAndOneRowPerLock)
{
    const auto menu = content->createLockMenu();
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        auto* lockRow = dynamic_cast<mw::ui::LockMenuRow*> (item.customComponent.get());
        // Each line is "header" or the item id, then the text, the row label and whether the row
        // closes the menu; the expected lines show no row closes it, so the menu stays open across
        // toggles.
        lines.push_back ((item.isSectionHeader ? "header " : std::to_string (item.itemID) + " ") + item.text.toStdString()
                         + (lockRow != nullptr ? " row:" + lockRow->label.toStdString() : "")
                         + (lockRow != nullptr && lockRow->isTriggeredAutomatically() ? " (closes the menu)" : ""));
    }

    EXPECT_EQ (lines, (std::vector<std::string> { "header Kept when changing presets", "100 Input row:Input", "101 Output row:Output" }));
}

TEST_F (PresetLockMenu, ARowFlipsItsLockTellsTheHostOnceAndRefreshesAtOnce)
{
    const auto menu = content->createLockMenu();
    auto& input = row (menu, 0);
    auto& output = row (menu, 1);

    struct Step
    {
        mw::ui::LockMenuRow* row;
        int expectedMask;
    };

    int expectedNotifications = 0;

    // Steps run in order on the same menu: input on (mask 1), input off (0), output on (2), then
    // input on with output still set (3). Each step is one flip and one notification.
    for (const auto& step : { Step { &input, 1 }, Step { &input, 0 }, Step { &output, 2 }, Step { &input, 3 } })
    {
        step.row->mouseUp (releaseAt (*step.row, { 40.0f, 12.0f }));
        ++expectedNotifications;

        EXPECT_EQ (processor.getPresetLocks(), step.expectedMask);
        EXPECT_EQ (notifications.count, expectedNotifications);
        // Rows reflect the new mask at once, without waiting for a refresh.
        EXPECT_EQ (input.isLocked(), (step.expectedMask & 1) != 0);
        EXPECT_EQ (output.isLocked(), (step.expectedMask & 2) != 0);
        // The lock menu button counts the locks before any timer tick.
        EXPECT_EQ (content->lockMenuButton.lastLockCount, (step.expectedMask & 1) + (step.expectedMask >> 1));
    }
}

TEST_F (PresetLockMenu, AReleaseOutsideARowChangesNothing)
{
    const auto menu = content->createLockMenu();
    auto& input = row (menu, 0);

    // The positions are left of the row, below it and near its top right; none lies inside the
    // ideal-sized row, so none toggles.
    for (const auto position : { juce::Point<float> (-2.0f, 12.0f), juce::Point<float> (40.0f, 26.0f), juce::Point<float> (231.0f, 3.0f) })
        input.mouseUp (releaseAt (input, position));

    EXPECT_EQ (processor.getPresetLocks(), 0);
    EXPECT_EQ (notifications.count, 0);
}

TEST_F (PresetLockMenu, ToggleTakesOnlyTheTwoLocksButAlwaysRefreshes)
{
    processor.setPresetLocks (2); // set elsewhere, e.g. by a host restore; no tick yet
    const auto notificationsBefore = notifications.count;

    // Indices -1, 2 and 31 are outside the two lock bits, so the mask and the notification count
    // stay put. The button still refreshes from the mask: a count of 1 reflects the mask 2 set
    // above.
    for (const auto n : { -1, 2, 31 })
        content->togglePresetLock (n);

    EXPECT_EQ (processor.getPresetLocks(), 2);
    EXPECT_EQ (notifications.count, notificationsBefore);
    EXPECT_EQ (content->lockMenuButton.lastLockCount, 1);

    // Flipping bit 1 clears the only lock set: mask 2 becomes 0, with one notification and a count
    // of 0.
    content->togglePresetLock (1);
    EXPECT_EQ (processor.getPresetLocks(), 0);
    EXPECT_EQ (notifications.count, notificationsBefore + 1);
    EXPECT_EQ (content->lockMenuButton.lastLockCount, 0);
}

TEST_F (PresetLockMenu, RowsOfAClosedEditorDoNothing)
{
    const auto menu = content->createLockMenu();
    auto& input = row (menu, 0);
    processor.setPresetLocks (1);
    const auto notificationsBefore = notifications.count;

    content.reset(); // the editor closes while the menu is open

    // After the content is gone, a row reports unlocked although the processor still holds mask 1.
    // Neither its toggle callback nor a release reaches the processor.
    EXPECT_FALSE (input.isLocked());
    input.onToggle();
    input.mouseUp (releaseAt (input, { 40.0f, 12.0f }));
    EXPECT_EQ (processor.getPresetLocks(), 1);
    EXPECT_EQ (notifications.count, notificationsBefore);
}

TEST_F (PresetLockMenu, LocksLiveInTheProcessorNotTheEditor)
{
    content->togglePresetLock (0);
    // A fresh content reads the lock set by the old content from the processor, so its button and
    // rows start with bit 0 locked.
    content = std::make_unique<QuillmontContent> (processor, [] {});

    EXPECT_EQ (content->lockMenuButton.lastLockCount, 1);
    EXPECT_TRUE (row (content->createLockMenu(), 0).isLocked());
}
} // namespace
