#pragma once

#include "PanelStyle.h"

namespace mw::ui
{
/** The sibling product's effect tab bar: "Crush", "Chorus" and "Reverb" side by side, each label
    in its effect's colour. A click picks the tab under the mouse; the left and right arrows step
    round the three; Space or Return re-selects the current tab. Picking another tab calls
    `onChange`, picking the current one `onReselect`. Message thread only.
*/
class EffectTabs : public juce::Component
{
public:
    EffectTabs();
    ~EffectTabs() override;

    /** Selects a tab (clamped to 0 to 2): a new one is stored, repainted and reported to
        `onChange`; the current one is reported to `onReselect`. */
    void select (int tab);

    /** Shows a tab as selected without reporting it: for owners that follow a parameter. */
    void showSelected (int tab);

    int getSelected() const noexcept { return selected; }
    /** The tab under the mouse, or -1. */
    int getHovered() const noexcept { return hovered; }

    /** The tab at a point, or -1 between and outside the tabs. */
    int tabAt (juce::Point<float> point) const;
    /** Tab i's column: (w - 4) / 3 wide, 2 px from its neighbours, the full height. */
    juce::Rectangle<float> tabBounds (int tab) const;

    std::function<void (int)> onChange;
    std::function<void()> onReselect;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    void setHovered (int tab);

    int selected = 0;
    int hovered = -1;
    bool keyboardFocused = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectTabs)
};
} // namespace mw::ui
