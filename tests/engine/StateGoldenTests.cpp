// States saved by earlier versions, kept in the test data folder, must keep loading as they do today;
// damaged states kept there (found by fuzzing) must load without a parameter outside its range.
//
// The blobs are made by the generator below. To write them again (only when the format is meant to
// change), run: QUILLMONT_WRITE_GOLDEN_STATES=1 QuillmontEngineTests --gtest_filter='StateGoldenFiles.Generate'
// with QUILLMONT_TEST_DATA pointing at tests/data.

#include "StateTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

using namespace qm::test;

namespace
{
// A value for every parameter, none of them its default, all on the parameter's step grid.
const std::map<juce::String, float> goldenValues {
    { "Bypass", 1.0f },
    { "Master Gain (Pre)", -3.5f },
    { "MasterGain (Post)", 2.5f },
    { "IO Link", 1.0f },
    { "Freq 2", 150.0f },
    { "Freq 3", 1200.0f },
    { "Freq 4", 6500.0f },
    { "Band Gain (Post) 1", -6.0f },
    { "Band Gain (Post) 2", 3.0f },
    { "Band Gain (Post) 3", -120.0f },
    { "Band Gain (Post) 4", 18.0f },
    { "Width 1", 0.25f },
    { "Width 2", 0.5f },
    { "Width 3", 0.75f },
    { "Width 4", 0.0f },
    { "Spread 1", 0.125f },
    { "Spread 2", 0.25f },
    { "Spread 3", 0.5f },
    { "Spread 4", 1.0f },
    { "Band Solo 1", 1.0f },
    { "Band Solo 2", 0.0f },
    { "Band Solo 3", 1.0f },
    { "Band Solo 4", 0.0f },
    { "Band Mute 1", 0.0f },
    { "Band Mute 2", 1.0f },
    { "Band Mute 3", 0.0f },
    { "Band Mute 4", 1.0f },
    { "Band Bypass 1", 1.0f },
    { "Band Bypass 2", 1.0f },
    { "Band Bypass 3", 0.0f },
    { "Band Bypass 4", 1.0f },
    { "Mono Below", 200.0f },
    { "Source Mono Below", 80.0f },
    { "Spread Amount", 0.5f },
    { "Master Width", 0.8f },
    { "Spread HQ", 1.0f },
    { "Crossover HQ", 1.0f },
    { "Limiter", 0.0f },
};

constexpr int goldenLevelView = 24;
constexpr int goldenLocks = 1;

struct GoldenFile
{
    const char* fileName;
    const char* missingId; // the parameter an older version did not have, or null
    bool hasUnknownParameter; // a parameter of a newer version
};

void PrintTo (const GoldenFile& value, std::ostream* os) { *os << value.fileName; }

const GoldenFile goldenFiles[] {
    { "state-1.0.1.bin", nullptr, false },
    { "state-1.0.1-without-limiter.bin", "Limiter", false },
    { "state-1.0.1-with-unknown-parameter.bin", nullptr, true },
};

juce::File testDataFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("QUILLMONT_TEST_DATA", {}));
}

/** The generator: this version's host state with the golden values, then altered as the file says. */
juce::MemoryBlock makeGoldenState (const GoldenFile& golden)
{
    QuillmontAudioProcessor processor;

    for (const auto& [id, value] : goldenValues)
        setPlainValue (processor, id, value);

    processor.setLevelViewDb (goldenLevelView);
    processor.setPresetLocks (goldenLocks);

    const auto saved = hostState (processor);
    auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());

    if (golden.missingId != nullptr)
        tree.removeChild (tree.getChildWithProperty ("id", golden.missingId), nullptr);

    if (golden.hasUnknownParameter)
        tree.addChild (juce::ValueTree ("PARAM", { { "id", "Drive" }, { "value", 3.0 } }), 20, nullptr);

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

/** A damaged state that passes the structural check, and the parameter whose value it damages. */
struct DamagedFile
{
    const char* fileName;
    const char* damagedId;
    std::function<void (juce::ValueTree& state)> damage;
    // Bytes the framework's writer would not write, patched into the written blob.
    std::function<void (juce::MemoryBlock& blob)> patch = {};
};

void PrintTo (const DamagedFile& value, std::ostream* os) { *os << value.fileName; }

const DamagedFile damagedFiles[] {
    // A child of another type carrying a parameter's ID and a NaN: the parameter tree matches
    // children by their ID alone, and the last match wins.
    { "state-damaged-nan-in-foreign-child.bin", "Width 2", [] (juce::ValueTree& state)
      { state.appendChild (juce::ValueTree ("x7Qv", { { "id", "Width 2" }, { "value", std::numeric_limits<double>::quiet_NaN() } }), nullptr); } },
    // The same behind an ID with a lone continuation byte at its end: the framework's text
    // comparison decodes that byte as the end of the text, so the child still counts as "Width 2"'s.
    // The writer would drop the byte, so it replaces the placeholder "~" in the written blob.
    { "state-damaged-nan-behind-stray-byte-in-id.bin", "Width 2", [] (juce::ValueTree& state)
      { state.appendChild (juce::ValueTree ("x7Qv", { { "id", "Width 2~" }, { "value", std::numeric_limits<double>::quiet_NaN() } }), nullptr); },
      [] (juce::MemoryBlock& blob)
      {
          constexpr char placeholder[] = "Width 2~";
          constexpr auto placeholderLength = sizeof (placeholder) - 1;
          constexpr juce::uint8 loneContinuationByte = 0x80;

          auto* begin = static_cast<char*> (blob.getData());
          auto* end = begin + blob.getSize();
          auto* found = std::search (begin, end, placeholder, placeholder + placeholderLength);

          if (found != end)
              found[placeholderLength - 1] = static_cast<char> (loneContinuationByte);
      } },
};

juce::MemoryBlock makeDamagedState (const DamagedFile& damaged)
{
    QuillmontAudioProcessor processor;
    const auto saved = hostState (processor);
    auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    damaged.damage (tree);

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    auto blob = stream.getMemoryBlock();

    if (damaged.patch)
        damaged.patch (blob);

    return blob;
}

class StateGolden : public ::testing::TestWithParam<GoldenFile>
{
protected:
    ScopedTemporaryHome home;
};
} // namespace

TEST_P (StateGolden, LoadsAsWritten)
{
    const auto& golden = GetParam();
    const auto file = testDataFolder().getChildFile (golden.fileName);
    juce::MemoryBlock blob;
    ASSERT_TRUE (file.loadFileAsData (blob)) << file.getFullPathName();

    QuillmontAudioProcessor processor;
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    for (const auto& [id, value] : goldenValues)
    {
        auto& p = parameter (processor, id);
        const auto expected = id == juce::String (golden.missingId) ? p.convertFrom0to1 (p.getDefaultValue()) : value;
        EXPECT_NEAR (plainValue (processor, id), expected, 1.0e-4f) << id;
    }

    EXPECT_EQ (processor.getLevelViewDb(), goldenLevelView);
    EXPECT_EQ (processor.getPresetLocks(), goldenLocks);
    EXPECT_FALSE (processor.getValueTreeState().state.getChildWithProperty ("id", "Drive").isValid());
}

TEST (StateGoldenFiles, Generate)
{
    if (juce::SystemStats::getEnvironmentVariable ("QUILLMONT_WRITE_GOLDEN_STATES", {}).isEmpty())
        GTEST_SKIP() << "set QUILLMONT_WRITE_GOLDEN_STATES to write the golden states again";

    const ScopedTemporaryHome home;
    ASSERT_TRUE (testDataFolder().isDirectory());

    for (const auto& golden : goldenFiles)
    {
        const auto blob = makeGoldenState (golden);
        EXPECT_TRUE (testDataFolder().getChildFile (golden.fileName).replaceWithData (blob.getData(), blob.getSize()));
    }

    for (const auto& damaged : damagedFiles)
    {
        const auto blob = makeDamagedState (damaged);
        EXPECT_TRUE (testDataFolder().getChildFile (damaged.fileName).replaceWithData (blob.getData(), blob.getSize()));
    }
}

INSTANTIATE_TEST_SUITE_P (State,
                          StateGolden,
                          ::testing::ValuesIn (goldenFiles),
                          [] (const auto& testCase)
                          { return juce::File::createLegalFileName (testCase.param.fileName).replaceCharacters ("-.", "__").toStdString(); });

class StateDamaged : public ::testing::TestWithParam<DamagedFile>
{
protected:
    ScopedTemporaryHome home;
};

TEST_P (StateDamaged, LoadsWithEveryParameterInRange)
{
    const auto& damaged = GetParam();
    const auto file = testDataFolder().getChildFile (damaged.fileName);
    juce::MemoryBlock blob;
    ASSERT_TRUE (file.loadFileAsData (blob)) << file.getFullPathName();

    QuillmontAudioProcessor processor;
    setPlainValue (processor, damaged.damagedId, 0.5f);
    processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    for (auto* p : processor.getParameters())
    {
        const auto value = p->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << p->getName (64) << ": " << value;
    }

    // The damaged value is dropped, so the parameter takes its default.
    auto& p = parameter (processor, damaged.damagedId);
    EXPECT_EQ (plainValue (processor, damaged.damagedId), p.convertFrom0to1 (p.getDefaultValue()));

    // What it saves loads back to the same values.
    const auto saved = hostState (processor);
    QuillmontAudioProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ (reloaded.getParameters()[i]->getValue(), processor.getParameters()[i]->getValue()) << processor.getParameters()[i]->getName (64);
}

INSTANTIATE_TEST_SUITE_P (State,
                          StateDamaged,
                          ::testing::ValuesIn (damagedFiles),
                          [] (const auto& testCase)
                          { return juce::File::createLegalFileName (testCase.param.fileName).replaceCharacters ("-.", "__").toStdString(); });
