/*
 * Tests the processor's level-view range in dB: which values setLevelViewDb accepts, when it
 * broadcasts a change, how expandLevelViewToFit widens the range to cover the band levels, and how
 * a stored default reaches other and later instances through the shared preferences object. Every
 * fixture holds a ScopedTemporaryHome, so all processors in a test read and write one private
 * preferences file. The remaining tests cover the preset-lock bit mask: which parameter IDs
 * getLockedParameterIDs appends, and when the host is told of a non-parameter state change.
 */
#include "StateTestSupport.h"

#include <algorithm>

using namespace qm::test;

namespace
{
/** Processors built against a private preferences file. */
class LevelView : public ::testing::Test
{
protected:
    // Constructed before the test body and destroyed after it, so every processor created in the
    // body, and any stored default, sees the same temporary home.
    ScopedTemporaryHome home;
};

// Assigns the listed dB values to bands 0, 1, 2 and on in order, through setPlainValue; a shorter
// list leaves the later bands as they were.
void setBandLevels (QuillmontAudioProcessor& processor, std::initializer_list<float> levelsDb)
{
    int band = 0;

    for (auto level : levelsDb)
        setPlainValue (processor, qm::ParameterIds::bandLevel[band++], level);
}
} // namespace

TEST_F (LevelView, AcceptsOnlyOfferedRangesAndAnnouncesRealChanges)
{
    QuillmontAudioProcessor processor;
    ChangeCounter changes (processor.getLevelViewBroadcaster());
    // 12 is the starting range of a fresh instance here, since nothing has been stored in the
    // temporary home.
    ASSERT_EQ (processor.getLevelViewDb(), 12);

    // 5 and 48 are not offered ranges, and 0 and -12 are not either, so each call must leave 12 in
    // place.
    for (auto refused : { 5, 0, 48, -12 })
        processor.setLevelViewDb (refused);

    EXPECT_EQ (processor.getLevelViewDb(), 12);
    // Change messages arrive through the message loop, so it is flushed before counting; a count
    // of 0 shows the refused values sent nothing.
    flushMessageLoop();
    EXPECT_EQ (changes.changes, 0);

    processor.setLevelViewDb (24);
    flushMessageLoop();
    // The second call repeats the current value, so it must not broadcast again and the count
    // stays at 1.
    processor.setLevelViewDb (24);
    flushMessageLoop();

    EXPECT_EQ (processor.getLevelViewDb(), 24);
    EXPECT_EQ (changes.changes, 1);
}

// One expandLevelViewToFit scenario: the range set first, the four band levels in dB, and the
// range expected afterwards.
struct FitCase
{
    const char* name;
    int rangeBefore;
    float bandLevels[qm::numBands];
    int rangeAfter;
};

void PrintTo (const FitCase& value, std::ostream* os) { *os << value.name; }

class LevelViewFit : public LevelView, public ::testing::WithParamInterface<FitCase>
{
};

TEST_P (LevelViewFit, WidensUntilEveryBandFits)
{
    const auto& fit = GetParam();
    QuillmontAudioProcessor processor;
    processor.setLevelViewDb (fit.rangeBefore);
    // The levels are set after the range, so the fit sees the band values as the parameters hold
    // them, after their normalised round trip.
    setBandLevels (processor, { fit.bandLevels[0], fit.bandLevels[1], fit.bandLevels[2], fit.bandLevels[3] });

    processor.expandLevelViewToFit();

    // Traced from the table: from 3 dB, a band at 4 dB gives 6; a band at 12.001 dB passes 12 and
    // gives 24, while 12.00005 dB stays at 12 because it lies within the tolerance; all bands at
    // -120 dB keep 6; 24 with all bands at 0 stays 24, so the fit never narrows.
    EXPECT_EQ (processor.getLevelViewDb(), fit.rangeAfter);
}

// The band level range has no step grid, so these plain values survive the normalised round trip to
// well within the 0.0001 dB fit tolerance.
INSTANTIATE_TEST_SUITE_P (LevelView,
                          LevelViewFit,
                          ::testing::Values (FitCase { "FourDbNeedsSix", 3, { 0.0f, 4.0f, -10.0f, -120.0f }, 6 },
                                             FitCase { "WithinToleranceOfTwelve", 3, { 12.00005f, 0.0f, 0.0f, 0.0f }, 12 },
                                             FitCase { "AboveTwelveNeedsTwentyFour", 3, { 0.0f, 0.0f, 0.0f, 12.001f }, 24 },
                                             FitCase { "SilentBandsKeepTheRange", 6, { -120.0f, -120.0f, -120.0f, -120.0f }, 6 },
                                             FitCase { "NeverNarrowsTwentyFour", 24, { 0.0f, 0.0f, 0.0f, 0.0f }, 24 },
                                             FitCase { "ExactTopFits", 6, { 6.0f, 6.0f, 6.0f, 6.0f }, 6 },
                                             FitCase { "FullScaleNeedsTwentyFour", 12, { 24.0f, 0.0f, 0.0f, 0.0f }, 24 }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

// Two instances in one process share the preferences object; its change message crosses to the
// other instance through the message loop.
class ThreadedSharedPreferences : public LevelView
{
};

// One instance sets 6 dB and stores it; the other still shows 12 until the change message is
// delivered, then adopts 6, and an instance created afterwards starts at 6.
TEST_F (ThreadedSharedPreferences, StoredDefaultReachesEveryInstance)
{
    QuillmontAudioProcessor storing, other;
    // Both instances hold the same preferences object, which is the path the stored value takes to
    // the other one.
    ASSERT_EQ (storing.getLevelViewPreferences(), other.getLevelViewPreferences());

    storing.setLevelViewDb (6);
    // Setting the range alone is per instance and leaves the other instance at 12.
    ASSERT_EQ (other.getLevelViewDb(), 12);

    storing.storeLevelViewAsDefault();

    // The preferences hold the stored value at once; only the other instance's update waits for
    // the message loop.
    EXPECT_EQ (storing.getLevelViewPreferences()->levelViewDb, 6);
    EXPECT_TRUE (runMessageLoopUntil ([&]
                                      { return other.getLevelViewDb() == 6; }));
    EXPECT_EQ (storing.getLevelViewDb(), 6);

    QuillmontAudioProcessor later;
    EXPECT_EQ (later.getLevelViewDb(), 6);
}

TEST_F (LevelView, NoStoredDefaultChangesNothing)
{
    QuillmontAudioProcessor processor;
    processor.setLevelViewDb (24);
    auto* preferences = processor.getLevelViewPreferences();
    // 0 in the preferences means no default has been stored.
    ASSERT_EQ (preferences->levelViewDb, 0);

    // A change message with nothing stored must leave the instance's own 24 dB untouched rather
    // than adopt the 0.
    preferences->sendChangeMessage();
    flushMessageLoop();

    EXPECT_EQ (processor.getLevelViewDb(), 24);
}

TEST_F (LevelView, DefaultOutlivesEveryInstance)
{
    {
        // The processor is destroyed at the end of this scope, so the next one reads 3 dB with no
        // instance alive in between.
        QuillmontAudioProcessor processor;
        processor.setLevelViewDb (3);
        processor.storeLevelViewAsDefault();
    }

    QuillmontAudioProcessor next;
    EXPECT_EQ (next.getLevelViewDb(), 3);
}

//==============================================================================
struct LockCase
{
    const char* name;
    int mask;
    // IDs expected after the pre-existing entry, in this order.
    std::vector<std::string> lockedIds;
};

void PrintTo (const LockCase& value, std::ostream* os) { *os << value.name; }

class PresetLockIds : public LevelView, public ::testing::WithParamInterface<LockCase>
{
};

TEST_P (PresetLockIds, AppendsTheLockedGains)
{
    QuillmontAudioProcessor processor;
    processor.setPresetLocks (GetParam().mask);

    // The pre-existing entry checks that the locked IDs are appended after what the vector already
    // holds rather than replacing it.
    std::vector<const char*> ids { "Earlier" };
    processor.getLockedParameterIDs (ids);

    // Mask bit 1 adds the input gain ID and bit 2 the output gain ID; other bits add nothing, so
    // mask 7 gives the same two IDs as 3, and 6 the same one as 2.
    ASSERT_EQ (ids.size(), GetParam().lockedIds.size() + 1);
    EXPECT_STREQ (ids.front(), "Earlier");

    for (size_t i = 0; i < GetParam().lockedIds.size(); ++i)
        EXPECT_EQ (ids[i + 1], GetParam().lockedIds[i]);
}

INSTANTIATE_TEST_SUITE_P (PresetLocks,
                          PresetLockIds,
                          ::testing::Values (LockCase { "None", 0, {} },
                                             LockCase { "Input", 1, { "Master Gain (Pre)" } },
                                             LockCase { "Output", 2, { "MasterGain (Post)" } },
                                             LockCase { "Both", 3, { "Master Gain (Pre)", "MasterGain (Post)" } },
                                             LockCase { "BothWithAnUnusedBit", 7, { "Master Gain (Pre)", "MasterGain (Post)" } },
                                             LockCase { "OutputWithAnUnusedBit", 6, { "MasterGain (Post)" } }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST_F (LevelView, LockingTellsTheHostOnlyOfRealChanges)
{
    QuillmontAudioProcessor processor;
    HostChangeCounter host (processor);

    processor.setPresetLock (QuillmontAudioProcessor::inputGainLock, true);
    // Locking the input a second time changes nothing, so the host has been told once.
    processor.setPresetLock (QuillmontAudioProcessor::inputGainLock, true);
    EXPECT_EQ (processor.getPresetLocks(), 1);
    EXPECT_EQ (host.nonParameterStateChanges, 1);

    // 2 and -1 name no lock, so neither changes the mask of 1 nor tells the host.
    processor.setPresetLock (2, true);
    processor.setPresetLock (-1, true);
    EXPECT_EQ (processor.getPresetLocks(), 1);
    EXPECT_EQ (host.nonParameterStateChanges, 1);

    // Turning the output lock on and the input lock off are two real changes, giving mask 2 and a
    // count of 3.
    processor.setPresetLock (QuillmontAudioProcessor::outputGainLock, true);
    processor.setPresetLock (QuillmontAudioProcessor::inputGainLock, false);
    EXPECT_EQ (processor.getPresetLocks(), 2);
    EXPECT_EQ (host.nonParameterStateChanges, 3);

    // Unknown bits are dropped: 2 | 8 = 10 keeps only 2, which equals the current mask, so the
    // host is not told again.
    processor.setPresetLocks (2 | 8);
    EXPECT_EQ (processor.getPresetLocks(), 2);
    EXPECT_EQ (host.nonParameterStateChanges, 3);
}
