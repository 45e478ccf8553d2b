/*
 * Tests the editor's top-level content against a live processor. They check the children's fixed
 * bounds, the painted header, and the header buttons wired to the undo history, bypass, the
 * options callback and preset stepping. They also check what each call of refreshFromProcessor
 * pulls from the processor: band activity, correlation, peaks, scope points, limiter lamp, preset
 * name, latency and lock count. The fixture loads Basic and clears the history before building the
 * content, so every test starts from a known preset with nothing to undo. Each hand-made
 * refreshFromProcessor call stands for one tick. Button clicks are delivered through the message
 * loop, so those tests pump it until the effect shows.
 */
#include "AllocationCounter.h"
#include "EditorTestSupport.h"
#include "Palette.h"
#include "QuillmontContent.h"
#include "TooltipTable.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

namespace
{
using mw::ui::Palette;

/** A fresh processor on the default preset with the content open on it. */
class ContentFixture : public ::testing::Test
{
protected:
    // Loading Basic and then clearing the edit history leaves a known preset and an empty undo
    // stack, which the undo test needs when it expects both buttons disabled at the start. The
    // options callback only counts calls, so one click can be checked to give exactly one.
    ContentFixture()
    {
        processor.getPresetManager()->loadPreset ("Basic");
        processor.getEditHistory().clear();
        content = std::make_unique<QuillmontContent> (processor, [this]
                                                      { ++optionsClicks; });
    }

    // Only the content's own paint runs here, into a cleared software image the size of the whole
    // content; children are not painted, so sampled pixels show just the header, background and
    // drop shadows.
    juce::Image paintHeader()
    {
        juce::Image image (juce::Image::ARGB, QuillmontContent::contentWidth, QuillmontContent::contentHeight, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        content->paint (g);
        return image;
    }

    QuillmontAudioProcessor processor;
    std::unique_ptr<QuillmontContent> content;
    int optionsClicks = 0;
};

// True only when all four feeds are on: both peak meters, the correlation sums and the scope
// rings. feedsInactive is not its negation: it needs every one of the four off.
bool feedsActive (QuillmontAudioProcessor& p)
{
    return p.getInputPeakMeter().active && p.getOutputPeakMeter().active && p.getCorrelation().active && p.getStereoScope().active;
}

bool feedsInactive (QuillmontAudioProcessor& p)
{
    return ! p.getInputPeakMeter().active && ! p.getOutputPeakMeter().active && ! p.getCorrelation().active && ! p.getStereoScope().active;
}
} // namespace

TEST_F (ContentFixture, LaysOutItsChildrenAtTheirFixedPlaces)
{
    // a is where the preset bar begins: the subtitle's width plus 216 px, rounded. The lock menu
    // starts 10 px after it and the previous button 64 px after it. The preset name runs from a +
    // 100 to 740 (width 784 − a − 144), 6 px short of next at 746.
    const auto a = juce::roundToInt (QuillmontContent::getSubtitleWidth() + 216.0f);

    struct Row
    {
        const char* child;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    for (const auto& row : { Row { "Options", &content->optionsButton, { 948, 10, 76, 32 } },
                             Row { "BYPASS", &content->bypassButton, { 856, 10, 84, 32 } },
                             Row { "redo", &content->redoButton, { 818, 10, 30, 32 } },
                             Row { "undo", &content->undoButton, { 784, 10, 30, 32 } },
                             Row { "lock menu", &content->lockMenuButton, { a + 10, 11, 48, 30 } },
                             Row { "previous", &content->previousButton, { a + 64, 11, 30, 30 } },
                             Row { "preset name", &content->presetNameButton, { a + 100, 11, 784 - a - 144, 30 } },
                             Row { "next", &content->nextButton, { 746, 11, 30, 30 } },
                             Row { "control strip", &content->controlStrip, { 16, 60, 1008, 96 } },
                             Row { "band card 1", content->bandCards[0].get(), { 16, 164, 246, 250 } },
                             Row { "band card 2", content->bandCards[1].get(), { 270, 164, 246, 250 } },
                             Row { "band card 3", content->bandCards[2].get(), { 524, 164, 246, 250 } },
                             Row { "band card 4", content->bandCards[3].get(), { 778, 164, 246, 250 } },
                             // The meter section of the strip, in content coordinates.
                             Row { "correlation", &content->controlStrip.correlationMeter, { 646, 68, 104, 13 } },
                             Row { "scope", &content->controlStrip.stereoScope, { 646, 85, 104, 63 } },
                             Row { "IN meter", &content->controlStrip.inputMeter, { 755, 68, 14, 80 } },
                             Row { "OUT meter", &content->controlStrip.outputMeter, { 771, 68, 14, 80 } },
                             Row { "crossover strip", &content->controlStrip.crossoverStrip, { 30, 88, 380, 58 } } })
    {
        // getLocalArea maps each child's bounds into content coordinates, so nested parts are
        // checked against the content's origin: the strip at (16, 60) plus the strip-local scope
        // at (630, 25) gives (646, 85).
        EXPECT_EQ (content->getLocalArea (row.component, row.component->getLocalBounds()), row.bounds) << row.child;
        EXPECT_TRUE (row.component->isVisible()) << row.child;
    }

    // The subtitle sets where the preset bar starts: 10 px after the pill.
    EXPECT_GT (a, 300);
    // The range for a bounds the subtitle width to between 84 and 204 px; with a under 420 the
    // preset name keeps at least 784 − 420 − 144 = 220 px, above the 150 checked.
    EXPECT_LT (a, 420);
    EXPECT_GT (content->presetNameButton.getWidth(), 150);
    EXPECT_EQ (content->getWidth(), 1040);
    EXPECT_EQ (content->getHeight(), 426);
}

TEST_F (ContentFixture, PaintsTheHeader)
{
    const auto image = paintHeader();

    struct Row
    {
        const char* what;
        int x, y;
        juce::Colour colour;
    };

    for (const auto& row : { Row { "accent line", 500, 1, Palette::cyan },
                             Row { "header band", 600, 45, Palette::windowBackground },
                             Row { "header bottom line", 500, 51, Palette::headerLine },
                             Row { "background", 1, 424, Palette::contentBackground } })
    {
        // Colours are compared by exact ARGB, so each point sits on a flat fill: y 1 on the accent
        // line, y 45 in the band, y 51 on the header's bottom line, y 424 two rows above the 426
        // px bottom.
        const auto c = image.getPixelAt (row.x, row.y);
        EXPECT_EQ (c.getARGB(), row.colour.getARGB()) << row.what << ": " << c.toDisplayString (true);
    }

    // "Quill" in bright text, then "Mont" in the accent cyan, on the header band.
    const auto nameWidth = mw::ui::makeSansFont (22.0f, mw::ui::sansSemiBoldWeight).getStringWidth ("Quill");
    int bright = 0, cyan = 0;

    // The name starts at x 16. The scan counts bright pixels across the width "Quill" takes in the
    // 22 px semibold sans, then cyan-ish pixels in the 49 px after it, where "Mont" is drawn; over
    // 40 of each shows both halves inked in their colours.
    for (int y = 14; y < 40; ++y)
    {
        for (int x = 16; x < 16 + nameWidth; ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.8f ? 1 : 0;

        for (int x = 16 + nameWidth + 1; x < 16 + nameWidth + 50; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            cyan += c.getBlue() > 0xc0 && c.getGreen() > 0xb0 && c.getRed() < 0xa0 ? 1 : 0;
        }
    }

    EXPECT_GT (bright, 40);
    EXPECT_GT (cyan, 40);

    // The wordmark inks its box at x 128 onwards; the pill's outline closes the subtitle.
    int wordmark = 0;

    // Pixels brighter than 0.3 within x 128–199, y 14–37 count as wordmark ink; (300, 17) must be
    // brighter than the header band, being on the pill's outline.
    for (int y = 14; y < 38; ++y)
        for (int x = 128; x < 200; ++x)
            wordmark += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;

    EXPECT_GT (wordmark, 30);
    EXPECT_GT (image.getPixelAt (300, 17).getBrightness(), Palette::windowBackground.getBrightness() + 0.05f);

    // Drop shadows darken the background just under the strip and the cards.
    EXPECT_LT (image.getPixelAt (400, 158).getBrightness(), Palette::contentBackground.getBrightness());
}

TEST_F (ContentFixture, UndoAndRedoFollowTheHistoryAtOnce)
{
    // With the fixture's cleared history both buttons start disabled. editParameter enables undo
    // at once without pumping the loop, while the clicks need runMessageLoopUntil because
    // triggerClick delivers asynchronously.
    EXPECT_FALSE (content->undoButton.isEnabled());
    EXPECT_FALSE (content->redoButton.isEnabled());

    qmtest::editParameter (processor, "Width 2", 0.3f);
    EXPECT_TRUE (content->undoButton.isEnabled());
    EXPECT_FALSE (content->redoButton.isEnabled());

    content->undoButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return content->redoButton.isEnabled(); }));
    EXPECT_FALSE (content->undoButton.isEnabled());
    EXPECT_TRUE (content->redoButton.isEnabled());
    // Undo brings Width 2 back from 0.3 to 1.0, its value in the Basic preset the fixture loaded.
    EXPECT_NEAR (processor.getValueTreeState().getRawParameterValue ("Width 2")->load(), 1.0f, 1.0e-6f);

    content->redoButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return content->undoButton.isEnabled(); }));
    EXPECT_FALSE (content->redoButton.isEnabled());
}

TEST_F (ContentFixture, WordmarkClickOpensTheAboutPanelOnlyInsideItsArea)
{
    int opened = 0;
    content->aboutCallback = [&]
    { ++opened; };

    struct Row
    {
        juce::Point<float> position;
        bool dragged;
        bool opens;
    };

    auto source = juce::Desktop::getInstance().getMainMouseSource();

    // The rows probe the clickable box's edges: x 124 and 207, y 10 and 41 open it, one pixel
    // beyond each (123, 208, 9, 42) does not. The last row is a release at the centre after a
    // press 30 px to its left, flagged as dragged, which must not open.
    for (const auto& row : { Row { { 124.0f, 10.0f }, false, true },
                             Row { { 207.0f, 41.0f }, false, true },
                             Row { { 160.0f, 25.0f }, false, true },
                             Row { { 123.0f, 25.0f }, false, false },
                             Row { { 208.0f, 25.0f }, false, false },
                             Row { { 160.0f, 9.0f }, false, false },
                             Row { { 160.0f, 42.0f }, false, false },
                             Row { { 160.0f, 25.0f }, true, false } })
    {
        const auto before = opened;
        // For a drag the press point is moved 30 px left of the release, so the event carries a
        // distinct mouse-down position as well as the dragged flag.
        const auto down = row.dragged ? row.position.translated (-30.0f, 0.0f) : row.position;
        const auto time = juce::Time::getCurrentTime();
        const juce::MouseEvent up (source, row.position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, content.get(), content.get(), time, down, time, 1, row.dragged);
        content->mouseUp (up);
        EXPECT_EQ (opened - before, row.opens ? 1 : 0) << row.position.toString() << (row.dragged ? " dragged" : "");
    }

    // With aboutCallback cleared, a release inside the box must do nothing; the test only needs
    // mouseUp to return.
    content->aboutCallback = nullptr;
    const auto time = juce::Time::getCurrentTime();
    const juce::MouseEvent up (source, { 150.0f, 20.0f }, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, content.get(), content.get(), time, { 150.0f, 20.0f }, time, 1, false);
    content->mouseUp (up); // no callback: nothing happens
}

TEST_F (ContentFixture, OptionsButtonCallsBackAndCarriesItsTooltip)
{
    content->optionsButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return optionsClicks > 0; }));
    // Flushing after the wait lets any further posted messages run, so a count of 1 shows the
    // click was delivered exactly once, not merely at least once.
    testsupport::flushMessageLoop();
    EXPECT_EQ (optionsClicks, 1);
    EXPECT_EQ (content->optionsButton.getTooltip(), "Options: Crossover and Spread quality, band level range, window size, tooltips and more");
    EXPECT_EQ (content->undoButton.getTooltip(), "Undo (Ctrl+Z)");
    EXPECT_EQ (content->redoButton.getTooltip(), "Redo (Ctrl+Y)");
    EXPECT_EQ (content->getTitle(), "Quillmont");
    EXPECT_EQ (content->bypassButton.getTitle(), "Bypass");
}

TEST_F (ContentFixture, HeaderButtonsGetTheirTooltipsFromTheTable)
{
    // These three come from the tooltip table, looked up by the button's name; the non-empty check
    // keeps a lookup that finds nothing from passing as an empty match on both sides.
    EXPECT_EQ (content->bypassButton.getTooltip(), mw::ui::lookUpTooltip ("Bypass", nullptr));
    EXPECT_EQ (content->previousButton.getTooltip(), mw::ui::lookUpTooltip ("Previous preset", nullptr));
    EXPECT_EQ (content->nextButton.getTooltip(), mw::ui::lookUpTooltip ("Next preset", nullptr));

    for (auto* button : std::initializer_list<juce::Button*> { &content->bypassButton, &content->previousButton, &content->nextButton })
        EXPECT_TRUE (button->getTooltip().isNotEmpty()) << button->getTitle();

    // Tooltips set before the pass are kept.
    EXPECT_EQ (content->presetNameButton.getTooltip(), "Load, save, or delete presets");
    EXPECT_EQ (content->lockMenuButton.getTooltip(), "Preset locks: what stays as it is when you change presets");
}

TEST_F (ContentFixture, LinkedInputEditMovesTheOutputInTheSameUndoStep)
{
    // The link is set and the history cleared afterwards, so only the input edit below is counted.
    qmtest::setParameter (processor, "IO Link", 1.0f);
    processor.getEditHistory().clear();

    qmtest::editParameter (processor, "Master Gain (Pre)", 4.0f);

    auto& tree = processor.getValueTreeState();
    // With the link on, +4 dB on the pre gain moves the post gain to −4 dB, and both changes form
    // one undo step.
    EXPECT_NEAR (tree.getRawParameterValue ("MasterGain (Post)")->load(), -4.0f, 0.01f);
    EXPECT_EQ (processor.getEditHistory().getUndoCount(), 1u);
}

TEST_F (ContentFixture, BypassButtonFollowsTheParameterBothWays)
{
    auto* bypass = processor.getValueTreeState().getRawParameterValue ("Bypass");

    // The click changes the parameter as one undo step; the other way, setting the parameter back
    // to 0 directly must clear the button's toggle once the message loop has run.
    content->bypassButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([bypass]
                                                   { return bypass->load() >= 0.5f; }));
    EXPECT_TRUE (content->bypassButton.getToggleState());
    // A click is one undo step, like every edit.
    EXPECT_EQ (processor.getEditHistory().getUndoCount(), 1u);

    qmtest::setParameter (processor, "Bypass", 0.0f);
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return ! content->bypassButton.getToggleState(); }));
}

TEST_F (ContentFixture, FeedsRunWhileTheContentExists)
{
    // The content switches the four feeds on and installs the history's onChange while it exists.
    // Destroying it switches all four off and clears onChange, so the edit at the end has no
    // callback to reach.
    EXPECT_TRUE (feedsActive (processor));
    EXPECT_TRUE (static_cast<bool> (processor.getEditHistory().onChange));

    content.reset();
    EXPECT_TRUE (feedsInactive (processor));
    EXPECT_FALSE (static_cast<bool> (processor.getEditHistory().onChange));

    // A history change after the content is gone reaches nothing.
    qmtest::editParameter (processor, "Width 1", 0.5f);
}

TEST_F (ContentFixture, BandActivityFollowsSoloAndMute)
{
    struct Row
    {
        const char* what;
        std::array<bool, 4> solo, mute;
        std::array<bool, 4> active;
    };

    // A band is active when not muted, unless any band is soloed; then only soloed bands are
    // active and a solo outweighs a mute. So band 2, soloed and muted, stays active, and in the
    // fourth row band 1, muted too, stays active along with band 4.
    for (const auto& row : { Row { "nothing set", {}, {}, { true, true, true, true } },
                             Row { "band 3 muted", {}, { false, false, true, false }, { true, true, false, true } },
                             Row { "band 2 soloed and muted", { false, true, false, false }, { false, true, false, false }, { false, true, false, false } },
                             Row { "bands 1 and 4 soloed", { true, false, false, true }, { true, false, false, false }, { true, false, false, true } },
                             Row { "all muted", {}, { true, true, true, true }, { false, false, false, false } } })
    {
        for (int band = 0; band < 4; ++band)
        {
            // Solo and mute of every band are written for each row, so no setting carries over
            // from the row before.
            qmtest::setParameter (processor, qm::ParameterIds::solo[band], row.solo[static_cast<size_t> (band)] ? 1.0f : 0.0f);
            qmtest::setParameter (processor, qm::ParameterIds::mute[band], row.mute[static_cast<size_t> (band)] ? 1.0f : 0.0f);
        }

        content->refreshFromProcessor();

        for (size_t band = 0; band < 4; ++band)
            EXPECT_EQ (content->bandCards[band]->isActive(), row.active[band]) << row.what << ", band " << band + 1;
    }
}

TEST_F (ContentFixture, CorrelationComesFromTheSums)
{
    struct Row
    {
        const char* what;
        float lr, ll, rr;
        float target;
    };

    // The targets fit sumLR / sqrt(sumLL · sumRR), clamped to [−1, 1], with a zero product reading
    // as 1. Half correlated: 1 / sqrt(2 · 2) = 0.5. Anti-phase: −2 / 2 = −1. The last row gives
    // 2.1 / 2 = 1.05, clamped to 1.
    for (const auto& row : { Row { "empty sums read as mono", 0.0f, 0.0f, 0.0f, 1.0f },
                             Row { "silent right channel reads as mono", 0.0f, 4.0f, 0.0f, 1.0f },
                             Row { "anti-phase", -2.0f, 2.0f, 2.0f, -1.0f },
                             Row { "half correlated", 1.0f, 2.0f, 2.0f, 0.5f },
                             Row { "rounding above one is clamped", 2.1f, 2.0f, 2.0f, 1.0f } })
    {
        auto& meter = content->controlStrip.correlationMeter;
        const auto before = meter.getValue();
        auto& sums = processor.getCorrelation();
        sums.sumLR = row.lr;
        sums.sumLL = row.ll;
        sums.sumRR = row.rr;

        content->refreshFromProcessor();

        // Each refresh moves the meter a quarter of the way toward the target and zeroes all three
        // sums once read, so the next interval starts empty; from 1.0 toward −1 the meter reads 1
        // + (−2) · 0.25 = 0.5.
        EXPECT_NEAR (meter.getValue(), before + (row.target - before) * 0.25f, 1.0e-5f) << row.what;
        EXPECT_EQ (sums.sumLR.load(), 0.0f) << row.what;
        EXPECT_EQ (sums.sumLL.load(), 0.0f) << row.what;
        EXPECT_EQ (sums.sumRR.load(), 0.0f) << row.what;
    }
}

TEST_F (ContentFixture, PeaksAreTakenByExchange)
{
    auto& in = processor.getInputPeakMeter();
    auto& out = processor.getOutputPeakMeter();
    in.peakLeft = 1.0f;
    in.peakRight = 0.5f;
    out.peakLeft = 0.25f;
    out.peakRight = 2.0f;

    // One refresh reads each peak and resets it to zero. Levels are dB of the linear peak: 1.0 → 0
    // dB, 0.5 → −6.02, 0.25 → −12.04. The peak of 2.0, which would be +6.02 dB, is expected at 6.0
    // within 0.01.
    content->refreshFromProcessor();

    EXPECT_EQ (in.peakLeft.load(), 0.0f);
    EXPECT_EQ (in.peakRight.load(), 0.0f);
    EXPECT_EQ (out.peakLeft.load(), 0.0f);
    EXPECT_EQ (out.peakRight.load(), 0.0f);
    EXPECT_NEAR (content->controlStrip.inputMeter.getLeftLevel(), 0.0f, 0.01f);
    EXPECT_NEAR (content->controlStrip.inputMeter.getRightLevel(), -6.02f, 0.01f);
    EXPECT_NEAR (content->controlStrip.outputMeter.getLeftLevel(), -12.04f, 0.01f);
    EXPECT_NEAR (content->controlStrip.outputMeter.getRightLevel(), 6.0f, 0.01f);
}

TEST_F (ContentFixture, ScopeGetsTheNewest512PairsOldestFirst)
{
    auto& rings = processor.getStereoScope();

    // Left holds each slot's index, right is silent, so a point's mid gives back its slot.
    for (int k = 0; k < qm::StereoScopeBuffer::size; ++k)
    {
        // (k + 1) / 1024 gives every slot a distinct non-zero value, so a point's value maps back
        // to exactly one slot.
        rings.left[static_cast<size_t> (k)] = static_cast<float> (k + 1) / 1024.0f;
        rings.right[static_cast<size_t> (k)] = 0.0f;
    }

    // A write count of 100 is short of 512, so the window wraps back from the ring's end; 1500 has
    // passed over the ring; −7 is negative. All three are checked with the same masking.
    for (const int written : { 100, 1500, -7 })
    {
        rings.writeCount = written;
        content->refreshFromProcessor();

        const auto& scope = content->controlStrip.stereoScope;
        ASSERT_EQ (scope.getNumPoints(), qm::ui::StereoScope::numPoints);
        // Each point's y is the mid signal (left + right) · 0.7071 times the scope's gain; with
        // right silent, y / scale · 1024 − 1 gives back the slot index.
        const auto scale = 0.7071f * scope.getGain();

        for (int i = 0; i < qm::ui::StereoScope::numPoints; ++i)
        {
            const auto slot = static_cast<int> (std::lround (scope.getPoint (i).y / scale * 1024.0f)) - 1;
            // Point i must come from slot (written − 512 + i) & mask, oldest first. For 1500,
            // point 0 is slot 988 & mask and point 511 is 1499 & mask, the newest slot written.
            ASSERT_EQ (slot, (written - 512 + i) & qm::StereoScopeBuffer::mask) << "write count " << written << ", point " << i;
        }
    }
}

TEST_F (ContentFixture, LimiterLampStaysLitFor300Milliseconds)
{
    juce::uint32 now = 50000;
    // The injected counter stands in for the clock, so elapsed time moves in exact steps.
    content->millisecondCounter = [&]
    { return now; };

    qmtest::prepare (processor, 48000.0);
    qmtest::setParameter (processor, "Limiter", 1.0f);
    qmtest::processSine (processor, 4.0f, 440.0, 0.05);

    content->refreshFromProcessor();
    EXPECT_TRUE (content->isLimiterLampLit());

    struct Row
    {
        juce::uint32 afterMs;
        bool clipAgain;
        bool lit;
    };

    // Times since the first clip: 200 and 299 ms are lit and 300 is dark, so the lamp holds for
    // under 300 ms. A clip at 800 relights it and one at 1050 restarts the hold, so 1300 is still
    // lit and 1350 dark.
    for (const auto& row : { Row { 200, false, true },
                             Row { 99, false, true }, // 299 ms after the clip
                             Row { 1, false, false }, // 300 ms
                             Row { 500, true, true }, // a new clip lights it again
                             Row { 250, true, true }, // repeated clips hold it on
                             Row { 250, false, true },
                             Row { 50, false, false } })
    {
        now += row.afterMs;

        if (row.clipAgain)
            qmtest::processSine (processor, 4.0f, 440.0, 0.02);

        content->refreshFromProcessor();
        EXPECT_EQ (content->isLimiterLampLit(), row.lit) << "at " << now - 50000 << " ms";
    }

    // The counter wraps around 2^32 without lighting or darkening the lamp by mistake.
    now = 0xffffff00u;
    // A clip here followed by a refresh 128 ms later, within the 300 ms hold, must leave the lamp
    // lit.
    qmtest::processSine (processor, 4.0f, 440.0, 0.02);
    content->refreshFromProcessor();
    now += 0x80u; // 128 ms later, past the wrap
    content->refreshFromProcessor();
    EXPECT_TRUE (content->isLimiterLampLit());
}

TEST_F (ContentFixture, PresetNameFollowsLoadsAndHostRestores)
{
    // Basic shows as the second of 16 presets; next steps to Wide Mix, the third.
    EXPECT_EQ (content->presetNameButton.getButtonText(), "Basic");
    EXPECT_EQ (content->presetNameButton.counterText, "2 / 16");

    content->nextButton.triggerClick();
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return content->presetNameButton.getButtonText() == "Wide Mix"; }));
    EXPECT_EQ (content->presetNameButton.counterText, "3 / 16");

    // A host restore clears the current preset; the next refresh shows it.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Passing the state out and back in through the host calls leaves no current preset. After the
    // next refresh the button reads "Preset" with an empty counter.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    content->refreshFromProcessor();
    EXPECT_EQ (content->presetNameButton.getButtonText(), "Preset");
    EXPECT_EQ (content->presetNameButton.counterText, "");

    // A load made straight through the preset manager, not through the buttons, is picked up by
    // the refresh: Synth Pad is 10 of 16.
    processor.getPresetManager()->loadPreset ("Synth Pad");
    content->refreshFromProcessor();
    EXPECT_EQ (content->presetNameButton.getButtonText(), "Synth Pad");
    EXPECT_EQ (content->presetNameButton.counterText, "10 / 16");
}

TEST_F (ContentFixture, LatencyFigureFollowsTheSampleRate)
{
    struct Row
    {
        double sampleRate; // 0: not prepared
        float ms;
    };

    // At 44.1 kHz the expected figure is 2304 samples over the rate, about 52.24 ms; unprepared
    // and at 96 kHz it is 48 ms.
    for (const auto& row : { Row { 0.0, 48.0f }, Row { 44100.0, 2304.0f * 1000.0f / 44100.0f }, Row { 96000.0, 48.0f } })
    {
        if (row.sampleRate > 0.0)
            qmtest::prepare (processor, row.sampleRate);

        content->refreshFromProcessor();
        EXPECT_NEAR (content->controlStrip.getLatencyMs(), row.ms, 1.0e-3f) << row.sampleRate;
    }
}

TEST_F (ContentFixture, LockCountRepaintsOnlyOnChange)
{
    EXPECT_EQ (content->lockMenuButton.lastLockCount, 0);

    // The lock count is the number of set bits in the mask: 1 → 1, 3 → 2, 2 → 1, 0 → 0.
    for (const auto& [mask, count] : { std::pair { 1, 1 }, std::pair { 3, 2 }, std::pair { 2, 1 }, std::pair { 0, 0 } })
    {
        processor.setPresetLocks (mask);
        content->refreshFromProcessor();
        EXPECT_EQ (content->lockMenuButton.lastLockCount, count) << "mask " << mask;
    }
}

TEST_F (ContentFixture, SteadyRefreshAllocatesNothing)
{
    if (! qm::ScopedAllocationCounter::countsMalloc())
        GTEST_SKIP() << "allocations are not counted in this build";

    // Two refreshes after audio has run mean the counted refresh is not the first. The second
    // processSine gives it fresh peaks, sums and scope data to read, so it does full work and must
    // still allocate nothing.
    qmtest::prepare (processor, 48000.0);
    qmtest::processSine (processor, 0.5f, 100.0, 0.1);
    content->refreshFromProcessor();
    content->refreshFromProcessor();

    qmtest::processSine (processor, 0.5f, 100.0, 0.05);
    long allocations = 0;
    {
        qm::ScopedAllocationCounter counter;
        content->refreshFromProcessor();
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0);
}
