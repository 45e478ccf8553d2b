#include "PresetMenu.h"

#include "PresetManager.h"

void updatePresetNameButton (qm::PresetManager& presets, PresetNameButton& button)
{
    const auto& name = presets.currentName;
    button.setButtonText (name.isEmpty() ? juce::String ("Preset") : name);

    auto names = presets.getFactoryPresetNames();
    names.addArray (presets.getUserPresetNames());

    const auto index = names.indexOf (name);
    const auto counter = name.isNotEmpty() && index >= 0 ? juce::String (index + 1) + " / " + juce::String (names.size()) : juce::String();

    if (counter != button.counterText)
    {
        button.counterText = counter;
        button.repaint();
    }
}
