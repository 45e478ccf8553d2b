// The strip and cards as the content wires them to the processor: level range, preset locks and
// the limiter lamp.
#include "EditorTestSupport.h"
#include "PanelTestSupport.h"
#include "QuillmontContent.h"

#include "ParameterIds.h"

namespace
{
class ContentPanelFixture : public ::testing::Test
{
protected:
    ContentPanelFixture()
    {
        processor.getPresetManager()->loadPreset ("Basic");
        processor.getEditHistory().clear();
        content = std::make_unique<QuillmontContent> (processor, [] {});
    }

    QuillmontAudioProcessor processor;
    std::unique_ptr<QuillmontContent> content;
};
} // namespace

TEST_F (ContentPanelFixture, LevelDialsReadTheProcessorsLevelViewAndRepaintOnItsChange)
{
    qmtest::setParameter (processor, qm::ParameterIds::bandLevel[0], 6.0f);

    for (auto [view, position] : { std::pair { 12, 0.75f }, std::pair { 24, 0.625f }, std::pair { 3, 1.5f } })
    {
        std::vector<std::unique_ptr<qmtest::RepaintProbe>> dialProbes;
        qmtest::RepaintProbe stripProbe (content->controlStrip);

        for (auto& card : content->bandCards)
            dialProbes.push_back (std::make_unique<qmtest::RepaintProbe> (card->levelDial));

        const auto changed = view != processor.getLevelViewDb();
        processor.setLevelViewDb (view);
        content->refreshFromProcessor();

        EXPECT_NEAR (content->bandCards[0]->levelDial.getPosition(), position, 1.0e-5f) << view;

        // Only the dials are redrawn for a new view, and only when it changed; the strip sees only
        // its live meter section redrawn, as on every tick.
        for (auto& probe : dialProbes)
            EXPECT_EQ (probe->repainted(), changed) << view;

        EXPECT_FALSE (stripProbe.repaintedOver ({ 0, 0, 100, 20 })) << view;
    }
}

TEST_F (ContentPanelFixture, StripLocksToggleTheProcessorsMaskAndItsHighlights)
{
    auto& strip = content->controlStrip;

    // A click on the input lock sets bit 0, tells the strip at once and redraws it.
    {
        qmtest::RepaintProbe probe (strip);
        strip.inputLock.triggerClick();
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                       { return processor.getPresetLocks() != 0; }));
        EXPECT_EQ (processor.getPresetLocks(), 1);
        EXPECT_TRUE (probe.repaintedOver (strip.getLocalBounds()));
        EXPECT_EQ (strip.inputLock.getTitle(), "Unlock Input");
        EXPECT_EQ (content->lockMenuButton.lastLockCount, 1);
    }

    // A lock set elsewhere (the preset-lock menu, a restored state) shows on the next tick.
    {
        processor.setPresetLock (QuillmontAudioProcessor::outputGainLock, true);
        qmtest::RepaintProbe probe (strip);
        content->refreshFromProcessor();
        EXPECT_TRUE (probe.repaintedOver (strip.getLocalBounds()));
        EXPECT_EQ (strip.outputLock.getTitle(), "Unlock Output");

        // Nothing changed since: the next tick leaves the strip's background alone.
        probe.clear();
        content->refreshFromProcessor();
        EXPECT_FALSE (probe.repaintedOver ({ 0, 0, 100, 20 }));
    }

    // And a second click unlocks.
    const auto locksBefore = processor.getPresetLocks();
    strip.outputLock.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this, locksBefore]
                                                   { return processor.getPresetLocks() != locksBefore; }));
    EXPECT_EQ (processor.getPresetLocks(), 1);
}

TEST_F (ContentPanelFixture, LimiterToggleShowsTheLampWhileTheOutputClips)
{
    juce::uint32 now = 10000;
    content->millisecondCounter = [&]
    { return now; };
    auto& toggle = content->controlStrip.limiterToggle;

    qmtest::prepare (processor, 48000.0);
    qmtest::setParameter (processor, qm::ParameterIds::limiter, 1.0f);
    qmtest::processSine (processor, 4.0f, 440.0, 0.05);

    qmtest::RepaintProbe probe (toggle);
    content->refreshFromProcessor();
    EXPECT_TRUE (toggle.alert);
    EXPECT_TRUE (probe.repainted());

    probe.clear();
    now += 100;
    content->refreshFromProcessor();
    EXPECT_TRUE (toggle.alert);
    EXPECT_FALSE (probe.repainted()) << "an unchanged lamp is not redrawn";

    now += 300;
    content->refreshFromProcessor();
    EXPECT_FALSE (toggle.alert);
    EXPECT_TRUE (probe.repainted());
}
