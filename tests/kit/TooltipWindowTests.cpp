/*
 * Checks that tooltips filled from the table reach the screen through the editor's tooltip window.
 * TooltipContent builds four kit controls bound to processor parameters and runs applyTooltips
 * over itself once. TooltipEditor wraps that content in a product editor and keeps a raw pointer
 * to it. The first fixture calls displayTip directly, so it needs no display. The second shows the
 * editor in a real window, moves the pointer over the radar and waits on the message loop until
 * the window's own timer shows the tip, then saves a screenshot.
 */
#include "FrameTestSupport.h"
#include "ImageTestHelpers.h"
#include "LockButton.h"
#include "ParamToggle.h"
#include "ScreenshotSupport.h"
#include "Segmented.h"
#include "StereoRadar.h"
#include "TooltipTable.h"

#include <gtest/gtest.h>

#include <optional>

using mw::ui::Palette;
namespace ids = qm::ParameterIds;

namespace
{
/** A few kit controls on a product-sized content, their tooltips filled from the table. */
class TooltipContent : public juce::Component
{
public:
    // Index 1 of the per-band parameter ids is the band that the titles call band 2. The radar
    // built with index 1 is expected to answer to "Band 2 width and spread", and the solo toggle
    // is titled "Solo band 2".
    explicit TooltipContent (QuillmontAudioProcessor& processor)
    {
        auto& tree = processor.getValueTreeState();
        tree.getParameter (ids::width[1])->setValueNotifyingHost (0.6f);
        tree.getParameter (ids::spread[1])->setValueNotifyingHost (0.4f);

        radar = std::make_unique<mw::ui::StereoRadar> (*tree.getParameter (ids::width[1]), *tree.getParameter (ids::spread[1]), 1);
        radar->compact = true;
        radar->setBounds (460, 170, 120, 70);

        solo = std::make_unique<mw::ui::ParamToggle> (*tree.getParameter (ids::solo[1]), "S", "Solo band 2", 0, Palette::amber);
        solo->setBounds (460, 250, 24, 18);

        quality = std::make_unique<mw::ui::Segmented> (*tree.getParameter (ids::crossoverHQ), juce::StringArray { "STD", "HQ" }, Palette::cyan, "Crossover quality");
        quality->setBounds (40, 20, 150, 20);

        lock = std::make_unique<mw::ui::LockButton> ("Input");
        lock->setBounds (200, 21, 20, 18);

        // Each pointer is cast to juce::Component* so that the braced list has a single element
        // type.
        for (juce::Component* c : { static_cast<juce::Component*> (radar.get()), static_cast<juce::Component*> (solo.get()), static_cast<juce::Component*> (quality.get()), static_cast<juce::Component*> (lock.get()) })
            addAndMakeVisible (c);

        // This runs once, after all four children are added, so a control added later would get no
        // tip from it. A null map means built-in rows only.
        mw::ui::applyTooltips (*this, nullptr);
        // 1040 x 426 matches the bounds given to ProductEditor, so the content fills the editor.
        setSize (1040, 426);
    }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::contentBackground); }

    std::unique_ptr<mw::ui::StereoRadar> radar;
    std::unique_ptr<mw::ui::ParamToggle> solo;
    std::unique_ptr<mw::ui::Segmented> quality;
    std::unique_ptr<mw::ui::LockButton> lock;
};

class TooltipEditor : public mw::ui::ProductEditor
{
public:
    // The raw pointer is taken before the move hands ownership to setContent. It stays valid for
    // as long as the editor lives.
    explicit TooltipEditor (QuillmontAudioProcessor& p) :
        ProductEditor (p, p, { 0, 0, 1040, 426 })
    {
        auto newContent = std::make_unique<TooltipContent> (p);
        tooltipContent = newContent.get();
        setContent (std::move (newContent), nullptr);
    }

    // Empty overrides satisfy the ProductEditor interface. This test editor has nothing to refresh
    // and no product info.
    void refreshFromProcessor() override {}
    mw::ui::ProductInfo getProductInfo() override { return {}; }

    TooltipContent* tooltipContent = nullptr;
};

using TooltipWindowOverControls = kittest::ProcessorFixture;

// The guard restores the preferences when the test ends. showTooltips is set before the editor is
// built because the test then expects the editor to own a tooltip window parented to itself.
TEST_F (TooltipWindowOverControls, ShowsTheTableTextOfTheControlUnderThePointer)
{
    auto& preferences = *processor.getLevelViewPreferences();
    kittest::PreferencesGuard guard (preferences);
    preferences.showTooltips = true;

    TooltipEditor editor (processor);
    auto& content = *editor.tooltipContent;
    auto& radar = *content.radar;
    // The text is looked up the same way the content did, then pinned to its prefix so that an
    // empty or wrong row fails here rather than matching an equally wrong tip.
    const auto expectedTip = mw::ui::lookUpTooltip ("Band 2 width and spread", nullptr);
    ASSERT_TRUE (expectedTip.startsWith ("Band 2 stereo:"));
    EXPECT_EQ (radar.getTooltip(), expectedTip);
    EXPECT_EQ (content.solo->getTooltip(), "Solo band 2: play only the soloed bands (several can be soloed)");
    // The lock button keeps the tooltip it gave itself; a title without a row gets none.
    EXPECT_EQ (content.lock->getTooltip(), "Lock Input: kept as it is when you change presets");
    // The segmented control's title, "Crossover quality", has no row in the table, so it gets no
    // tip.
    EXPECT_TRUE (content.quality->getTooltip().isEmpty());

    auto* tooltipWindow = editor.getTooltipWindow();
    ASSERT_NE (tooltipWindow, nullptr);
    EXPECT_EQ (tooltipWindow->getParentComponent(), &editor);

    // What the window does once the pointer has rested on the radar for its delay: it asks the
    // component under the pointer, as a tooltip client, for its text.
    auto* client = dynamic_cast<juce::TooltipClient*> (static_cast<juce::Component*> (&radar));
    ASSERT_NE (client, nullptr);
    const auto restAt = radar.getScreenBounds().getCentre();
    // Calling displayTip directly skips the window's delay timer and the need for real mouse
    // events.
    tooltipWindow->displayTip (restAt, client->getTooltip());
    ASSERT_TRUE (tooltipWindow->isVisible());

    const auto tipBounds = tooltipWindow->getBounds();
    const auto restInEditor = editor.getLocalPoint (nullptr, restAt);
    // The tip must lie inside the editor, within 24 px of the rest point, and not over the point
    // itself.
    EXPECT_TRUE (editor.getLocalBounds().contains (tipBounds));
    EXPECT_TRUE (tipBounds.expanded (24).contains (restInEditor)) << "the tip shows beside the pointer";
    EXPECT_FALSE (tipBounds.contains (restInEditor)) << "the tip hides the point it describes";

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // The tip is drawn over the content: its box differs from the content's background.
    EXPECT_GT (kittest::inkAmount (image, tipBounds), 0.9 * tipBounds.getWidth() * tipBounds.getHeight());
    // The sample is taken three pixels below the tip's top edge at its horizontal centre, a point
    // inside the tip's drawn area.
    EXPECT_NE (image.getPixelAt (tipBounds.getCentreX(), tipBounds.getY() + 3), Palette::contentBackground);
}
//==============================================================================
/** The same editor in a window on the X display that the test command provides. */
class TooltipWindowOnDisplay : public kittest::ProcessorFixture
{
protected:
    // The test skips before anything is built when there is no X display. The guard is an optional
    // so that it is constructed only after that check and is reset with the fixture.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display (scripts/test.sh provides one)";

        preferencesGuard.emplace (*processor.getLevelViewPreferences());
        processor.getLevelViewPreferences()->showTooltips = true;
        editor = std::make_unique<TooltipEditor> (processor);
        ASSERT_TRUE (kittest::showInWindow (*editor));
    }

    // The editor is destroyed first, then the message loop is flushed, so the messages posted by
    // the window's teardown are handled before the next test starts.
    void TearDown() override
    {
        editor.reset();
        kittest::flushMessageLoop();
    }

    std::optional<kittest::PreferencesGuard> preferencesGuard;
    std::unique_ptr<TooltipEditor> editor;
};

TEST_F (TooltipWindowOnDisplay, RestingOnTheRadarShowsItsTableText)
{
    auto* tooltipWindow = editor->getTooltipWindow();
    ASSERT_NE (tooltipWindow, nullptr);

    auto& radar = *editor->tooltipContent->radar;
    // The radar's centre is converted into editor coordinates, which is the space that
    // movePointerTo and the later bounds checks use.
    const auto overRadar = editor->getLocalArea (&radar, radar.getLocalBounds()).getCentre();
    testsupport::movePointerTo (*editor, overRadar.toFloat());

    // Far past the tooltip delay: a loaded machine runs the window's timer and events late.
    constexpr int tooltipWaitMs = 20000;
    // The loop runs until the window turns visible or 20000 ms pass. A timeout fails the assert
    // and ends the test.
    ASSERT_TRUE (kittest::runMessageLoopUntil ([&]
                                               { return tooltipWindow->isVisible(); },
                                               tooltipWaitMs));
    // getTipFor asks the window what it would show for the radar, tying the visible tip back to
    // the table row.
    EXPECT_EQ (tooltipWindow->getTipFor (radar), mw::ui::lookUpTooltip ("Band 2 width and spread", nullptr));

    const auto tipBounds = tooltipWindow->getBounds();
    EXPECT_TRUE (editor->getLocalBounds().contains (tipBounds));
    EXPECT_TRUE (tipBounds.expanded (24).contains (overRadar)) << "the tip shows beside the pointer";

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The snapshot is saved as a file before the final pixel check, so it exists even when that
    // check fails.
    kittest::writeScreenshot (image, "kit-tooltip.png");
    EXPECT_NE (image.getPixelAt (tipBounds.getCentreX(), tipBounds.getY() + 3), Palette::contentBackground);
}
} // namespace
