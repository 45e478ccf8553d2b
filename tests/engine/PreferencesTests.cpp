/*
 * Tests LevelViewPreferences, which reads and writes a level-view range and a tooltips flag in a
 * settings file under the user application data folder. File fixtures give each instance its own
 * file in a temporary folder, while the shared-object tests use ScopedTemporaryHome. The tests
 * cover defaults for a missing or damaged file, and which stored ranges are accepted. They also
 * check that each real change is written straight away, that only the level view sends a change
 * message, and that concurrent callers of getShared receive one object.
 */
#include "LevelViewPreferences.h"
#include "StateTestSupport.h"

#include <thread>

using namespace qm::test;

namespace
{
/** A preferences file of its own in a temporary folder. */
class PreferencesFile : public ::testing::Test
{
protected:
    // Removes the whole temporary folder, with the subfolders writeSettings or the preferences
    // created inside it.
    void TearDown() override { folder.deleteRecursively(); }

    // Writes a well-formed settings file with the given level-view text and tooltips off, so a
    // test can tell a loaded file from the defaults, where tooltips are on.
    void writeSettings (const juce::String& levelViewText)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                           "  <VALUE name=\"levelViewDb\" val=\""
                                           + levelViewText + "\"/>\n"
                                                             "  <VALUE name=\"showTooltips\" val=\"0\"/>\n</PROPERTIES>\n"));
    }

    // createTempFile names a fresh path without creating it; nothing exists there until something
    // is written below it.
    juce::File folder { juce::File::createTempFile ("quillmont-preferences") };
    juce::File file { folder.getChildFile ("Quillmont/Data/Preferences.settings") };
};
} // namespace

TEST (Preferences, LivesInTheApplicationDataFolder)
{
    const ScopedTemporaryHome home;
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quillmont/Data/Preferences.settings");

    // The default file, its place under the temporary home and the shared object's file must all
    // agree.
    EXPECT_EQ (LevelViewPreferences::getDefaultSettingsFile(), expected);
    EXPECT_TRUE (expected.isAChildOf (home.getFolder()));
    EXPECT_EQ (LevelViewPreferences::getShared()->getFile(), expected);
}

TEST_F (PreferencesFile, FirstRunHasDefaultsAndWritesNothing)
{
    LevelViewPreferences preferences (file);

    EXPECT_EQ (preferences.levelViewDb, 0);
    EXPECT_TRUE (preferences.showTooltips);
    // Reading defaults must not create the file.
    EXPECT_FALSE (file.exists());
}

TEST_F (PreferencesFile, DamagedFileGivesDefaults)
{
    file.getParentDirectory().createDirectory();
    // A truncated document with no closing tags is rejected as a whole, so even its 24 is not
    // taken.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"levelViewDb\" val=\"24\""));

    LevelViewPreferences preferences (file);

    EXPECT_EQ (preferences.levelViewDb, 0);
    EXPECT_TRUE (preferences.showTooltips);
}

struct StoredLevelCase
{
    const char* name;
    const char* storedText;
    int expected;
};

void PrintTo (const StoredLevelCase& value, std::ostream* os) { *os << value.name; }

class StoredLevelView : public PreferencesFile, public ::testing::WithParamInterface<StoredLevelCase>
{
};

TEST_P (StoredLevelView, LoadsOnlyOfferedRanges)
{
    writeSettings (GetParam().storedText);

    LevelViewPreferences preferences (file);

    // Only offered ranges load: 3 and 24 are kept, while 5, 48, 0, negatives, a number beyond int,
    // a word and empty text all give 0.
    EXPECT_EQ (preferences.levelViewDb, GetParam().expected);
    // Tooltips off shows the file was read, so a 0 above is a refused value and not an unread
    // file.
    EXPECT_FALSE (preferences.showTooltips);
}

INSTANTIATE_TEST_SUITE_P (Preferences,
                          StoredLevelView,
                          ::testing::Values (StoredLevelCase { "Three", "3", 3 },
                                             StoredLevelCase { "TwentyFour", "24", 24 },
                                             StoredLevelCase { "Five", "5", 0 },
                                             StoredLevelCase { "FortyEight", "48", 0 },
                                             StoredLevelCase { "Zero", "0", 0 },
                                             StoredLevelCase { "Negative", "-12", 0 },
                                             StoredLevelCase { "LowestInt", "-2147483648", 0 },
                                             StoredLevelCase { "Huge", "99999999999999999999", 0 },
                                             StoredLevelCase { "Word", "twelve", 0 },
                                             StoredLevelCase { "Empty", "", 0 }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (PreferencesFile, LevelViewIsSavedAtOnceAndAnnounced)
{
    LevelViewPreferences preferences (file);
    ChangeCounter changes (preferences);

    // 20 is not an offered range, so nothing changes, nothing is written and no message is sent.
    preferences.setLevelViewDb (20);
    flushMessageLoop();
    EXPECT_EQ (preferences.levelViewDb, 0);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (changes.changes, 0);

    preferences.setLevelViewDb (24);
    EXPECT_EQ (preferences.levelViewDb, 24);
    // The file is written synchronously, so a second instance reading it at once sees 24; only the
    // change message waits for the message loop.
    EXPECT_EQ (LevelViewPreferences (file).levelViewDb, 24);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return changes.changes == 1; }));
}

TEST_F (PreferencesFile, TooltipsAreSavedAtOnceWithoutAMessage)
{
    LevelViewPreferences preferences (file);
    ChangeCounter changes (preferences);

    // The tooltips flag is written to the file at once but sends no change message.
    preferences.setShowTooltips (false);

    EXPECT_FALSE (preferences.showTooltips);
    EXPECT_FALSE (LevelViewPreferences (file).showTooltips);
    flushMessageLoop();
    EXPECT_EQ (changes.changes, 0);

    preferences.setShowTooltips (true);
    EXPECT_TRUE (LevelViewPreferences (file).showTooltips);
}

TEST_F (PreferencesFile, StoringTheSameValueWritesNothing)
{
    LevelViewPreferences preferences (file);
    preferences.setLevelViewDb (6);
    preferences.setShowTooltips (false);
    // With the file gone after real changes, repeating the same values must not write it again.
    ASSERT_TRUE (file.deleteFile());

    preferences.setLevelViewDb (6);
    preferences.setShowTooltips (false);

    EXPECT_FALSE (file.exists());
}

TEST (Preferences, SharedWhileHeldAndReadBackAfterward)
{
    const ScopedTemporaryHome home;

    {
        auto first = LevelViewPreferences::getShared();
        auto second = LevelViewPreferences::getShared();
        // While a reference is held, getShared returns the one object, so a change made through
        // first is seen through second.
        EXPECT_EQ (first.get(), second.get());

        first->setShowTooltips (false);
        EXPECT_FALSE (second->showTooltips);
        first->setLevelViewDb (3);
    }

    // After both references are gone, a later call still sees 3 and tooltips off, read back from
    // what was written.
    const auto fresh = LevelViewPreferences::getShared();
    EXPECT_EQ (fresh->levelViewDb, 3);
    EXPECT_FALSE (fresh->showTooltips);
}

TEST (ThreadedPreferences, ConcurrentFirstUsersGetOneObject)
{
    const ScopedTemporaryHome home;
    constexpr int numThreads = 8;
    std::vector<std::shared_ptr<LevelViewPreferences>> results (numThreads);
    std::vector<std::thread> threads;

    // Eight threads race to make the first getShared call; every returned pointer must be the same
    // object.
    for (int i = 0; i < numThreads; ++i)
        threads.emplace_back ([&results, i]
                              { results[static_cast<size_t> (i)] = LevelViewPreferences::getShared(); });

    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_EQ (result.get(), results.front().get());
}
