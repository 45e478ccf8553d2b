// The content in a real window on the X display: what depends on a native window (keyboard focus).
#include "EditorTestSupport.h"
#include "QuillmontContent.h"

#include <gtest/gtest.h>

namespace
{
bool haveDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

/** Presses and releases the left button at a point of the peer's component, as the window system does. */
void clickAt (juce::ComponentPeer& peer, juce::Point<float> position)
{
    const auto now = juce::Time::currentTimeMillis();
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now + 20);
}
} // namespace

TEST (ContentOnDisplay, BypassTakesNoFocusFromAClickButStaysReachableByTab)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    QuillmontAudioProcessor processor;
    QuillmontContent content (processor, [] {});
    content.setTopLeftPosition (20, 20);
    ASSERT_TRUE (qmtest::showOnDisplay (content)) << "the window was never mapped";

    auto* peer = content.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto bypassCentre = content.bypassButton.getBounds().getCentre().toFloat();
    clickAt (*peer, bypassCentre);
    // Whatever the click posted (focus changes among it) has run.
    testsupport::flushMessageLoop();

    EXPECT_TRUE (content.bypassButton.getToggleState()) << "the click reached the button";
    EXPECT_FALSE (content.bypassButton.hasKeyboardFocus (false)) << "no focus (and so no ring) after a click";

    // Keyboard navigation still reaches it: the focus ring belongs to Tab.
    EXPECT_TRUE (content.bypassButton.getWantsKeyboardFocus());
    content.bypassButton.grabKeyboardFocus();
    EXPECT_TRUE (content.bypassButton.hasKeyboardFocus (false));

    content.removeFromDesktop();
}
