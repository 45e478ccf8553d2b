/*
 * Checks the band card against a live processor: its child order and pixel layout, the frequency
 * texts its range label is built from, how activity and band bypass dim it, what its value fields
 * read at the ends of their ranges, how it paints, and the titles and tooltips it carries once
 * placed in the full content. Fixture tests set parameters before or after building a card with
 * makeCard, so the card reads the processor's current values. Rendered fields are compared pixel
 * for pixel against reference fields drawn with a chosen text.
 */
#include "PanelTestSupport.h"
#include "QuillBandCard.h"
#include "QuillmontContent.h"
#include "kit/KitTestSupport.h"

#include "BandCardHeader.h"
#include "ParameterIds.h"

namespace
{
/** One card at its editor size on a fresh processor. */
class BandCardFixture : public kittest::ProcessorFixture
{
protected:
    // The band is zero-based: 0 is band 1, 3 is band 4.
    std::unique_ptr<qm::ui::QuillBandCard> makeCard (int band)
    {
        auto card = std::make_unique<qm::ui::QuillBandCard> (processor.getValueTreeState(), band);
        // The layout test expects exact rectangles for this size, so a change here moves every
        // expected bound.
        card->setSize (246, 250);
        return card;
    }
};

/** A field drawn as it would show `text`: the kit field draws an override text exactly where and
    how it draws its value, so two renders match when the texts match. */
juce::Image renderFieldShowing (juce::RangedAudioParameter& parameter, const juce::String& text, juce::Rectangle<int> bounds)
{
    // The reference only needs some parameter to attach to: once an override text is set, that
    // text and the bounds decide what is drawn, which is why every caller can pass the width
    // parameter.
    mw::ui::ValueField reference (parameter, mw::ui::percentFormat(), {}, juce::Colours::transparentBlack, "reference");
    reference.setBounds (bounds);
    reference.setOverrideText (text);
    return qmtest::render (reference);
}
} // namespace

// Children are checked by index as well as by bounds, so adding, removing or reordering a child
// fails here.
TEST_F (BandCardFixture, LaysOutTenChildrenInOrder)
{
    auto card = makeCard (0);

    // Worked for the 44 px knobs: column 1 is centred at 10 + 75 + 37 = 122, so its knob starts at
    // 122 - 22 = 100 and its 64 px field at 122 - 32 = 90. The 18 px toggles step 22 px and, like
    // the radar, end at x 236, 10 px inside the card's 246 px width.
    struct Row
    {
        const char* child;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    // Three columns of c = 75 px from x 10: controls centred at 10 + 75 k + 37, fields under them.
    const std::vector<Row> rows { { "solo", &card->soloToggle, { 174, 8, 18, 18 } },
                                  { "mute", &card->muteToggle, { 196, 8, 18, 18 } },
                                  { "bypass", &card->bypassToggle, { 218, 8, 18, 18 } },
                                  { "radar", &card->radar, { 10, 34, 226, 118 } },
                                  { "width knob", &card->widthKnob, { 25, 160, 44, 44 } },
                                  { "spread knob", &card->spreadKnob, { 100, 160, 44, 44 } },
                                  { "level dial", &card->levelDial, { 175, 160, 44, 44 } },
                                  { "width field", &card->widthField, { 15, 221, 64, 17 } },
                                  { "spread field", &card->spreadField, { 90, 221, 64, 17 } },
                                  { "level field", &card->levelField, { 165, 221, 64, 17 } } };

    // The count is asserted first, so the loop never asks for a child index the card lacks.
    ASSERT_EQ (card->getNumChildComponents(), static_cast<int> (rows.size()));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (card->getChildComponent (static_cast<int> (i)), rows[i].component) << "child " << i << " should be " << rows[i].child;
        EXPECT_EQ (rows[i].component->getBounds(), rows[i].bounds) << rows[i].child;
    }

    // Each field is centred under its control.
    for (auto [control, field] : { std::pair { &card->widthKnob, &card->widthField }, std::pair { &card->spreadKnob, &card->spreadField } })
        EXPECT_EQ (field->getBounds().getCentreX(), control->getBounds().getCentreX());
}

// The rows pin both formats. Below 1 kHz they show whole hertz. From 1 kHz they show tenths of a
// kilohertz with a trailing .0 dropped, so 1960 reads "2k" and 9960 "10k". From 12500 they show
// whole kilohertz. The compact text has no unit; the other adds " Hz" or " kHz".
TEST (BandCardFrequencyTexts, CompactAndWithUnit)
{
    struct Row
    {
        float hz;
        const char* compact;
        const char* withUnit;
    };

    for (const auto& row : { Row { 200.0f, "200", "200 Hz" },
                             Row { 500.5f, "500", "500 Hz" }, // whole hertz round halves to even
                             Row { 501.5f, "502", "502 Hz" },
                             Row { 999.4f, "999", "999 Hz" },
                             Row { 1000.0f, "1k", "1 kHz" },
                             Row { 1050.0f, "1.1k", "1.1 kHz" }, // tenths round halves away from zero
                             Row { 1250.0f, "1.3k", "1.3 kHz" },
                             Row { 1960.0f, "2k", "2 kHz" },
                             Row { 5000.0f, "5k", "5 kHz" },
                             Row { 9960.0f, "10k", "10 kHz" },
                             Row { 12500.0f, "12k", "12 kHz" }, // whole kilohertz round halves to even
                             Row { 13500.0f, "14k", "14 kHz" },
                             Row { 20000.0f, "20k", "20 kHz" } })
    {
        // Both functions get the same input, so their expected texts differ only by the unit.
        EXPECT_EQ (qm::ui::formatFrequencyCompact (row.hz), row.compact) << row.hz;
        EXPECT_EQ (qm::ui::formatFrequencyWithUnit (row.hz), row.withUnit) << row.hz;
    }
}

// Band 1 reads "< f Hz" and band 4 "> f kHz", both with units; the middle bands join two compact
// texts with the separator. In the second row 1250 becomes "1.3k" and 12500 becomes "12k".
TEST_F (BandCardFixture, RangeTextsFollowTheCrossovers)
{
    // Built from UTF-8 bytes, so the separator's characters do not depend on how the source file
    // is encoded.
    const juce::String dash (juce::CharPointer_UTF8 (" \xe2\x80\x93 "));

    struct Row
    {
        float freq2, freq3, freq4;
        std::array<juce::String, 4> texts;
    };

    for (const auto& row : { Row { 200.0f, 1000.0f, 5000.0f, { "< 200 Hz", "200" + dash + "1k", "1k" + dash + "5k", "> 5 kHz" } },
                             Row { 120.0f, 1250.0f, 12500.0f, { "< 120 Hz", "120" + dash + "1.3k", "1.3k" + dash + "12k", "> 12 kHz" } } })
    {
        // Set before each card is made, so every new card starts from these crossovers.
        setPlainValue (qm::ParameterIds::crossover[0], row.freq2);
        setPlainValue (qm::ParameterIds::crossover[1], row.freq3);
        setPlainValue (qm::ParameterIds::crossover[2], row.freq4);

        for (int band = 0; band < 4; ++band)
        {
            auto card = makeCard (band);
            // makeRangeText builds the text from the current values, and getRangeText returns the
            // one the card holds; for a new card the two must agree.
            EXPECT_EQ (card->makeRangeText(), row.texts[static_cast<size_t> (band)]) << "band " << band + 1;
            EXPECT_EQ (card->getRangeText(), row.texts[static_cast<size_t> (band)]) << "band " << band + 1;
        }
    }
}

TEST_F (BandCardFixture, ActiveAndBypassDimmingAndNoRepaintWhenNothingChanged)
{
    auto card = makeCard (2);

    struct Row
    {
        bool active, bypassed;
        float cardAlpha, stereoAlpha;
    };

    // The card's alpha applies to all it holds; bypass dims only the stereo controls, since a
    // bypassed band's level still applies.
    for (const auto& row : { Row { true, false, 1.0f, 1.0f },
                             Row { false, false, 0.45f, 1.0f },
                             Row { true, true, 1.0f, 0.4f },
                             Row { false, true, 0.45f, 0.4f },
                             Row { true, false, 1.0f, 1.0f } })
    {
        // Index 2 is band 3, the band of this card.
        setPlainValue (qm::ParameterIds::bandBypass[2], row.bypassed ? 1.0f : 0.0f);
        card->setActive (row.active);

        // Alphas are kept in whole steps of 1/255.
        constexpr float alphaStep = 1.0f / 255.0f;
        // The tolerance covers rounding to whole steps: 0.45 is kept as 115/255, about 0.451.
        EXPECT_NEAR (card->getAlpha(), row.cardAlpha, alphaStep);
        EXPECT_EQ (card->isActive(), row.active);

        for (auto* stereo : std::initializer_list<juce::Component*> { &card->radar, &card->widthKnob, &card->spreadKnob, &card->widthField, &card->spreadField })
            EXPECT_NEAR (stereo->getAlpha(), row.stereoAlpha, alphaStep) << stereo->getTitle();

        // Level and the three toggles keep full alpha in every row, including the bypassed ones.
        for (auto* kept : std::initializer_list<juce::Component*> { &card->levelDial, &card->levelField, &card->soloToggle, &card->muteToggle, &card->bypassToggle })
            EXPECT_FLOAT_EQ (kept->getAlpha(), 1.0f) << kept->getTitle();

        // The same inputs again, as every idle editor tick brings: nothing is redrawn.
        qmtest::RepaintProbe probe (*card);
        // The probe is attached after the first call, so it sees only what this repeated call
        // causes.
        card->setActive (row.active);
        EXPECT_FALSE (probe.repainted());
    }

    // A moved crossover changes the range text: the card redraws on the next call.
    qmtest::RepaintProbe probe (*card);
    // For band 3 the range runs from crossover[1] to crossover[2], so 1500 changes its lower end
    // to "1.5k". The card picks up the change in setActive, which is why it is called with an
    // unchanged activity.
    setPlainValue (qm::ParameterIds::crossover[1], 1500.0f);
    card->setActive (true);
    EXPECT_TRUE (probe.repaintedOver (card->getLocalBounds()));
    EXPECT_EQ (card->getRangeText(), "1.5k" + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x93 ")) + "5k");
}

// Checks the fields at the bottom of their ranges. Width 0 reads "0 %", but spread 0 reads "mono".
// Level -120 reads the silence text built from UTF-8 bytes instead of "-120.0 dB".
TEST_F (BandCardFixture, FieldsShowMonoPercentAndSilence)
{
    auto card = makeCard (1);
    setPlainValue (qm::ParameterIds::width[1], 0.0f);
    setPlainValue (qm::ParameterIds::spread[1], 0.0f);
    setPlainValue (qm::ParameterIds::bandLevel[1], -120.0f);

    struct Row
    {
        const char* what;
        mw::ui::ValueField* field;
        juce::String shown, notShown;
    };

    for (const auto& row : { Row { "width", &card->widthField, "0 %", "mono" },
                             Row { "spread", &card->spreadField, "mono", "0 %" },
                             Row { "level", &card->levelField, juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e dB")), "-120.0 dB" } })
    {
        // The card's field is rendered as it is, then compared with references drawn at its own
        // bounds.
        const auto image = qmtest::render (*row.field);
        auto& widthParameter = parameter (qm::ParameterIds::width[1]);
        EXPECT_TRUE (kittest::samePixels (image, renderFieldShowing (widthParameter, row.shown, row.field->getBounds()))) << row.what << " should read " << row.shown;
        // This negative check shows the pixel comparison can tell the two texts apart, so the
        // positive match above means something.
        EXPECT_FALSE (kittest::samePixels (image, renderFieldShowing (widthParameter, row.notShown, row.field->getBounds()))) << row.what;
    }
}

// Index 3 is band 4, so the expected colour is bandColour (3).
TEST_F (BandCardFixture, PaintsTheTintedCardAndItsHeader)
{
    auto card = makeCard (3);
    const auto image = qmtest::render (*card);
    const auto colour = mw::ui::bandColour (3);

    // The band dot's core in the band colour; the title in bright text right of it.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (11, 17), colour, 4)) << image.getPixelAt (11, 17).toDisplayString (true);

    // The region x 20..59, y 10..23 holds 560 pixels; more than 10 above brightness 0.75 shows the
    // title text is drawn there.
    int bright = 0;

    for (int y = 10; y < 24; ++y)
        for (int x = 20; x < 60; ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.75f ? 1 : 0;

    EXPECT_GT (bright, 10);

    // The tint fades from the top: bluer (band 4's colour) near the top than near the bottom.
    EXPECT_GT (image.getPixelAt (120, 30).getBlue(), image.getPixelAt (120, 245).getBlue());
}

TEST_F (BandCardFixture, TitlesAndTooltipsAfterTheContentsTooltipPass)
{
    // The preset is loaded before the content is built; the content gets a callback that does
    // nothing.
    processor.getPresetManager()->loadPreset ("Basic");
    QuillmontContent content (processor, [] {});
    // bandCards[1] is band 2, which is why every expected text names band 2.
    auto& card = *content.bandCards[1];

    EXPECT_EQ (card.getTitle(), "Band 2 LO-MID");

    struct Row
    {
        juce::Component* component;
        juce::String title, tooltip;
    };

    // Reads each tooltip through the TooltipClient interface, since the rows hold plain Component
    // pointers.
    const auto tooltipOf = [] (juce::Component* c)
    { return dynamic_cast<juce::TooltipClient*> (c)->getTooltip(); };

    for (const auto& row : { Row { &card.soloToggle, "Solo band 2", "Solo band 2: play only the soloed bands (several can be soloed)" },
                             Row { &card.muteToggle, "Mute band 2", "Mute band 2" },
                             // The card's own bypass text stands; the content's pass fills only empty ones.
                             Row { &card.bypassToggle, "Bypass band 2", "Bypass band 2: the band keeps its stereo as it came in (no Width, no Spread); its Level still applies" },
                             Row { &card.radar, "Band 2 width and spread", "Band 2 stereo: the white fan is its Width, the coloured wedges its added Spread. Drag up or down on the fan for Width, beside it for Spread; double-click resets" },
                             Row { &card.widthKnob, "Band 2 width", "Band 2 Width: 100 % = its stereo as it came in, 0 % = mono" },
                             Row { &card.spreadKnob, "Band 2 spread", "Band 2 Spread: added width beyond the original (0 = none)" },
                             Row { &card.levelDial, "Band 2 level", "Band 2 Level: drag up or down; 0 dB at the top. Double-click resets" },
                             Row { &card.widthField, "Band 2 width, percent", "Band 2 Width, %: click to type" },
                             Row { &card.spreadField, "Band 2 spread, percent", "Band 2 Spread, %: click to type" },
                             Row { &card.levelField, "Band 2 level, dB", "Band 2 Level, dB: click to type (-inf for silence)" } })
    {
        EXPECT_EQ (row.component->getTitle(), row.title);
        EXPECT_EQ (tooltipOf (row.component), row.tooltip) << row.title;
    }

    // The strip's controls keep their own texts; the quality tooltip carries the latency.
    auto& strip = content.controlStrip;

    // The same title and tooltip check applies to the control strip, whose controls keep their own
    // texts.
    for (const auto& row : { Row { &strip.masterWidthKnob, "Master width", "Master Width: scales the four bands' Width together. 100 % = each band's own Width, 0 % = their original stereo all mono" },
                             Row { &strip.spreadAmountField, "Spread amount, %", "Spread Amount, % (scales the bands' Spread)" },
                             Row { &strip.limiterToggle, "Output limiter", "Hard-limits the output to 0 dBFS (+/-1.0). Switch off for unlimited output." },
                             Row { &strip.inputKnob, "Input gain", "Input: the level into Quillmont" },
                             Row { &strip.outputField, "Output gain, dB", "Output, dB: click to type" },
                             Row { &strip.linkToggle, "Link input and output", "Link: turning Input up turns Output down by the same amount." },
                             Row { &strip.crossoverQuality, "Crossover quality", "Crossover: LR4 (Linkwitz-Riley, 24 dB/oct, no latency) or linear phase (no phase shift at the crossovers, 48 ms latency at this sample rate; the host compensates it)" } })
    {
        EXPECT_EQ (row.component->getTitle(), row.title);
        EXPECT_EQ (tooltipOf (row.component), row.tooltip) << row.title;
    }
}
