#pragma once

#include "NoKeyTextButton.h"

#include <functional>

/** The undo, redo, previous-preset and next-preset buttons of the preset bar. */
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

    explicit IconButton (int kind);
    ~IconButton() override;

    const int kind;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

/** The preset bar's name button: the button text is the preset name, `counterText` its position
    among all presets ("2 / 16"). */
class PresetNameButton : public NoKeyTextButton
{
public:
    PresetNameButton();
    ~PresetNameButton() override;

    juce::String counterText;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameButton)
};

/** The button that opens the preset-lock menu; shows how many locks are active. */
class LockMenuButton : public NoKeyTextButton
{
public:
    LockMenuButton();
    ~LockMenuButton() override;

    /** Number of active preset locks; may be empty (then 0). */
    std::function<int()> getLockCount;
    /** The count the button was last repainted for; kept by the editor's refresh. */
    int lastLockCount = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LockMenuButton)
};
