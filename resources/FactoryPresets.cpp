/*
 * Provides the built-in presets as one list of entries, each a display name, a category and the
 * parameter ID and value pairs the preset sets. Categories such as Mix Bus, Mastering, Instruments
 * and Corrective repeat across entries and group them; "Init" and "Basic" use their own name as
 * category.
 */
#include "FactoryPresets.h"

namespace qm
{
// A function-local static, built on the first call under the language's thread-safe initialisation
// and reused by later calls. Entries and their pairs keep the order written here, with "Init"
// first and carrying no pairs.
const std::vector<FactoryPreset>& getFactoryPresets()
{
    // The values are the floats nearest to the written numbers; a load passes each one through its
    // parameter's range and snaps it to the parameter's step.
    static const std::vector<FactoryPreset> presets {
        { "Init", "Init", {} },
        { "Basic", "Basic", { { "Spread 2", 0.15f }, { "Spread 3", 0.30f }, { "Spread 4", 0.35f }, { "Mono Below", 150.0f } } },
        { "Wide Mix", "Mix Bus", { { "Spread 2", 0.25f }, { "Spread 3", 0.45f }, { "Spread 4", 0.55f }, { "Mono Below", 150.0f }, { "Source Mono Below", 100.0f } } },
        { "Air Lift", "Mix Bus", { { "Freq 4", 7000.0f }, { "Spread 3", 0.2f }, { "Spread 4", 0.7f } } },
        { "Wide Mids", "Mix Bus", { { "Freq 2", 250.0f }, { "Freq 3", 1200.0f }, { "Freq 4", 4500.0f }, { "Spread 2", 0.55f }, { "Spread 3", 0.35f }, { "Mono Below", 180.0f } } },
        { "Subtle Glue", "Mix Bus", { { "Spread 2", 0.08f }, { "Spread 3", 0.12f }, { "Spread 4", 0.15f }, { "Width 1", 0.8f } } },
        { "Mono Bass", "Mastering", { { "Freq 2", 120.0f }, { "Width 1", 0.0f }, { "Source Mono Below", 120.0f }, { "Crossover HQ", 1.0f } } },
        { "Tight Low End", "Mastering", { { "Freq 2", 150.0f }, { "Freq 3", 900.0f }, { "Width 1", 0.0f }, { "Width 2", 0.85f }, { "Spread 3", 0.2f }, { "Spread 4", 0.3f }, { "Source Mono Below", 150.0f }, { "Mono Below", 200.0f }, { "Crossover HQ", 1.0f } } },
        { "Master Sheen", "Mastering", { { "Freq 2", 180.0f }, { "Freq 3", 2000.0f }, { "Freq 4", 8000.0f }, { "Width 1", 0.6f }, { "Spread 2", 0.1f }, { "Spread 3", 0.2f }, { "Spread 4", 0.35f }, { "Mono Below", 180.0f }, { "Crossover HQ", 1.0f }, { "Spread HQ", 1.0f } } },
        { "Synth Pad", "Instruments", { { "Freq 2", 300.0f }, { "Spread 2", 0.7f }, { "Spread 3", 0.8f }, { "Spread 4", 0.8f }, { "Mono Below", 250.0f } } },
        { "Vocal Focus", "Instruments", { { "Freq 2", 250.0f }, { "Freq 3", 1500.0f }, { "Freq 4", 6000.0f }, { "Width 2", 0.4f }, { "Width 3", 0.6f }, { "Spread 4", 0.4f } } },
        { "Guitar Double", "Instruments", { { "Freq 2", 180.0f }, { "Freq 3", 1500.0f }, { "Spread 2", 0.6f }, { "Spread 3", 0.5f }, { "Spread 4", 0.3f }, { "Mono Below", 180.0f } } },
        { "Drum Room", "Instruments", { { "Freq 2", 120.0f }, { "Freq 3", 800.0f }, { "Freq 4", 6000.0f }, { "Width 1", 0.0f }, { "Spread 3", 0.4f }, { "Spread 4", 0.25f }, { "Source Mono Below", 120.0f } } },
        { "Narrow Highs", "Corrective", { { "Freq 4", 6000.0f }, { "Width 4", 0.5f } } },
        { "Centre Focus", "Corrective", { { "Width 1", 0.0f }, { "Width 2", 0.5f }, { "Width 3", 0.7f } } },
        { "Mono Check", "Corrective", { { "Master Width", 0.0f }, { "Spread Amount", 0.0f } } },
    };

    // Every call hands back the same vector, which lives for the rest of the program and is never
    // changed after it is built.
    return presets;
}
} // namespace qm
