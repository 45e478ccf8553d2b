/*
 * Turns control titles into tooltip text. `lookUpTooltip` builds a key by folding the title's
 * first digit run into "#". It looks the key up first in an optional override map and then in a
 * built-in table, and puts the digits back into the text it finds. `applyTooltips` walks a
 * component tree and feeds each component's title through `lookUpTooltip`, setting the result only
 * on tooltip clients that have none yet. The built-in table is built once, on the first call to
 * `getBuiltInTooltips`, and shared by every lookup after that.
 */
#include "TooltipTable.h"

namespace mw::ui
{
namespace
{
    // Only the ASCII digits 0 to 9 count, so digits from other scripts stay in the key as they
    // are.
    bool isDecimalDigit (juce::juce_wchar character) noexcept
    {
        return character >= '0' && character <= '9';
    }

    // Keys are written in folded form, with "#" where the title's number stands. A title without
    // digits, such as "Mix", matches its row literally.
    TooltipMap makeBuiltInTooltips()
    {
        return {
            // Rows that both products' controls reach.
            { "Previous preset", "Previous preset" },
            { "Next preset", "Next preset" },
            { "Bypass", "Bypass: your untouched signal, with a short crossfade and the same timing as when on" },
            { "Output gain", "Output: the final level" },
            { "Spread amount", "Spread: scales the added stereo spread of all four bands together" },
            { "Solo band #", "Solo band #: play only the soloed bands (several can be soloed)" },
            { "Mute band #", "Mute band #" },
            { "Crossover #", "Crossover between bands # and +: drag left or right, or click to type (1.2k works)" },
            { "Band # width", "Band # Width: the band's own stereo. 100 % leaves it as it is, 0 % is mono" },
            { "Band # spread", "Band # Spread: adds new stereo width that cancels out in mono" },
            { "Band # width and spread", "Band # stereo: the centre fan is Width, the outer wedges are Spread" },

            // Rows written for the multiband saturation product; a product with other controls under
            // these titles overrides them.
            { "Options", "Options: window size, tooltips and more" },
            { "Input gain", "Input: the level into the saturation stages" },
            { "Bypass band #", "Bypass band #: the band passes without drive or effects; its level still applies" },

            { "None", "None: the band passes without saturation" },
            { "Hard clip", "Hard clip: flat tops above the threshold, bright and loud" },
            { "Soft (atan)", "Soft: rounds the peaks off gently, warmer the harder you drive" },
            { "Sat #", "Saturation shape #" },
            { "Hard clip threshold", "Threshold: the level where hard clipping starts" },
            { "Soft shape", "Shape: how round the soft curve is" },
            { "Saturation input", "Drive: the level into the saturation" },
            { "Crush amount", "Crush: fewer bits and a lower sample rate, for grit" },
            { "Chorus amount", "Chorus: a slow detuned copy for movement" },
            { "Reverb amount", "Reverb: a short room behind the band" },
            { "Saturation mix", "Saturation mix: how much of the saturated signal you hear" },
            { "Mix", "Mix: dry signal at 0 %, fully processed at 100 %" },
            { "Low cut", "Low cut: removes the lows before the saturation" },
            { "High cut", "High cut: softens the highs after the saturation" },
            { "Band # drive", "Band # Drive: how hard the band is pushed into saturation" },
            { "Band # level", "Band # Level: the band's volume after its saturation" },
            { "Readout", "Readout: the last control you touched; click to type a value" },
        };
    }
} // namespace

const TooltipMap& getBuiltInTooltips()
{
    // A function-local static is initialised once, even when the first calls come from several
    // threads. Later calls return the same map.
    static const TooltipMap table = makeBuiltInTooltips();
    return table;
}

juce::String lookUpTooltip (const juce::String& title, const TooltipMap* overrides)
{
    juce::String key, digits;

    // Only the first digit run goes into `digits`. For "Band 2 and 3", the '2' becomes "#" with
    // digits "2". The space after it means the key no longer ends in '#', so the '3' is kept in
    // the key, giving "Band # and 3".
    for (auto character : title)
    {
        if (! isDecimalDigit (character))
            key << juce::String::charToString (character);
        else if (digits.isEmpty())
        {
            key << "#";
            digits << juce::String::charToString (character);
        }
        else if (key.endsWithChar ('#'))
            digits << juce::String::charToString (character);
        else
            key << juce::String::charToString (character);
    }

    juce::String text;

    // An override whose text is empty falls through to the built-in row, so overrides can replace
    // built-in text but never blank it.
    if (overrides != nullptr)
        if (const auto row = overrides->find (key); row != overrides->end() && row->second.isNotEmpty())
            text = row->second;

    if (text.isEmpty())
    {
        const auto& table = getBuiltInTooltips();
        const auto row = table.find (key);

        // A key with no built-in row gives an empty string unless a non-empty override served it.
        if (row == table.end())
            return {};

        text = row->second;
    }

    // For "Crossover 2", digits are "2" and the text becomes "Crossover between bands 2 and 3…"
    // after the "+" step below. A title without digits leaves `digits` empty, so any "#" in its
    // text is removed.
    text = text.replace ("#", digits);

    // A crossover sits between its own band and the next one up.
    if (key == "Crossover #")
        text = text.replace ("+", juce::String (digits.getLargeIntValue() + 1));

    return text;
}

void applyTooltips (juce::Component& root, const TooltipMap* overrides)
{
    // Components that are not tooltip clients are skipped, but their children are still visited. A
    // tooltip that is already set is never overwritten.
    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&root); client != nullptr && client->getTooltip().isEmpty())
        if (const auto tip = lookUpTooltip (root.getTitle(), overrides); tip.isNotEmpty())
            client->setTooltip (tip);

    // The walk is depth-first and recursive, so stack depth grows with the depth of the component
    // tree.
    for (auto* child : root.getChildren())
        applyTooltips (*child, overrides);
}
} // namespace mw::ui
