#include "FactoryPresets.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>

// The preset menu groups the presets by category in stepping order (the names in that order are
// checked through the preset manager): every category is one run of adjacent presets, and "Init",
// which resets everything, comes first.
TEST (FactoryPresetTable, CategoriesFormOneRunEachInMenuOrder)
{
    const auto& presets = qm::getFactoryPresets();
    juce::StringArray categories;

    for (const auto& preset : presets)
    {
        if (! categories.isEmpty() && categories[categories.size() - 1] == preset.category)
            continue;

        EXPECT_FALSE (categories.contains (preset.category)) << preset.category << " is split at " << preset.name;
        categories.add (preset.category);
    }

    EXPECT_EQ (categories, (juce::StringArray { "Init", "Basic", "Mix Bus", "Mastering", "Instruments", "Corrective" }));
    EXPECT_EQ (presets.front().name, "Init");
    EXPECT_TRUE (presets.front().values.empty());
    EXPECT_EQ (&presets, &qm::getFactoryPresets());
}

// A misspelt ID would be skipped silently by every load, so each pair must name a real parameter,
// once per row, with a value inside its range.
TEST (FactoryPresetTable, EveryPairNamesAParameterWithinItsRange)
{
    QuillmontAudioProcessor processor;
    auto& state = processor.getValueTreeState();

    for (const auto& preset : qm::getFactoryPresets())
    {
        juce::StringArray seen;

        for (const auto& [id, value] : preset.values)
        {
            SCOPED_TRACE ((preset.name + " / " + id).toStdString());
            auto* parameter = state.getParameter (id);
            ASSERT_NE (parameter, nullptr);
            EXPECT_FALSE (seen.contains (id));
            seen.add (id);

            const auto& range = parameter->getNormalisableRange();
            EXPECT_GE (value, range.start);
            EXPECT_LE (value, range.end);
            EXPECT_NE (range.convertTo0to1 (range.snapToLegalValue (value)), parameter->getDefaultValue())
                << "a pair that repeats the default";
        }
    }
}
