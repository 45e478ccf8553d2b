/*
 * Checks the sibling test host that the widget tests use: the level-view setting and how it
 * widens, filling the scopes, the one-shot clip indicator, saving and restoring state, and its
 * scratch folder for presets and preferences. Each test gets a fresh host from HostFixture except
 * the last one, which makes its own host so it can check what is left after that host is
 * destroyed.
 */
#include "SiblingTestSupport.h"

using namespace siblingtest;

namespace
{
using SiblingTestHostTest = HostFixture;

TEST_F (SiblingTestHostTest, TheLevelViewTakesOnlyTheDialRangesAndWidensToFit)
{
    // The view starts at 12 dB. Setting 5 is refused and leaves it there, while 3 is accepted.
    EXPECT_EQ (host.getLevelViewDb(), 12);

    host.setLevelViewDb (5);
    EXPECT_EQ (host.getLevelViewDb(), 12);
    host.setLevelViewDb (3);
    EXPECT_EQ (host.getLevelViewDb(), 3);

    // A 10 dB level on band 3 exceeds the 3 dB view, so fitting widens it to 12.
    setPlainValue (ids::level (3), 10.0f);
    host.expandLevelViewToFit();
    EXPECT_EQ (host.getLevelViewDb(), 12);

    setPlainValue (ids::level (3), 0.0f);
    host.expandLevelViewToFit(); // never narrows
    EXPECT_EQ (host.getLevelViewDb(), 12);
}

TEST_F (SiblingTestHostTest, ATestFillsTheScopesWhetherOrNotTheyAreOn)
{
    const std::vector<float> samples { 0.25f, -0.5f, 1.0f };

    // fillScope is static and writes straight into the buffer. Three samples move writePos to 3,
    // active stays false and the output scope stays at 0.
    kelo::testing::SiblingTestHost::fillScope (host.getInputScope(), samples);

    EXPECT_EQ (host.getInputScope().writePos.load(), 3);
    EXPECT_FLOAT_EQ (host.getInputScope().samples[1].load(), -0.5f);
    EXPECT_FALSE (host.getInputScope().active.load());
    EXPECT_EQ (host.getOutputScope().writePos.load(), 0);
}

TEST_F (SiblingTestHostTest, TheClipIndicatorIsTakenOnce)
{
    host.raiseClipIndicator();

    // The first take returns the raised flag and clears it.
    EXPECT_TRUE (host.takeClipIndicator());
    EXPECT_FALSE (host.takeClipIndicator());
}

TEST_F (SiblingTestHostTest, StateRoundTripsAndForeignDataIsIgnored)
{
    setPlainValue (ids::drive (2), 7.5f);
    juce::MemoryBlock state;
    host.getStateInformation (state);

    setPlainValue (ids::drive (2), -3.0f);
    host.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_NEAR (plainValue (ids::drive (2)), 7.5f, 1.0e-4f);

    juce::MemoryBlock foreign;
    {
        juce::MemoryOutputStream stream (foreign, false);
        juce::ValueTree ("SomethingElse").writeToStream (stream);
    }
    const char garbage[] = "not a tree";
    // A valid tree of another type, bytes that are not a tree and a null pointer of size zero each
    // leave the parameters as they were.
    host.setStateInformation (foreign.getData(), static_cast<int> (foreign.getSize()));
    host.setStateInformation (garbage, sizeof (garbage));
    host.setStateInformation (nullptr, 0);
    EXPECT_NEAR (plainValue (ids::drive (2)), 7.5f, 1.0e-4f);
}

// Builds its own host so the folder and file can be checked after the host's destructor has run.
TEST (SiblingTestHost, KeepsItsPresetsAndPreferencesInAScratchFolderItRemoves)
{
    juce::File presetsFolder, settingsFile;

    {
        kelo::testing::SiblingTestHost host;
        presetsFolder = host.getPresetManager()->getPresetsFolder();
        settingsFile = host.getLevelViewPreferences()->getFile();

        EXPECT_TRUE (presetsFolder.isDirectory());
        EXPECT_TRUE (presetsFolder.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)));
        EXPECT_TRUE (host.getPresetManager()->savePreset ("Mine"));
        // Storing the level view as default writes the preferences file, so the removal check
        // below runs on a file that did exist.
        host.storeLevelViewAsDefault();
        EXPECT_TRUE (settingsFile.existsAsFile());
    }

    EXPECT_FALSE (presetsFolder.exists());
    EXPECT_FALSE (settingsFile.exists());
}
} // namespace
