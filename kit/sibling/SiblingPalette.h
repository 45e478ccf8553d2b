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
    /** The slot a vertical fader's bar runs in. */
    static inline const juce::Colour faderSlot { 0xff0b0d10 };
    /** An effect tab, before its tint toward the effect's colour. */
    static inline const juce::Colour tabFill { 0xff101318 };
    /** The ring round the drive/level dial's body. */
    static inline const juce::Colour dialBodyRing { 0xff121418 };
    /** The drive/level dial's level track. */
    static inline const juce::Colour dialLevelTrack { 0xff15171b };
    /** A routing selector segment that is not lit. */
    static inline const juce::Colour unlitSegment { 0xff181c23 };
    /** The track under an amount bar. */
    static inline const juce::Colour amountTrack { 0xff222831 };

    // Lines.
    /** The drive/level dial's rim track and the outline of a fader's slot. */
    static inline const juce::Colour controlTrack { 0xff23272e };
    /** The axes of the transfer curve view. */
    static inline const juce::Colour curveAxis { 0xff2a2f37 };
    /** The outline of an LED toggle that is off and of the routing selector's unlit parts. */
    static inline const juce::Colour unlitOutline { 0xff343a44 };

    /** The lamp of an LED toggle that is off. */
    static inline const juce::Colour unlitLamp { 0xff3a414c };
    /** The routing selector's accent while it is disabled. */
    static inline const juce::Colour disabledAccent { 0xff606874 };
    /** The labels of the routing selector's unlit segments. */
    static inline const juce::Colour unlitLabel { 0xff9aa3b0 };
};
} // namespace mw::ui
