#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Key presses as the platforms deliver them: a test that hands a component a key in a form no
    platform sends can pass while the real key fails. */
namespace testsupport
{
/** Ctrl with a letter as X11 delivers it: the letter's key code (upper case while Shift is held)
    and the control character as the text character, Ctrl+Z carrying 0x1a. */
inline juce::KeyPress commandKeyOnX11 (char letter, juce::ModifierKeys extraModifiers = {})
{
    const auto lower = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (letter));
    const auto code = extraModifiers.isShiftDown() ? juce::CharacterFunctions::toUpperCase (lower) : lower;
    // The control characters run from 0x01 for A to 0x1a for Z.
    constexpr juce::juce_wchar controlCharacterMask = 0x1f;
    return juce::KeyPress (static_cast<int> (code),
                           juce::ModifierKeys (juce::ModifierKeys::commandModifier | extraModifiers.getRawFlags()),
                           lower & controlCharacterMask);
}

/** Ctrl with a letter as Windows delivers it: the upper-case letter as key code and no text
    character. */
inline juce::KeyPress commandKeyOnWindows (char letter, juce::ModifierKeys extraModifiers = {})
{
    return juce::KeyPress (static_cast<int> (juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (letter))),
                           juce::ModifierKeys (juce::ModifierKeys::commandModifier | extraModifiers.getRawFlags()),
                           0);
}
} // namespace testsupport
