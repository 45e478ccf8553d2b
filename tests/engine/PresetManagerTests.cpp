/*
 * Exercises the preset manager against a real processor. Factory presets come from a table in the
 * config and are listed before the user files in the presets folder. A load resets whatever a
 * preset does not name, and a save writes the processor's preset state to a file. Names are
 * checked so that nothing outside the folder is read, written or removed. The fixture gives each
 * test its own temporary folder, plus helpers that read and write parameters in plain units and
 * build preset blobs without disturbing the current state. Later groups check stepping through the
 * combined list, skipping damaged files, undo grouping and the processor's own manager.
 */
#include "EditHistory.h"
#include "PresetManager.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace
{
/** A processor and a preset manager on it whose presets folder is a fresh temporary folder. The
    folder's parent stands for "outside the presets folder" in the path tests. */
class PresetManagerTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order (processor, root, presetsFolder, manager), not
    // in the order written here. The manager is declared last, so the processor and the folder it
    // is handed already exist when it is built.
    PresetManagerTest() :
        // A fresh name per fixture: test processes run in parallel and must never share a folder.
        root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("QuillmontPresetTests-" + juce::Uuid().toString())),
        presetsFolder (root.getChildFile ("Presets")),
        manager (processor, makeConfig (presetsFolder))
    {
    }

    // The destructor body runs before the members are destroyed, so the folder goes while the
    // manager still exists. Deleting root also removes the files that the path test writes beside
    // the presets folder.
    ~PresetManagerTest() override { root.deleteRecursively(); }

    // Starts from the product config and redirects only the folder, so the factory table,
    // extension and default preset stay the product's. A test that needs another table changes the
    // returned config further, as the off-grid test does.
    static qm::PresetManager::Config makeConfig (const juce::File& folder)
    {
        auto config = qm::PresetManager::makeConfig();
        config.presetsFolder = folder;
        return config;
    }

    // Throws instead of returning null, so a mistyped id fails the test with the id in the message
    // rather than crashing on a null dereference.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* result = processor.getValueTreeState().getParameter (id);

        if (result == nullptr)
            throw std::invalid_argument ("no parameter " + id.toStdString());

        return *result;
    }

    // Converts the normalised value into the parameter's own range, so expectations are written in
    // plain units such as Hz or dB.
    float plain (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // The reverse of plain. setValueNotifyingHost goes through host notification as a user edit
    // would, but it does not count as a preset load.
    void setPlain (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    // Normalised values in the processor's parameter order. Two equal snapshots mean that every
    // parameter is unchanged.
    std::vector<float> snapshot()
    {
        std::vector<float> values;

        for (auto* p : processor.getParameters())
            values.push_back (p->getValue());

        return values;
    }

    // The order matters: snapshot first, then the single change, the blob, and the restore. The
    // returned preset differs from the current state in just one parameter, and the test's state
    // is left as it was.
    juce::MemoryBlock presetBlobWith (const juce::String& id, float value)
    {
        const auto before = snapshot();
        setPlain (id, value);
        juce::MemoryBlock blob;
        processor.getPresetState (blob);
        restore (before);
        return blob;
    }

    // Expects one value per parameter, in the order that snapshot produced them.
    void restore (const std::vector<float>& values)
    {
        for (int i = 0; i < processor.getParameters().size(); ++i)
            processor.getParameters()[i]->setValueNotifyingHost (values[static_cast<size_t> (i)]);
    }

    // The name plus the product extension, directly inside the presets folder; this matches the
    // fileExtension checked in the config test.
    juce::File presetFile (const juce::String& name) const { return presetsFolder.getChildFile (name + ".quillpreset"); }

    /** Writes a user preset file directly, without the manager. */
    bool writeUserPreset (const juce::String& name, const juce::MemoryBlock& content) const
    {
        return presetFile (name).replaceWithData (content.getData(), content.getSize());
    }

    QuillmontAudioProcessor processor;
    juce::File root, presetsFolder;
    qm::PresetManager manager;
};

// The expected factory order. Stepping relies on it: "Init" is the first entry and "Mono Check"
// the last in the combined list when there are no user presets.
const juce::StringArray factoryNames {
    "Init",
    "Basic",
    "Wide Mix",
    "Air Lift",
    "Wide Mids",
    "Subtle Glue",
    "Mono Bass",
    "Tight Low End",
    "Master Sheen",
    "Synth Pad",
    "Vocal Focus",
    "Guitar Double",
    "Drum Room",
    "Narrow Highs",
    "Centre Focus",
    "Mono Check"
};
} // namespace

//==============================================================================
TEST_F (PresetManagerTest, ConstructionCreatesTheFolderAndListsFactoryPresetsFirst)
{
    // The manager creates its folder on construction; the folder did not exist until then.
    EXPECT_TRUE (presetsFolder.isDirectory());
    EXPECT_EQ (manager.getPresetsFolder(), presetsFolder);
    EXPECT_EQ (manager.getFactoryPresetNames(), factoryNames);
    EXPECT_EQ (manager.getAllPresetNames(), factoryNames);
    // A manager built directly starts with no current name and a zero counter. The processor's own
    // manager starting on "Basic" is checked separately at the end.
    EXPECT_TRUE (manager.currentName.isEmpty());
    EXPECT_EQ (manager.changeCount, 0);
}

TEST (PresetManagerConfig, ProductConfiguration)
{
    const auto config = qm::PresetManager::makeConfig();
    // Compares addresses: the config points at the shared factory table itself.
    EXPECT_EQ (config.factoryPresets, &qm::getFactoryPresets());
    EXPECT_EQ (config.productFolder, "Quillmont");
    EXPECT_EQ (config.fileExtension, ".quillpreset");
    EXPECT_EQ (config.defaultPreset, "Basic");
    EXPECT_EQ (config.topLevelCategories, juce::StringArray ("Init", "Basic"));

    // The default folder follows the user's application-data folder, which the test run points
    // into the build tree.
    QuillmontAudioProcessor processor;
    // The processor's manager uses the default config, so its folder is the fixed subpath under
    // the user's application-data folder.
    EXPECT_EQ (processor.getPresetManager()->getPresetsFolder(),
               qm::getUserApplicationDataFolder().getChildFile ("Kelo Vanta/Quillmont/Presets"));
}

TEST_F (PresetManagerTest, UserNamesAreTheFilesDirectlyInTheFolderSortedByCharacterCode)
{
    // Uppercase and lowercase names are mixed to show that ordering is by character code, not
    // case-insensitive.
    for (const auto* name : { "b", "B", "a", "Zed", "two.dots" })
        ASSERT_TRUE (presetFile (name).replaceWithText ("x"));

    // None of these may be listed: a file with another extension, a directory that has the preset
    // extension, and a preset file inside a subfolder.
    ASSERT_TRUE (presetsFolder.getChildFile ("notes.txt").replaceWithText ("x"));
    ASSERT_TRUE (presetsFolder.getChildFile ("folder.quillpreset").createDirectory());
    ASSERT_TRUE (presetsFolder.getChildFile ("sub/deep.quillpreset").create());

    // "B" and "Zed" sort before "a" because uppercase letters have lower codes. "two.dots" keeps
    // its inner dot, since only the extension is removed.
    const juce::StringArray expected { "B", "Zed", "a", "b", "two.dots" };
    EXPECT_EQ (manager.getUserPresetNames(), expected);

    auto all = factoryNames;
    all.addArray (expected);
    // Factory names come first and the user names are appended; the two lists are not merged or
    // sorted together.
    EXPECT_EQ (manager.getAllPresetNames(), all);
}

//==============================================================================
TEST_F (PresetManagerTest, InitResetsEveryParameterToItsDefault)
{
    // Moves every parameter away from its default: 0.2 where the default is above 0.5, otherwise
    // 0.8. Each parameter must therefore move back for the check to pass.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (p->getDefaultValue() > 0.5f ? 0.2f : 0.8f);

    ASSERT_TRUE (manager.loadPreset ("Init"));

    for (auto* p : processor.getParameters())
        EXPECT_EQ (p->getValue(), p->getDefaultValue()) << p->getName (100);

    // Spot checks in plain units, read back from the same defaults.
    EXPECT_FLOAT_EQ (plain ("Freq 2"), 200.0f);
    EXPECT_FLOAT_EQ (plain ("Freq 3"), 1000.0f);
    EXPECT_FLOAT_EQ (plain ("Freq 4"), 5000.0f);
    EXPECT_FLOAT_EQ (plain ("Mono Below"), 120.0f);
    EXPECT_FLOAT_EQ (plain ("Limiter"), 1.0f);
    EXPECT_EQ (manager.currentName, "Init");
    // One successful load increments the change counter by one.
    EXPECT_EQ (manager.changeCount, 1);
}

TEST_F (PresetManagerTest, FactoryPresetResetsWhatItsRowDoesNotName)
{
    ASSERT_TRUE (manager.loadPreset ("Synth Pad"));
    ASSERT_FLOAT_EQ (plain ("Freq 2"), 300.0f);
    ASSERT_FLOAT_EQ (plain ("Spread 3"), 0.8f);

    // Edits made after the first load, so the second load must reset them too.
    setPlain ("Bypass", 1.0f);
    setPlain ("IO Link", 1.0f);
    setPlain ("Band Mute 2", 1.0f);

    // Mono Check's row does not name the splits, spreads, bypass, link or mute, so each returns to
    // its default even though Synth Pad or a manual edit moved it.
    ASSERT_TRUE (manager.loadPreset ("Mono Check"));

    EXPECT_FLOAT_EQ (plain ("Freq 2"), 200.0f);
    EXPECT_FLOAT_EQ (plain ("Freq 3"), 1000.0f);
    EXPECT_FLOAT_EQ (plain ("Freq 4"), 5000.0f);

    for (const auto* id : qm::ParameterIds::spread)
        EXPECT_FLOAT_EQ (plain (id), 0.0f) << id;

    EXPECT_FLOAT_EQ (plain ("Master Width"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("Spread Amount"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("Mono Below"), 120.0f);
    EXPECT_FLOAT_EQ (plain ("Bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("IO Link"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("Band Mute 2"), 0.0f);
    EXPECT_EQ (manager.currentName, "Mono Check");
    // Two loads, two counts; the setPlain edits in between do not count.
    EXPECT_EQ (manager.changeCount, 2);
}

// The expected state of the two high-quality switches after the named factory preset loads.
struct QualityRow
{
    const char* name;
    bool crossoverHQ, spreadHQ;
};

// Lets gtest print a row by its preset name instead of its raw bytes.
void PrintTo (const QualityRow& row, std::ostream* os)
{
    *os << row.name;
}

class FactoryPresetQuality : public PresetManagerTest, public ::testing::WithParamInterface<QualityRow>
{
};

// Every row, so that a preset which must stay minimum-phase is checked as well.
TEST_P (FactoryPresetQuality, SwitchesTheHighQualityModesOfItsRow)
{
    // Both switches are turned on first, so a row expecting "off" proves that the load turned them
    // off.
    setPlain ("Crossover HQ", 1.0f);
    setPlain ("Spread HQ", 1.0f);
    ASSERT_TRUE (manager.loadPreset (GetParam().name));
    EXPECT_EQ (plain ("Crossover HQ"), GetParam().crossoverHQ ? 1.0f : 0.0f);
    EXPECT_EQ (plain ("Spread HQ"), GetParam().spreadHQ ? 1.0f : 0.0f);
}

// The name generator removes spaces, so "Tight Low End" becomes "TightLowEnd". gtest only accepts
// letters, digits and underscores in test names.
INSTANTIATE_TEST_SUITE_P (
    AllRows,
    FactoryPresetQuality,
    ::testing::Values (QualityRow { "Init", false, false },
                       QualityRow { "Basic", false, false },
                       QualityRow { "Wide Mix", false, false },
                       QualityRow { "Air Lift", false, false },
                       QualityRow { "Wide Mids", false, false },
                       QualityRow { "Subtle Glue", false, false },
                       QualityRow { "Mono Bass", true, false },
                       QualityRow { "Tight Low End", true, false },
                       QualityRow { "Master Sheen", true, true },
                       QualityRow { "Synth Pad", false, false },
                       QualityRow { "Vocal Focus", false, false },
                       QualityRow { "Guitar Double", false, false },
                       QualityRow { "Drum Room", false, false },
                       QualityRow { "Narrow Highs", false, false },
                       QualityRow { "Centre Focus", false, false },
                       QualityRow { "Mono Check", false, false }),
    [] (const auto& testCase)
    { return juce::String (testCase.param.name).removeCharacters (" ").toStdString(); });

TEST_F (PresetManagerTest, FactoryValuesSnapToTheParameterGridAndUnknownIdsAreSkipped)
{
    const std::vector<qm::FactoryPreset> table {
        { "Off Grid", "Test", { { "Freq 3", 1200.4f }, { "No Such Parameter", 3.0f }, { "Spread 2", 0.1234f }, { "Width 3", 0.456f }, { "Mono Below", 9000.0f } } },
    };

    auto config = makeConfig (presetsFolder);
    config.factoryPresets = &table;
    // A second manager on the same processor and folder, but with the one-row table in place of
    // the product's.
    qm::PresetManager offGrid (processor, config);

    ASSERT_TRUE (offGrid.loadPreset ("Off Grid"));
    EXPECT_FLOAT_EQ (plain ("Freq 3"), 1200.0f);
    EXPECT_NEAR (plain ("Spread 2"), 0.123f, 1.0e-6f);
    EXPECT_NEAR (plain ("Width 3"), 0.46f, 1.0e-6f);
    EXPECT_FLOAT_EQ (plain ("Mono Below"), 500.0f);
}

//==============================================================================
TEST_F (PresetManagerTest, LockedInputGainSurvivesEveryLoad)
{
    // The user preset stores an input gain of -6. Lock slot 0 is then taken, and the live input
    // gain is set to 3.
    ASSERT_TRUE (writeUserPreset ("Loud", presetBlobWith ("Master Gain (Pre)", -6.0f)));
    processor.setPresetLock (0, true);
    setPlain ("Master Gain (Pre)", 3.0f);

    auto names = factoryNames;
    names.add ("Loud");

    for (const auto& name : names)
    {
        // Set before every load. Each preset returning it to 0 shows that only the input gain is
        // held by the lock.
        setPlain ("MasterGain (Post)", 5.0f);
        ASSERT_TRUE (manager.loadPreset (name)) << name;
        EXPECT_FLOAT_EQ (plain ("Master Gain (Pre)"), 3.0f) << name;
        EXPECT_FLOAT_EQ (plain ("MasterGain (Post)"), 0.0f) << name << ": the output gain is not locked";
    }

    // Once unlocked, the file's -6 comes through again.
    processor.setPresetLock (0, false);
    ASSERT_TRUE (manager.loadPreset ("Loud"));
    EXPECT_FLOAT_EQ (plain ("Master Gain (Pre)"), -6.0f);
}

TEST_F (PresetManagerTest, LoadingWidensTheLevelViewToFitTheBandLevels)
{
    // The view starts at 3 dB, narrower than the 10 dB band level stored in the preset.
    processor.setLevelViewDb (3);
    const auto blob = presetBlobWith ("Band Gain (Post) 3", 10.0f);
    ASSERT_TRUE (writeUserPreset ("Hot", blob));

    ASSERT_TRUE (manager.loadPreset ("Hot"));
    // The load widens the view to 12, which covers the stored 10 dB level.
    EXPECT_EQ (processor.getLevelViewDb(), 12);

    ASSERT_TRUE (manager.loadPreset ("Init"));
    EXPECT_EQ (processor.getLevelViewDb(), 12) << "a load never narrows the range";
}

//==============================================================================
TEST_F (PresetManagerTest, SaveTrimsTheNameAndLoadsBack)
{
    setPlain ("Width 2", 0.25f);
    setPlain ("Freq 3", 1500.0f);

    // Leading spaces and a trailing tab are trimmed. The file, current name and listed name all
    // use "My Mix", and the save counts as one change.
    ASSERT_TRUE (manager.savePreset ("  My Mix \t"));
    EXPECT_TRUE (presetFile ("My Mix").existsAsFile());
    EXPECT_EQ (manager.currentName, "My Mix");
    EXPECT_EQ (manager.changeCount, 1);
    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ("My Mix"));

    // The file holds exactly the bytes that getPresetState produces for the current state.
    juce::MemoryBlock expected;
    processor.getPresetState (expected);
    juce::MemoryBlock stored;
    ASSERT_TRUE (presetFile ("My Mix").loadFileAsData (stored));
    EXPECT_EQ (stored, expected);

    ASSERT_TRUE (manager.loadPreset ("Init"));
    ASSERT_TRUE (manager.loadPreset ("My Mix"));
    EXPECT_FLOAT_EQ (plain ("Width 2"), 0.25f);
    EXPECT_FLOAT_EQ (plain ("Freq 3"), 1500.0f);
    EXPECT_EQ (manager.currentName, "My Mix");
    // Three changes: the save, the Init load and the My Mix load.
    EXPECT_EQ (manager.changeCount, 3);

    // Saving again under the same name replaces the file without asking.
    setPlain ("Width 2", 0.75f);
    ASSERT_TRUE (manager.savePreset ("My Mix"));
    setPlain ("Width 2", 1.0f);
    ASSERT_TRUE (manager.loadPreset ("My Mix"));
    EXPECT_FLOAT_EQ (plain ("Width 2"), 0.75f);
    // Counting once with hidden files skipped and once with them included shows that one file
    // remains in both cases.
    EXPECT_EQ (presetsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (presetsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary file is left behind";
}

TEST_F (PresetManagerTest, SaveRefusesFactoryNamesAndNamesWithNothingLegal)
{
    // Refused: exact factory names, a factory name padded with spaces (trimmed before the check),
    // a name made only of characters that cannot appear in a file name, and blank names.
    for (const auto* name : { "Basic", "Init", "  Mono Check  ", "\"#@,;:<>*^|?\\/", "   ", "" })
    {
        EXPECT_FALSE (manager.savePreset (name)) << name;
    }

    // A refused save writes nothing and changes neither the current name nor the counter.
    EXPECT_EQ (presetsFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
    EXPECT_TRUE (manager.currentName.isEmpty());
    EXPECT_EQ (manager.changeCount, 0);

    // Lowercase spellings of factory names are accepted, because the factory-name check is
    // case-sensitive.
    for (const auto* name : { "basic", "init" })
    {
        EXPECT_TRUE (manager.savePreset (name)) << name;
        EXPECT_TRUE (presetFile (name).existsAsFile()) << name;
    }

    EXPECT_EQ (manager.getUserPresetNames(), juce::StringArray ("basic", "init"));
}

// A user file named "Basic" exists, but a factory name always loads the factory row.
TEST_F (PresetManagerTest, AFactoryNameIsNeverLoadedFromAUserFile)
{
    const auto blob = presetBlobWith ("Width 4", 0.1f);
    ASSERT_TRUE (writeUserPreset ("Basic", blob));

    ASSERT_TRUE (manager.loadPreset ("Basic"));
    // These values come from the factory row, not from the file's Width 4 of 0.1.
    EXPECT_FLOAT_EQ (plain ("Width 4"), 1.0f);
    EXPECT_FLOAT_EQ (plain ("Mono Below"), 150.0f);

    // Delete refuses factory names even when a file of that name is present, and the file stays.
    EXPECT_FALSE (manager.deletePreset ("Basic"));
    EXPECT_TRUE (presetFile ("Basic").existsAsFile());
}

// One kind of unreadable file: a label for failure messages and the bytes to write.
struct BrokenFile
{
    const char* label;
    juce::MemoryBlock content;
};

// A file the processor cannot read as a preset is refused as a whole: neither the parameters, nor
// the current name, nor the change counter move.
TEST_F (PresetManagerTest, AFileThatIsNotAPresetIsRefusedAndChangesNothing)
{
    const juce::String notAPreset ("This is not a preset");
    juce::MemoryBlock otherTree;
    {
        juce::MemoryOutputStream stream (otherTree, false);
        juce::ValueTree ("Other").writeToStream (stream);
    }
    auto truncated = presetBlobWith ("Width 1", 0.3f);
    // One byte short of a complete preset.
    truncated.setSize (truncated.getSize() - 1);

    // A real preset followed by padding: the state reader would accept it, the size alone refuses it.
    auto oversized = presetBlobWith ("Width 1", 0.3f);
    // The second argument zero-fills the new bytes, taking the blob one byte past 1 MiB.
    oversized.setSize (1024 * 1024 + 1, true);

    const BrokenFile files[] {
        { "text", juce::MemoryBlock (notAPreset.toRawUTF8(), notAPreset.getNumBytesAsUTF8()) },
        { "empty", {} },
        { "another tree", otherTree },
        { "truncated", truncated },
        { "over 1 MiB", oversized },
    };

    // After the load, Width 1 is moved away from the preset, so a partial load from a broken file
    // would show in the snapshot.
    ASSERT_TRUE (manager.loadPreset ("Wide Mix"));
    setPlain ("Width 1", 0.5f);
    const auto before = snapshot();

    for (const auto& file : files)
    {
        // replaceWithData deletes the file for empty content; create() then leaves an empty one.
        ASSERT_TRUE (writeUserPreset ("Broken", file.content));
        ASSERT_TRUE (presetFile ("Broken").create());

        EXPECT_FALSE (manager.loadPreset ("Broken")) << file.label;
        EXPECT_EQ (snapshot(), before) << file.label;
        EXPECT_EQ (manager.currentName, "Wide Mix") << file.label;
        EXPECT_EQ (manager.changeCount, 1) << file.label;
    }

    // A name with no file and a directory that has the preset extension both fail, and neither
    // counts as a change.
    EXPECT_FALSE (manager.loadPreset ("Nowhere"));
    ASSERT_TRUE (presetsFolder.getChildFile ("Folder.quillpreset").createDirectory());
    EXPECT_FALSE (manager.loadPreset ("Folder"));
    EXPECT_EQ (manager.changeCount, 1);
}

// The save counts 1. Delete refuses a factory name, and a successful delete leaves the name and
// the counter alone.
TEST_F (PresetManagerTest, DeleteRemovesOnlyUserFilesAndKeepsTheCurrentName)
{
    ASSERT_TRUE (manager.savePreset ("Mine"));
    EXPECT_FALSE (manager.deletePreset ("Mono Check"));

    EXPECT_TRUE (manager.deletePreset ("Mine"));
    EXPECT_FALSE (presetFile ("Mine").exists());
    EXPECT_EQ (manager.currentName, "Mine");
    EXPECT_EQ (manager.changeCount, 1);

    // juce::File::deleteFile counts a file that is already gone as deleted.
    EXPECT_TRUE (manager.deletePreset ("Mine"));
}

//==============================================================================
// Names reach the manager from the editor and could be anything. None of these may read, write or
// remove a file outside the presets folder, and every name a save produces must still work.
TEST_F (PresetManagerTest, NamesThatLeaveThePresetsFolderAreRefused)
{
    // Each outside file holds a valid preset with Width 3 at 0.2, so a load that reached one would
    // succeed and show up in the snapshot.
    const auto outsideBlob = presetBlobWith ("Width 3", 0.2f);
    const auto writeOutside = [&] (const juce::File& file)
    {
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithData (outsideBlob.getData(), outsideBlob.getSize()));
    };

    const auto besideFolder = root.getChildFile ("x.quillpreset");
    const auto inSubfolder = presetsFolder.getChildFile ("a/b.quillpreset");
    const auto elsewhere = root.getChildFile ("Elsewhere/evil.quillpreset");

    for (const auto& file : { besideFolder, inSubfolder, elsewhere })
        writeOutside (file);

    // Parent traversal with both separators, subfolder paths, an absolute path, a leading slash, a
    // drive-letter form and an empty name.
    const juce::String names[] {
        "../x",
        "..\\x",
        "a/b",
        "./a/b",
        elsewhere.getFullPathName().dropLastCharacters (juce::String (".quillpreset").length()),
        "/" + juce::String ("../x"),
        "C:x",
        "",
    };

    const auto before = snapshot();

    for (const auto& name : names)
    {
        EXPECT_FALSE (manager.loadPreset (name)) << name;
        EXPECT_FALSE (manager.deletePreset (name)) << name;
    }

    // None of the refused loads changed any parameter or set a name.
    EXPECT_EQ (snapshot(), before);
    EXPECT_TRUE (manager.currentName.isEmpty());

    for (const auto& file : { besideFolder, inSubfolder, elsewhere })
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();

    // A save strips the separators, so the same texts land inside the folder and load back.
    for (const auto* name : { "../x", "..", ".", "a\\b", "C:x" })
    {
        ASSERT_TRUE (manager.savePreset (name)) << name;
        // The saved name is read back from currentName, because it differs from the text passed in
        // once the separators are stripped.
        const auto saved = manager.currentName;
        EXPECT_TRUE (presetFile (saved).existsAsFile()) << name;
        EXPECT_TRUE (manager.getUserPresetNames().contains (saved)) << name;
        EXPECT_TRUE (manager.loadPreset (saved)) << name;
        EXPECT_TRUE (manager.deletePreset (saved)) << name;
        EXPECT_FALSE (presetFile (saved).exists()) << name;
    }

    // findFiles counts only files directly in root, so any save that escaped the folder would
    // raise the count above one.
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "only x.quillpreset lies beside the folder";
    EXPECT_TRUE (besideFolder.existsAsFile());
}

//==============================================================================
struct StepCase
{
    // A starting current name, a step and the name expected after it.
    const char* start;
    int delta;
    const char* expected;
};

void PrintTo (const StepCase& step, std::ostream* os)
{
    *os << "\"" << step.start << "\" " << (step.delta > 0 ? "+" : "") << step.delta << " -> " << step.expected;
}

class PresetStepping : public PresetManagerTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P (PresetStepping, StepsWithoutWrapping)
{
    const auto& step = GetParam();
    // The name is set directly, without a load, so any string can be the starting point, including
    // names that no preset has.
    manager.currentName = step.start;

    ASSERT_TRUE (manager.stepPreset (step.delta));
    EXPECT_EQ (manager.currentName, step.expected);
}

// No wrapping: a step past either end lands on that end, and the end preset still loads. A delta
// of the largest or smallest int lands on the last or first entry. From an empty or unknown name,
// +1 goes to the first entry and -1 to the last.
INSTANTIATE_TEST_SUITE_P (
    FactoryList,
    PresetStepping,
    ::testing::Values (StepCase { "Init", 1, "Basic" },
                       StepCase { "Basic", std::numeric_limits<int>::max(), "Mono Check" },
                       StepCase { "Not A Preset", std::numeric_limits<int>::min(), "Init" },
                       StepCase { "Basic", -1, "Init" },
                       StepCase { "Init", -1, "Init" },
                       StepCase { "Mono Check", 1, "Mono Check" },
                       StepCase { "Centre Focus", 1, "Mono Check" },
                       StepCase { "", 1, "Init" },
                       StepCase { "", -1, "Mono Check" },
                       StepCase { "Not A Preset", 1, "Init" },
                       StepCase { "Not A Preset", -1, "Mono Check" }));

TEST_F (PresetManagerTest, SteppingRunsOnIntoTheUserPresets)
{
    // Saved in reverse order, but they are listed sorted, so "Alpha" follows "Mono Check".
    ASSERT_TRUE (manager.savePreset ("Zulu"));
    ASSERT_TRUE (manager.savePreset ("Alpha"));

    manager.currentName = "Mono Check";
    ASSERT_TRUE (manager.stepPreset (1));
    EXPECT_EQ (manager.currentName, "Alpha");
    ASSERT_TRUE (manager.stepPreset (1));
    EXPECT_EQ (manager.currentName, "Zulu");
    ASSERT_TRUE (manager.stepPreset (1));
    // At the end of the combined list the step stays on "Zulu".
    EXPECT_EQ (manager.currentName, "Zulu");

    // From an unknown name, -1 goes to the last entry of the combined list.
    manager.currentName = "Gone";
    ASSERT_TRUE (manager.stepPreset (-1));
    EXPECT_EQ (manager.currentName, "Zulu");
}

//==============================================================================
// User presets A, B and C, each a valid preset (a different "Width 2" in each), a file of text or an
// empty file. A step skips the files that do not load and goes on in its direction; at the end of
// the list it stops, and when nothing loaded nothing changed.
struct DamagedStepCase
{
    // The case name used for gtest's test name.
    const char* name;
    /** One letter per preset A, B, C: v valid, t text that is no preset, e empty file. */
    const char* files;
    const char* start;
    int delta;
    /** The preset loaded by the step, or nullptr when the step loads nothing. */
    const char* expected;
};

void PrintTo (const DamagedStepCase& step, std::ostream* os)
{
    *os << step.name;
}

class PresetSteppingOverDamagedFiles : public PresetManagerTest, public ::testing::WithParamInterface<DamagedStepCase>
{
};

TEST_P (PresetSteppingOverDamagedFiles, SkipsThemInTheSameDirection)
{
    const auto& step = GetParam();
    // The fixed user presets; each step case places them in its list order.
    const char* const names[] { "A", "B", "C" };

    for (int i = 0; i < 3; ++i)
    {
        const auto kind = step.files[i];

        // replaceWithData deletes a file rather than leave it empty.
        if (kind == 'e')
            ASSERT_TRUE (presetFile (names[i]).create().wasOk());
        else
            ASSERT_TRUE (writeUserPreset (names[i], kind == 'v' ? presetBlobWith ("Width 2", 0.1f * static_cast<float> (i + 1)) : juce::MemoryBlock ("not a preset", 12)));
    }

    // Confirms that the three files are listed, in this order, before the step runs.
    ASSERT_EQ (manager.getUserPresetNames(), juce::StringArray (names, 3));

    // Start from a state that none of the presets has, under the starting name.
    setPlain ("Width 2", 0.9f);
    manager.currentName = step.start;
    const auto before = snapshot();
    const auto count = manager.changeCount;
    auto& history = processor.getEditHistory();
    // The history is cleared so the undo count reflects only the step.
    history.clear();

    const auto loaded = manager.stepPreset (step.delta);

    if (step.expected == nullptr)
    {
        EXPECT_FALSE (loaded);
        EXPECT_EQ (manager.currentName, step.start);
        EXPECT_EQ (manager.changeCount, count);
        EXPECT_EQ (snapshot(), before);
        EXPECT_EQ (history.getUndoCount(), 0u);
        return;
    }

    ASSERT_TRUE (loaded);
    EXPECT_EQ (manager.currentName, step.expected);
    EXPECT_EQ (manager.changeCount, count + 1) << "only the preset that loaded counts";
    EXPECT_EQ (history.getUndoCount(), 1u) << "the whole step is one undo step";

    // Returns -1 when the expected preset is a factory one, such as "Mono Check"; the Width 2
    // value is then not checked.
    const auto index = juce::StringArray (names, 3).indexOf (step.expected);

    if (index >= 0)
    {
        // Valid preset i stores 0.1 × (i + 1), so A, B and C hold 0.1, 0.2 and 0.3.
        EXPECT_NEAR (plain ("Width 2"), 0.1f * static_cast<float> (index + 1), 1.0e-6f);
    }
}

// Each row gives the A, B, C file kinds, the start, the step and the result. For example, "vtv"
// from A with +1 skips the text file B and loads C. "vvt" from B with +1 reaches only the damaged
// C and loads nothing.
INSTANTIATE_TEST_SUITE_P (
    UserFolder,
    PresetSteppingOverDamagedFiles,
    ::testing::Values (DamagedStepCase { "NextOverDamagedMiddle", "vtv", "A", 1, "C" },
                       DamagedStepCase { "PreviousOverDamagedMiddle", "vtv", "C", -1, "A" },
                       DamagedStepCase { "NextOverEmptyMiddle", "vev", "A", 1, "C" },
                       DamagedStepCase { "NextOverDamagedFirst", "tvv", "Mono Check", 1, "B" },
                       DamagedStepCase { "PreviousOverDamagedFirstIntoFactory", "tvv", "B", -1, "Mono Check" },
                       DamagedStepCase { "NextOntoDamagedLastLoadsNothing", "vvt", "B", 1, nullptr },
                       DamagedStepCase { "PreviousFromUnknownSkipsDamagedLast", "vvt", "Gone", -1, "B" },
                       DamagedStepCase { "NextWithEveryFileDamagedLoadsNothing", "tet", "Mono Check", 1, nullptr },
                       DamagedStepCase { "PreviousWithEveryFileDamagedReachesFactory", "tet", "Gone", -1, "Mono Check" },
                       DamagedStepCase { "NextOnDamagedLastEndLoadsNothing", "vvt", "C", 1, nullptr }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

//==============================================================================
TEST_F (PresetManagerTest, ALoadIsOneUndoStepOnlyWhenItChangesSomething)
{
    auto& history = processor.getEditHistory();
    const auto before = snapshot();

    // Loading from the fixture's state changes parameters, so it adds one undo step.
    ASSERT_TRUE (manager.loadPresetAsOneEdit ("Synth Pad"));
    EXPECT_EQ (history.getUndoCount(), 1u);
    const auto synthPad = snapshot();

    // Loading the same preset again changes nothing and adds no step.
    ASSERT_TRUE (manager.loadPresetAsOneEdit ("Synth Pad"));
    EXPECT_EQ (history.getUndoCount(), 1u) << "a load that changes nothing adds no step";

    // A failed load adds no step either.
    EXPECT_FALSE (manager.loadPresetAsOneEdit ("Nowhere"));
    EXPECT_EQ (history.getUndoCount(), 1u);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (snapshot(), before);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (snapshot(), synthPad);

    // Stepping from Synth Pad loads the next factory preset as its own undo step, and undoing it
    // returns exactly to Synth Pad's values.
    manager.currentName = "Synth Pad";
    ASSERT_TRUE (manager.stepPreset (1));
    EXPECT_EQ (history.getUndoCount(), 2u);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (snapshot(), synthPad);

    // "Init" over defaults, and stepping back onto the first preset again, change nothing.
    ASSERT_TRUE (manager.loadPresetAsOneEdit ("Init"));
    // Taken after loading "Init", so that the step back from "Init" can be shown to add nothing.
    const auto steps = history.getUndoCount();
    ASSERT_TRUE (manager.stepPreset (-1));
    EXPECT_EQ (manager.currentName, "Init");
    EXPECT_EQ (history.getUndoCount(), steps);
}

TEST_F (PresetManagerTest, AUserPresetLoadIsOneUndoStep)
{
    // The stored preset has Width 2 at 0.3, which differs from the current value.
    const auto blob = presetBlobWith ("Width 2", 0.3f);
    ASSERT_TRUE (writeUserPreset ("Narrow", blob));

    auto& history = processor.getEditHistory();
    ASSERT_TRUE (manager.loadPresetAsOneEdit ("Narrow"));
    EXPECT_EQ (history.getUndoCount(), 1u);
    EXPECT_FLOAT_EQ (plain ("Width 2"), 0.3f);
    ASSERT_TRUE (history.undo());
    // Undo restores the value from before the load.
    EXPECT_FLOAT_EQ (plain ("Width 2"), 1.0f);
}

//==============================================================================
TEST (PresetManagerInProcessor, ARestoredStateClearsTheCurrentName)
{
    // Uses the processor's own manager, not a fixture.
    QuillmontAudioProcessor processor;
    auto& manager = *processor.getPresetManager();

    ASSERT_TRUE (manager.loadPreset ("Wide Mix"));
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto count = manager.changeCount;

    // A restored state clears the current preset name, and clearing it counts as one change.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_TRUE (manager.currentName.isEmpty());
    EXPECT_EQ (manager.changeCount, count + 1);

    // With no name to clear, a restore leaves the counter alone.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    // The name is already empty, so this restore has nothing to clear and adds no count.
    EXPECT_EQ (manager.changeCount, count + 1);
}

TEST (PresetManagerInProcessor, ANewInstanceStartsOnBasicWithNothingToUndo)
{
    // A new instance made through the plugin's factory function, as a host would create it.
    std::unique_ptr<juce::AudioProcessor> instance (createPluginFilter());
    auto& processor = dynamic_cast<QuillmontAudioProcessor&> (*instance);

    const auto text = [&] (const char* id)
    { return processor.getValueTreeState().getParameter (id)->getCurrentValueAsText(); };

    // The instance starts on the default preset "Basic", whose values show here as text. Its
    // initial load leaves nothing to undo or redo.
    EXPECT_EQ (text ("Spread 2"), "15 %");
    EXPECT_EQ (text ("Spread 3"), "30 %");
    EXPECT_EQ (text ("Spread 4"), "35 %");
    EXPECT_EQ (text ("Mono Below"), "150 Hz");
    EXPECT_EQ (text ("Spread 1"), "0 %");
    EXPECT_EQ (processor.getPresetManager()->currentName, "Basic");
    EXPECT_EQ (processor.getEditHistory().getUndoCount(), 0u);
    EXPECT_EQ (processor.getEditHistory().getRedoCount(), 0u);

    // The host sees the same values by their names.
    for (auto* parameter : processor.getParameters())
    {
        // getName (100) returns the host-facing name, up to 100 characters. These differ from the
        // ids used above but must show the same values.
        if (parameter->getName (100) == "Band 2 Spread")
        {
            EXPECT_EQ (parameter->getCurrentValueAsText(), "15 %");
        }

        if (parameter->getName (100) == "Spread Mono Below")
        {
            EXPECT_EQ (parameter->getCurrentValueAsText(), "150 Hz");
        }
    }
}
