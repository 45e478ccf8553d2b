#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace mw::ui
{
// What the sibling product's panels share: the three effects with their names and colours, the
// lock highlight, the caption font, and how a panel holds the controls its owner gives it.

/** The effects the sibling product offers, by index: Crush, Chorus, Reverb. */
inline constexpr int numEffects = 3;

/** "Crush", "Chorus" or "Reverb"; an index outside 0 to 2 gives the nearest effect's name. */
juce::String effectName (int effectIndex);

/** The colour of an effect's tab, row and label; an index outside 0 to 2 gives the nearest. */
juce::Colour effectColour (int effectIndex);

/** The outline that marks a control kept by a preset lock: the accent, two-fifths opaque. */
juce::Colour lockHighlightColour();

/** A 1 px rounded lock outline along `area`. */
void drawLockHighlight (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);

/** The captions of the panels: sans Regular 11. */
juce::Font makeCaptionFont();

/** A lock an owner hangs on a panel: true while the lock is set. An empty one is never set. */
using LockFunction = std::function<bool()>;

inline bool isLockSet (const LockFunction& lock)
{
    return lock != nullptr && lock();
}

/** A control that a panel shows and places but does not own. The owner keeps the control alive
    while it is a child of the panel; a control deleted first is simply skipped, as is a missing
    one.
*/
using PanelChild = juce::Component::SafePointer<juce::Component>;

/** Makes `child` a visible child of `panel` (when there is one). */
void adoptChild (juce::Component& panel, juce::Component* child);

/** Makes `child` a child of `panel` without changing whether it is visible: for alternatives of
    which the owner shows one.
*/
void adoptAlternative (juce::Component& panel, juce::Component* child);

/** Gives a child its bounds, when it still exists. */
void placeChild (const PanelChild& child, juce::Rectangle<int> bounds);

/** Takes out of `panel` the controls it held before (`previous`) that are not among those it holds
    now (`current`): a panel given new controls keeps none of the old ones as stray children.
    Null entries, and controls that have since moved to another parent, are left alone.
*/
void releaseDroppedControls (juce::Component& panel, const std::vector<juce::Component*>& previous, const std::vector<juce::Component*>& current);
} // namespace mw::ui
