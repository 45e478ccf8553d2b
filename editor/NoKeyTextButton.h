#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A text button that never takes the keyboard focus and never consumes a key, so the editor's
    undo and redo keys keep working however the user has clicked around the header. */
class NoKeyTextButton : public juce::TextButton
{
public:
    NoKeyTextButton();
    ~NoKeyTextButton() override;

    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoKeyTextButton)
};
