#include "NoKeyTextButton.h"

NoKeyTextButton::NoKeyTextButton() :
    juce::TextButton (juce::String(), juce::String())
{
    setWantsKeyboardFocus (false);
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
