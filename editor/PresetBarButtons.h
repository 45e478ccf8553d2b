#pragma once

#include "NoKeyTextButton.h"

#include <functional>

/** A header button that draws one small icon instead of text: the undo and redo arrows and the
    previous and next preset triangles. The icon is drawn at the size of the shorter side, centred,
    and fades to 35 % when the button is disabled.
*/
class IconButton : public NoKeyTextButton
{
public:
    enum Kind
    {
        undo = 0,
        redo = 1,
        previous = 2,
        next = 3
    };

    explicit IconButton (int kindToDraw);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const int kind;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** The preset bar's name button: the current preset's name (its button text) on the left and its
    position counter, such as "2 / 16", right-aligned. A name too long for the space left of the
    counter ends in an ellipsis; it is never squeezed, and the counter keeps its full width.
*/
class PresetNameButton : public NoKeyTextButton
{
public:
    PresetNameButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The box the name is fitted into and the box the counter is right-aligned in, for the
        button's current size and counter. */
    juce::Rectangle<int> getNameArea() const;
    juce::Rectangle<float> getCounterArea() const;

    /** The position counter; empty when the preset is not in the list. Written by the preset menu's
        update, which repaints the button when it changes. */
    juce::String counterText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameButton)
};

/** The preset-lock menu button: a padlock, the number of active preset locks and a drop-down
    chevron. With any lock active it turns amber with a closed padlock and the count; with none it
    is a plain button with an open padlock and no digit.
*/
class LockMenuButton : public NoKeyTextButton
{
public:
    LockMenuButton();

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The number of active preset locks; the button shows 0 while this is empty. */
    std::function<int()> getLockCount;
    /** The count the button was last repainted for, -1 before the first refresh; kept by the
        content's refresh, which repaints the button only when the count changes. */
    int lastLockCount = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockMenuButton)
};
