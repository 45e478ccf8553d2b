#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mw::ui
{
/** A small padlock for a preset lock. It is bound to no parameter: it asks its owner whether the
    group is locked and tells it when clicked, and keeps its tooltip and accessibility title in
    step with the answer (`updateLockState`, which the owner's refresh calls on every tick).

    Without an `isLocked` function it shows as unlocked and never changes its texts. Takes no
    keyboard focus. Message thread only.
*/
class LockButton : public juce::Button
{
public:
    /** `groupName` is the name the texts give, for example "Input". */
    explicit LockButton (juce::String groupName);
    ~LockButton() override;

    /** Brings the tooltip and the title in line with `isLocked` and repaints when they changed.
        Returns whether they changed. */
    bool updateLockState();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Whether the group is locked; empty counts as unlocked. */
    std::function<bool()> isLocked;
    /** Flips the lock; called on every click when set. */
    std::function<void()> onToggle;
    /** Background while unlocked; fully transparent draws none. */
    juce::Colour unlockedFill { juce::Colours::transparentBlack };

private:
    bool askLocked() const;

    juce::String groupName;
    /** The lock state that the texts describe now. */
    bool shownLocked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockButton)
};
} // namespace mw::ui
