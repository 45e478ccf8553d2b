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
    /** Recessed displays: the crossover strip's inner area, the strip meters' bodies. */
    static inline const juce::Colour recessFill { 0xff0b0d10 };
    /** The about panel's card outline and its upper separator. */
    static inline const juce::Colour aboutCardEdge { 0xff0b0e12 };
    static inline const juce::Colour windowBackground { 0xff0d1015 };
    static inline const juce::Colour fieldFill { 0xff0f1217 };
    static inline const juce::Colour editorFill { 0xff10141b };
    static inline const juce::Colour contentBackground { 0xff12161d };
    static inline const juce::Colour cardBase { 0xff151a21 };
    static inline const juce::Colour buttonFill { 0xff151a22 };
    static inline const juce::Colour aboutCardFill { 0xff1a2029 };
    /** A plain card's fill: a gradient from `cardTop` at its top down to `cardBottom`. */
    static inline const juce::Colour cardBottom { 0xff1b2028 };
    static inline const juce::Colour cardTop { 0xff262c35 };
    /** A locked lock button and a preset-lock menu button with a lock set: the accent's dark shade. */
    static inline const juce::Colour lockedFill { 0xff2a2316 };
    /** The selected segment of a read-only choice. */
    static inline const juce::Colour unlitFill { 0xff3a414c };

    // Lines.
    static inline const juce::Colour headerLine { 0xff1e2530 };
    static inline const juce::Colour fieldOutline { 0xff232b36 };
    static inline const juce::Colour popupOutline { 0xff232b36 };
    /** The stereo radar's grid. */
    static inline const juce::Colour gridLine { 0xff2a2f37 };
    static inline const juce::Colour segmentOutline { 0xff2c3139 };
    static inline const juce::Colour separator { 0xff2c3542 };
    /** A step darker than `outline`: a plain card, a frequency field's box at rest. */
    static inline const juce::Colour softOutline { 0xff3a424e };
    static inline const juce::Colour outline { 0xff3a4554 };

    // Parts of controls.
    /** The disc under a level dial's cap. */
    static inline const juce::Colour capBed { 0xff121418 };
    /** A level dial's track. */
    static inline const juce::Colour levelTrack { 0xff15171b };
    /** A knob's track. */
    static inline const juce::Colour controlTrack { 0xff23272e };
    /** A toggle's lamp while off. */
    static inline const juce::Colour lampOff { 0xff3a3f47 };

    /** The three stops of a cap's radial gradient, from its highlight out to its edge. */
    struct CapShades
    {
        juce::Colour centre, middle, edge;
    };

    /** The metal caps of knobs and dials, light and dark. */
    static inline const CapShades lightCap { juce::Colour (0xffa5a9af), juce::Colour (0xff75797f), juce::Colour (0xff4f5359) };
    static inline const CapShades darkCap { juce::Colour (0xff70747b), juce::Colour (0xff4a4e54), juce::Colour (0xff2f3237) };

    // Texts, dimmest first.
    /** The unselected labels of a read-only choice. */
    static inline const juce::Colour readOnlyText { 0xff4a525e };
    static inline const juce::Colour mutedText { 0xff939dac };
    static inline const juce::Colour dimText { 0xffa3acb9 };
    static inline const juce::Colour labelText { 0xffc9d1dc };
    static inline const juce::Colour lightGrey { 0xffcfd4da };
    /** The figure of a value field. */
    static inline const juce::Colour valueText { 0xffe6e8eb };
    static inline const juce::Colour buttonOn { 0xffe8edf3 };
    static inline const juce::Colour brightText { 0xffeef2f6 };

    // Whites a shade off the bright text.
    /** The source mono-below line; a plain card's top highlight, faint. */
    static inline const juce::Colour softWhite { 0xffe9edf2 };
    /** The stereo radar's fan and pivot; a cap's pointer, nearly opaque. */
    static inline const juce::Colour pointerWhite { 0xffeef1f4 };
    /** A faint white wash over a row under the pointer. */
    static inline const juce::Colour hoverWash { 0x0fffffff };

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
