#pragma once

#include <juce_core/juce_core.h>

namespace qm
{
static constexpr int numBands = 4;
static constexpr int numCrossovers = 3;

/** The parameters' string IDs: how hosts, saved states and presets address them. The parameter
    table (ParameterTable.h) gives each its place, name, range and effect. */
namespace ParameterIds
{
    inline constexpr const char* bypass = "Bypass";
    inline constexpr const char* inputGain = "Master Gain (Pre)";
    // No blank between "Master" and "Gain": saved states and presets use the ID exactly as written.
    inline constexpr const char* outputGain = "MasterGain (Post)";
    inline constexpr const char* ioLink = "IO Link";
    inline constexpr const char* crossover[numCrossovers] { "Freq 2", "Freq 3", "Freq 4" };
    inline constexpr const char* bandLevel[numBands] { "Band Gain (Post) 1", "Band Gain (Post) 2", "Band Gain (Post) 3", "Band Gain (Post) 4" };
    inline constexpr const char* width[numBands] { "Width 1", "Width 2", "Width 3", "Width 4" };
    inline constexpr const char* spread[numBands] { "Spread 1", "Spread 2", "Spread 3", "Spread 4" };
    inline constexpr const char* solo[numBands] { "Band Solo 1", "Band Solo 2", "Band Solo 3", "Band Solo 4" };
    inline constexpr const char* mute[numBands] { "Band Mute 1", "Band Mute 2", "Band Mute 3", "Band Mute 4" };
    inline constexpr const char* bandBypass[numBands] { "Band Bypass 1", "Band Bypass 2", "Band Bypass 3", "Band Bypass 4" };
    inline constexpr const char* monoBelow = "Mono Below";
    inline constexpr const char* sourceMonoBelow = "Source Mono Below";
    inline constexpr const char* spreadAmount = "Spread Amount";
    inline constexpr const char* masterWidth = "Master Width";
    inline constexpr const char* spreadHQ = "Spread HQ";
    inline constexpr const char* crossoverHQ = "Crossover HQ";
    inline constexpr const char* limiter = "Limiter";
} // namespace ParameterIds
} // namespace qm
