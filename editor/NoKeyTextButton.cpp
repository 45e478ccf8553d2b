#include "NoKeyTextButton.h"

NoKeyTextButton::NoKeyTextButton() :
    juce::TextButton (juce::String(), juce::String())
{
    setWantsKeyboardFocus (false);
    // A click leaves the focus where it was: with nothing to take it, the framework would hand it
    // to another control of the content.
    setMouseClickGrabsKeyboardFocus (false);
}

NoKeyTextButton::~NoKeyTextButton() = default;

bool NoKeyTextButton::keyPressed (const juce::KeyPress&)
{
    return false;
}

bool NoKeyTextButton::keyStateChanged (bool)
{
    return false;
}
