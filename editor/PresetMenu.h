#pragma once

#include "PresetBarButtons.h"

namespace qm
{
class PresetManager;
} // namespace qm

/** Shows the current preset on the name button: its name ("Preset" while none is current) and
    its position among the factory and user presets ("2 / 16"; empty when the name is not listed).
    Repaints only what changed. */
void updatePresetNameButton (qm::PresetManager& presets, PresetNameButton& button);
