#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace mw::ui
{
/** Tooltip rows keyed by control titles whose first run of digits is folded into "#". */
using TooltipMap = std::map<juce::String, juce::String>;

/** The kit's built-in rows, built on first use and kept until the module unloads. */
const TooltipMap& getBuiltInTooltips();

/** The tooltip text for a control title, or an empty string when no row serves it.

    The title's first run of decimal digits is folded into "#" to make the key ("Band 12 width"
    gives "Band # width"); a row of `overrides` with a non-empty text wins over the built-in row.
    Every "#" in the text is replaced by the folded digits, and in the row "Crossover #" alone every
    "+" by the number one higher (the band above that crossover). `overrides` may be null.
*/
juce::String lookUpTooltip (const juce::String& title, const TooltipMap* overrides);

/** Gives every tooltip client under `root` (the root included) that has no tooltip yet the text
    of its title from `lookUpTooltip`. Tooltips already set are kept; components created later are
    not touched. `overrides` may be null.
*/
void applyTooltips (juce::Component& root, const TooltipMap* overrides);
} // namespace mw::ui
