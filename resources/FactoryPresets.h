#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace qm
{
/** One row of the built-in preset table.

    `values` names only the parameters that differ from their defaults, in plain units (Hz, 0..1
    for widths, spreads and amounts, 1 for a switch that is on). Loading a row first resets every
    parameter to its default, so a row never depends on what was loaded before it.
*/
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
};

/** The sixteen factory presets in menu and stepping order, "Init" first.

    Built on the first call (thread-safe) and kept until the module unloads; the reference stays
    valid for that whole time.
*/
const std::vector<FactoryPreset>& getFactoryPresets();
} // namespace qm
