#include "FactoryPresets.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>

TEST (FactoryPresetTable, NamesAndCategoriesInTableOrder)
{
    const std::pair<const char*, const char*> expected[] {
        { "Init", "Init" },
        { "Basic", "Basic" },
        { "Wide Mix", "Mix Bus" },
        { "Air Lift", "Mix Bus" },
        { "Wide Mids", "Mix Bus" },
        { "Subtle Glue", "Mix Bus" },
        { "Mono Bass", "Mastering" },
        { "Tight Low End", "Mastering" },
        { "Master Sheen", "Mastering" },
        { "Synth Pad", "Instruments" },
        { "Vocal Focus", "Instruments" },
        { "Guitar Double", "Instruments" },
        { "Drum Room", "Instruments" },
        { "Narrow Highs", "Corrective" },
        { "Centre Focus", "Corrective" },
        { "Mono Check", "Corrective" },
    };

    const auto& presets = qm::getFactoryPresets();
    ASSERT_EQ (presets.size(), std::size (expected));

    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, expected[i].first);
        EXPECT_EQ (presets[i].category, expected[i].second) << expected[i].first;
    }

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
