#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mw::ui
{
/** The colours that only the sibling widgets draw, each named once. Every other colour of theirs is
    a kit palette entry (`Palette`), used by its name there.
*/
struct SiblingPalette
{
    // Fills, darkest first.
    /** The shade over the frequency display's mono-below regions. */
    static inline const juce::Colour monoShade { 0xff04060a };
    /** An effect tab, before its tint toward the effect's colour. */
    static inline const juce::Colour tabFill { 0xff101318 };
    /** A routing selector segment that is not lit. */
    static inline const juce::Colour unlitSegment { 0xff181c23 };
    /** The track under an amount bar. */
    static inline const juce::Colour amountTrack { 0xff222831 };

    // Lines.
    /** The outline of an LED toggle that is off and of the routing selector's unlit parts. */
    static inline const juce::Colour unlitOutline { 0xff343a44 };

    /** The routing selector's accent while it is disabled. */
    static inline const juce::Colour disabledAccent { 0xff606874 };
    /** A band readout's values in its idle view, a shade dimmer than the muted text. */
    static inline const juce::Colour idleValue { 0xff8f99a8 };
    /** The labels of the routing selector's unlit segments. */
    static inline const juce::Colour unlitLabel { 0xff9aa3b0 };
};
} // namespace mw::ui
