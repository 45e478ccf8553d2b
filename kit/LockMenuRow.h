#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mw::ui
{
/** One row of a preset-lock menu: a padlock, a label and, while the lock is set, the tag "locked".

    The row is not triggered by the menu, so clicking it flips the lock and leaves the menu open;
    the menu window repaints as a whole so every row shows the new state. The row keeps no lock
    state of its own: it asks `isLocked` on every paint, so it always shows the owner's truth.
    Both function objects must be set. The menu owns its rows and destroys them when it closes.
*/
class LockMenuRow : public juce::PopupMenu::CustomComponent
{
public:
    LockMenuRow (juce::String label, std::function<bool()> isLocked, std::function<void()> onToggle);
    ~LockMenuRow() override;

    /** Flips the lock when the button is released inside the row; a release outside does nothing. */
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    static constexpr int idealWidth = 230;
    static constexpr int idealHeight = 26;

    const juce::String label;
    const std::function<bool()> isLocked;
    const std::function<void()> onToggle;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockMenuRow)
};
} // namespace mw::ui
