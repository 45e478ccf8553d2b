// The frequency display in a real window on the X display that the test command provides: a drag
// arrives through the window's peer, with the owner's refresh running between its events.

#include "SiblingTestSupport.h"
#include "sibling/FrequencyDisplay.h"
#include "sibling/SiblingCallbacks.h"

namespace
{
using namespace siblingtest;

/** The owner of a display: a drive dot and a level bar on band 1, and the 33 ms refresh (readState,
    then layoutBandControls) that moves them with their values. */
class RefreshingOwner : private juce::Timer
{
public:
    explicit RefreshingOwner (kelo::testing::SiblingTestHost& host)
    {
        display.host = &host;
        display.parameters = &host.getValueTreeState();
        display.layout.leftMargin = 10.0f;
        display.layout.rightMargin = 10.0f;
        display.layout.topMargin = 10.0f;
        display.layout.bottomMargin = 20.0f;

        auto& dot = display.driveDots[0];
        dot = std::make_unique<mw::ui::DriveDot> (host.parameter (ids::bandDrive (1)), host.parameter (ids::bandLevel (1)), 0, display, "Drive");
        dot->constraint = mw::ui::makeDriveRange();
        dot->levelView = mw::ui::makeLevelViewProvider (host);
        display.addAndMakeVisible (*dot);

        auto& bar = display.levelBars[1];
        bar = std::make_unique<mw::ui::LevelBar> (host.parameter (ids::bandLevel (2)), 1, display, "Level");
        bar->constraint = mw::ui::makeLevelRange();
        bar->levelView = mw::ui::makeLevelViewProvider (host);
        display.addAndMakeVisible (*bar);

        // A plot 190 pixels high.
        display.setSize (320, 220);
        refresh();
        startTimer (33);
    }

    ~RefreshingOwner() override
    {
        stopTimer();
        display.removeFromDesktop();
    }

    void refresh()
    {
        display.state = display.readState();
        display.layoutBandControls();
        ++refreshes;
    }

    mw::ui::FrequencyDisplay display;
    int refreshes = 0;

private:
    void timerCallback() override { refresh(); }
};

class FrequencyDisplayOnDisplay : public HostFixture
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display (scripts/test.sh provides one)";
    }

    /** The window system's events for a press at `from`, `steps` moves of `step` pixels with the
        button held, and the release; after each move the owner's refresh has run at least once. */
    static void dragThroughPeer (RefreshingOwner& owner, juce::Point<float> from, juce::Point<float> step, int steps)
    {
        auto* peer = owner.display.getPeer();
        ASSERT_NE (peer, nullptr);

        auto time = juce::Time::currentTimeMillis();
        const auto send = [&] (juce::Point<float> position, juce::ModifierKeys buttons)
        {
            time += 20;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, buttons, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        };

        const auto held = juce::ModifierKeys::leftButtonModifier;
        send (from, {});
        send (from, held);
        auto pointer = from;

        for (int k = 0; k < steps; ++k)
        {
            pointer += step;
            send (pointer, held);

            const auto before = owner.refreshes;
            ASSERT_TRUE (testsupport::runMessageLoopUntil ([&]
                                                           { return owner.refreshes > before; }));
        }

        send (pointer, {});
    }
};

TEST_F (FrequencyDisplayOnDisplay, DotAndBarFollowThePointerWhileTheOwnerRefreshes)
{
    RefreshingOwner owner (host);
    owner.display.setTopLeftPosition (40, 40);
    owner.display.addToDesktop (0);
    owner.display.setVisible (true);
    ASSERT_NE (owner.display.getPeer(), nullptr);
    testsupport::flushMessageLoop();

    // 40 pixels up in ten moves of 4: the drive moves 40 dB per plot height (8.4 dB, snapped to
    // 0.1 dB); the level moves along its scale, linear from 0 dB (18/66 of the plot under its top)
    // to +12 dB at the top.
    dragThroughPeer (owner, owner.display.driveDots[0]->getBounds().getCentre().toFloat(), { 0.0f, -4.0f }, 10);
    EXPECT_NEAR (plainValue (ids::bandDrive (1)), 8.4f, 0.01f);

    dragThroughPeer (owner, owner.display.levelBars[1]->getBounds().getCentre().toFloat(), { 0.0f, -4.0f }, 10);
    EXPECT_NEAR (plainValue (ids::bandLevel (2)), (40.0f / 190.0f) / (18.0f / 66.0f) * 12.0f, 0.01f);

    EXPECT_EQ (undoSteps(), 2u);
}
} // namespace
