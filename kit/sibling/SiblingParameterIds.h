#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** The parameter IDs of the sibling product, defined once: its widgets, the stand-in host that the
    tests and the gallery run them on, and the gallery name the parameters from here. Bands, edges
    and sections count from 1, as in the IDs.

    The IDs that the frequency display and the crossover limits read by name on every refresh are
    literals, so that looking them up allocates nothing.
*/
namespace mw::ui::siblingIds
{
inline constexpr const char* filterType = "Filter Type";
inline constexpr const char* filterSlope = "Filter Slope";
inline constexpr const char* effect = "Effect";
inline constexpr const char* mix = "Mix";
inline constexpr const char* amount = "Amount";

// The frequency display's parameters.
inline constexpr const char* filterOrder = "Filter Order";
inline constexpr const char* bypass = "Bypass";
inline constexpr const char* monoBelow = "Mono Below";
inline constexpr const char* sourceMonoBelow = "Source Mono Below";
/** Band edges 1 to 5, lowest first. */
inline constexpr std::array<const char*, 5> edges { "Freq 1", "Freq 2", "Freq 3", "Freq 4", "Freq 5" };
inline constexpr std::array<const char*, 4> bandDrives { "Band Gain (Pre) 1", "Band Gain (Pre) 2", "Band Gain (Pre) 3", "Band Gain (Pre) 4" };
inline constexpr std::array<const char*, 4> bandLevels { "Band Gain (Post) 1", "Band Gain (Post) 2", "Band Gain (Post) 3", "Band Gain (Post) 4" };
inline constexpr std::array<const char*, 4> bandSolos { "Band Solo 1", "Band Solo 2", "Band Solo 3", "Band Solo 4" };
inline constexpr std::array<const char*, 4> bandMutes { "Band Mute 1", "Band Mute 2", "Band Mute 3", "Band Mute 4" };

juce::String drive (int band);
juce::String level (int band);
/** The routing switch of a band: off routes before the saturation. */
juce::String routing (int band);
/** M, S or both for a band. */
juce::String routingChoice (int band);
/** The on switch of effect section 1 to 3. */
juce::String sectionOn (int section);
juce::String bandBypass (int band);

// The lists above by number; a number outside a list throws std::out_of_range.
juce::String edge (int edge);
juce::String bandDrive (int band);
juce::String bandLevel (int band);
juce::String bandSolo (int band);
juce::String bandMute (int band);
} // namespace mw::ui::siblingIds
