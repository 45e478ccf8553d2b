#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** The user-facing name of a band, lowest first: "LOW", "LO-MID", "HI-MID", "HIGH". An index
    outside 0 to 3 gives the name of the nearest band. */
juce::String bandName (int bandIndex);

/** The colour of a band from the palette; an index outside 0 to 3 gives the nearest band's. */
juce::Colour bandColour (int bandIndex);

/** Where a band card's header switches sit in a card `cardWidth` wide: 18 px squares 8 px from the
    top, 4 px apart, slot 0 the rightmost (10 px from the right edge), counting leftwards. Cards
    that put solo, mute and bypass there use slots 2, 1 and 0. */
juce::Rectangle<int> bandCardSwitchBounds (int cardWidth, int slot);

/** The header row of a band's card, shared by every product that shows band cards: a dot in the
    band colour, the title "n NAME" (n = index + 1) and, right of it, a detail text such as the
    band's frequency range, cut with an ellipsis 4 px before `switchesX`, the x of the leftmost
    header switch. The switches themselves are child buttons and paint themselves.
    Draws in card coordinates; the card's own background comes first. */
void drawBandCardHeader (juce::Graphics& g, int bandIndex, const juce::String& detail, int switchesX);
} // namespace mw::ui
