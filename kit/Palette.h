#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace mw::ui
{
/** The kit's named colours. Every drawing routine of the kit and of the products on it takes its
    colours from here by name, so the names, not the numbers, are what the code speaks of.
*/
struct Palette
{
    // Backgrounds and fills, darkest first.
    static inline const juce::Colour windowBackground { 0xff0d1015 };
    static inline const juce::Colour fieldFill { 0xff0f1217 };
    static inline const juce::Colour editorFill { 0xff10141b };
    static inline const juce::Colour contentBackground { 0xff12161d };
    static inline const juce::Colour cardBase { 0xff151a21 };
    static inline const juce::Colour buttonFill { 0xff151a22 };

    // Lines.
    static inline const juce::Colour headerLine { 0xff1e2530 };
    static inline const juce::Colour fieldOutline { 0xff232b36 };
    static inline const juce::Colour popupOutline { 0xff232b36 };
    static inline const juce::Colour segmentOutline { 0xff2c3139 };
    static inline const juce::Colour separator { 0xff2c3542 };
    static inline const juce::Colour outline { 0xff3a4554 };

    // Texts, dimmest first.
    static inline const juce::Colour mutedText { 0xff939dac };
    static inline const juce::Colour dimText { 0xffa3acb9 };
    static inline const juce::Colour labelText { 0xffc9d1dc };
    static inline const juce::Colour lightGrey { 0xffcfd4da };
    static inline const juce::Colour buttonOn { 0xffe8edf3 };
    static inline const juce::Colour brightText { 0xffeef2f6 };

    // Signal colours.
    static inline const juce::Colour focus { 0xff9db2ff };
    static inline const juce::Colour accent { 0xfff2b45c };
    static inline const juce::Colour cyan { 0xff7fd6ee };
    static inline const juce::Colour steelBlue { 0xff8fb3d9 };
    static inline const juce::Colour amber { 0xffe8b04b };
    static inline const juce::Colour red { 0xffe05d5d };
    static inline const juce::Colour meterRed { 0xffe05d5d };
    static inline const juce::Colour ledGreen { 0xff3fbf6e };
    static inline const juce::Colour warningOrange { 0xffff8a3d };

    /** Bands 1 to 4, lowest band first. */
    static inline const std::array<juce::Colour, 4> bandColours { juce::Colour (0xfff28c38),
                                                                  juce::Colour (0xffe6c84f),
                                                                  juce::Colour (0xff3fbfa7),
                                                                  juce::Colour (0xff7c93f2) };

    // The two lines of the maker wordmark.
    static inline const juce::Colour wordmarkTop { 0xff90a0b8 };
    static inline const juce::Colour wordmarkBottom { 0xff607088 };

    // Drawn only by the sibling product's panels.
    static inline const juce::Colour violet { 0xffc08bf2 };
    static inline const juce::Colour green { 0xff96d65c };
    static inline const juce::Colour sky { 0xff60cce8 };
    static inline const juce::Colour pink { 0xffe0609e };
};
} // namespace mw::ui
