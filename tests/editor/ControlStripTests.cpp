/*
 * Tests the control strip built on the processor and its value tree state at the editor's 1008 ×
 * 96. The tests check its 18 children: their order, their fixed bounds and which of them follow a
 * resize. They check the latency label and crossover-quality tooltip that setLatencyMs updates,
 * rounding halves to even and repainting only on change. They also check the lock highlights drawn
 * from each lock button's isLocked callback, and the painted separators and section titles.
 * Rendered images are sampled at fixed pixels, so these checks rest on the exact bounds from the
 * layout test.
 */
#include "ControlStrip.h"
#include "PanelTestSupport.h"
#include "kit/KitTestSupport.h"

#include "Palette.h"
#include "ParameterIds.h"

namespace
{
/** The strip at its editor size on a fresh processor. */
class ControlStripFixture : public kittest::ProcessorFixture
{
protected:
    ControlStripFixture() { strip.setSize (1008, 96); }

    juce::String qualityTooltip() { return strip.crossoverQuality.getTooltip(); }

    qm::ui::ControlStrip strip { processor, processor.getValueTreeState() };
};

// A hue check only: red must exceed blue by more than 0x18 and exceed green, which the cool card
// background does not.
bool isAccent (juce::Colour c)
{
    // The accent at 45 % over the card's blue-grey: warm, where the card is cool.
    return c.getRed() > c.getBlue() + 0x18 && c.getRed() > c.getGreen();
}
} // namespace

TEST_F (ControlStripFixture, LaysOutItsEighteenChildrenInOrder)
{
    struct Row
    {
        const char* child;
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };

    const std::vector<Row> rows { { "crossoverQuality", &strip.crossoverQuality, { 244, 6, 150, 16 } },
                                  { "crossoverStrip", &strip.crossoverStrip, { 14, 28, 380, 58 } },
                                  { "masterWidthKnob", &strip.masterWidthKnob, { 420, 32, 46, 46 } },
                                  { "spreadAmountKnob", &strip.spreadAmountKnob, { 524, 32, 46, 46 } },
                                  { "masterWidthField", &strip.masterWidthField, { 470, 54, 46, 16 } },
                                  { "spreadAmountField", &strip.spreadAmountField, { 574, 54, 46, 16 } },
                                  { "correlationMeter", &strip.correlationMeter, { 630, 8, 104, 13 } },
                                  { "stereoScope", &strip.stereoScope, { 630, 25, 104, 63 } },
                                  { "limiterToggle", &strip.limiterToggle, { 918, 5, 78, 18 } },
                                  { "inputKnob", &strip.inputKnob, { 786, 32, 46, 46 } },
                                  { "outputKnob", &strip.outputKnob, { 903, 32, 46, 46 } },
                                  { "inputField", &strip.inputField, { 835, 54, 48, 16 } },
                                  { "outputField", &strip.outputField, { 952, 54, 48, 16 } },
                                  { "linkToggle", &strip.linkToggle, { 885, 47, 16, 16 } },
                                  { "inputLock", &strip.inputLock, { 865, 36, 14, 14 } },
                                  { "outputLock", &strip.outputLock, { 988, 36, 14, 14 } },
                                  { "inputMeter", &strip.inputMeter, { 739, 8, 14, 80 } },
                                  { "outputMeter", &strip.outputMeter, { 755, 8, 14, 80 } } };

    // The count must match exactly and every index is checked, so the children's z-order is fixed
    // as well as their bounds.
    ASSERT_EQ (strip.getNumChildComponents(), static_cast<int> (rows.size()));

    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (strip.getChildComponent (static_cast<int> (i)), rows[i].component) << "child " << i << " should be " << rows[i].child;
        EXPECT_EQ (rows[i].component->getBounds(), rows[i].bounds) << rows[i].child;
        EXPECT_TRUE (rows[i].component->isVisible()) << rows[i].child;
    }

    // Only the scope and meters (heights) and the limiter (x) follow the strip's size.
    strip.setSize (1100, 120);
    EXPECT_EQ (strip.stereoScope.getBounds(), juce::Rectangle<int> (630, 25, 104, 87));
    EXPECT_EQ (strip.inputMeter.getBounds(), juce::Rectangle<int> (739, 8, 14, 104));
    EXPECT_EQ (strip.limiterToggle.getBounds(), juce::Rectangle<int> (1010, 5, 78, 18));
    EXPECT_EQ (strip.outputKnob.getBounds(), juce::Rectangle<int> (903, 32, 46, 46));
}

TEST_F (ControlStripFixture, LatencyTakesEffectOnceAndRoundsHalvesToEven)
{
    qmtest::RepaintProbe probe (strip);

    // The first call takes effect even with the figure the strip starts from.
    strip.setLatencyMs (48.0f);
    EXPECT_TRUE (probe.repainted());
    EXPECT_TRUE (qualityTooltip().contains ("48 ms latency at this sample rate; the host compensates it)")) << qualityTooltip();

    // The same figure again: no repaint and the tooltip is left alone.
    probe.clear();
    // The marker shows that an unchanged figure leaves the tooltip unrebuilt.
    strip.crossoverQuality.setTooltip ("marker");
    strip.setLatencyMs (48.0f);
    EXPECT_FALSE (probe.repainted());
    EXPECT_EQ (qualityTooltip(), "marker");

    // With crossoverHQ on, the label shows milliseconds rather than "no latency", so the rows can
    // read the rounded figure.
    setPlainValue (qm::ParameterIds::crossoverHQ, 1.0f);

    struct Row
    {
        float ms;
        const char* shown;
    };

    // Halves go to the even whole number: 52.5 → 52 and 53.5 → 54, while 52.6 → 53. Each row's
    // value differs from the row before, so each repaints the label's area and rewrites the
    // tooltip.
    for (const auto& row : { Row { 52.5f, "52" }, Row { 52.6f, "53" }, Row { 53.5f, "54" }, Row { 48.0f, "48" } })
    {
        probe.clear();
        strip.setLatencyMs (row.ms);
        EXPECT_TRUE (probe.repaintedOver (strip.getLatencyLabelBounds().getSmallestIntegerContainer())) << row.ms;
        EXPECT_EQ (strip.getLatencyText(), juce::String (row.shown) + " ms latency") << row.ms;
        EXPECT_EQ (qualityTooltip(), "Crossover: LR4 (Linkwitz-Riley, 24 dB/oct, no latency) or linear phase (no phase shift at the crossovers, " + juce::String (row.shown) + " ms latency at this sample rate; the host compensates it)");
    }
}

TEST_F (ControlStripFixture, LatencyLabelFollowsTheQualityAndIsRedrawnWhenItChanges)
{
    strip.setLatencyMs (52.0f);

    struct Row
    {
        float quality;
        const char* text;
        juce::Colour colour;
    };

    for (const auto& row : { Row { 0.0f, "no latency", mw::ui::Palette::mutedText }, Row { 1.0f, "52 ms latency", mw::ui::Palette::dimText } })
    {
        qmtest::RepaintProbe probe (strip);
        // Text and colour follow crossoverHQ: 0 shows "no latency" in mutedText, 1 shows the 52 ms
        // set above in dimText. A repaint of the label is required only on the switch to linear
        // phase.
        kittest::ProcessorFixture::setPlainValue (qm::ParameterIds::crossoverHQ, row.quality);

        EXPECT_EQ (strip.getLatencyText(), row.text);
        EXPECT_EQ (strip.getLatencyColour(), row.colour);
        // The label ends 8 px left of the quality choice.
        EXPECT_EQ (strip.getLatencyLabelBounds(), juce::Rectangle<float> (100.0f, 6.0f, 136.0f, 16.0f));

        if (row.quality > 0.5f)
        {
            EXPECT_TRUE (probe.repaintedOver ({ 100, 6, 136, 16 })) << "a switch to linear phase redraws the label";
        }

        probe.detach();

        // The label's ink, right-aligned: text right next to the label's end, none at its start.
        const auto image = qmtest::render (strip);
        const auto inkNear = [&] (juce::Rectangle<int> area)
        {
            int count = 0;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    count += kittest::coloursNear (image.getPixelAt (x, y), row.colour, 0x30) ? 1 : 0;

            return count;
        };

        // The label spans x 100–235. Right alignment puts ink in its last 36 px and none in its
        // first 20.
        EXPECT_GT (inkNear ({ 200, 8, 36, 12 }), 5) << row.text;
        EXPECT_EQ (inkNear ({ 100, 8, 20, 12 }), 0) << row.text;
    }
}

TEST_F (ControlStripFixture, LockHighlightsOutlineTheLockedGains)
{
    // The input highlight: an ellipse 2 px around the knob (784, 30, 50, 50) and a rounded
    // rectangle 1.5 px around the field (833.5, 52.5, 51, 19); the output's likewise.
    const auto inputLit = [] (const juce::Image& image)
    { return isAccent (image.getPixelAt (784, 55)) && isAccent (image.getPixelAt (858, 52)); };
    // The input samples sit at (784, 55), the left of the ellipse around the knob, and (858, 52),
    // the top edge of the rectangle around the field. The output's sit at the same offsets from
    // its knob at 903 and field at 952.
    const auto outputLit = [] (const juce::Image& image)
    { return isAccent (image.getPixelAt (901, 55)) && isAccent (image.getPixelAt (975, 52)); };

    struct Row
    {
        const char* what;
        bool wired, inputLocked, outputLocked;
    };

    for (const auto& row : { Row { "no lock test set", false, true, true },
                             Row { "input locked", true, true, false },
                             Row { "output locked", true, false, true },
                             Row { "neither", true, false, false } })
    {
        // Both callbacks are cleared first, so each row starts unwired. With no callback no
        // highlight is drawn, whatever the row's flags say.
        strip.inputLock.isLocked = nullptr;
        strip.outputLock.isLocked = nullptr;

        if (row.wired)
        {
            strip.inputLock.isLocked = [row]
            { return row.inputLocked; };
            strip.outputLock.isLocked = [row]
            { return row.outputLocked; };
        }

        const auto image = qmtest::render (strip);
        EXPECT_EQ (inputLit (image), row.wired && row.inputLocked) << row.what;
        EXPECT_EQ (outputLit (image), row.wired && row.outputLocked) << row.what;
    }
}

TEST_F (ControlStripFixture, PaintsItsCardSeparatorsAndSectionTitles)
{
    const auto image = qmtest::render (strip);

    // Separators in the popup outline's colour, 8 px in from the top and bottom.
    for (auto x : { 408, 622, 776 })
    {
        // Each separator shows the popup outline colour at y 40 but not at y 4, inside its 8 px
        // inset from the top.
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (x, 40), mw::ui::Palette::popupOutline, 2)) << x;
        EXPECT_FALSE (kittest::coloursNear (image.getPixelAt (x, 4), mw::ui::Palette::popupOutline, 2)) << x;
    }

    // Section titles in cyan at their places; none over the meter section.
    const auto cyanInk = [&] (juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                count += c.getBlue() > 0x90 && c.getGreen() > 0x80 && c.getRed() < 0x70 ? 1 : 0;
            }

        return count;
    };

    // Each title area must hold over 10 cyan pixels. The rows above the meter section, x 640–719
    // and y 0–6, must hold none.
    EXPECT_GT (cyanInk ({ 14, 8, 60, 12 }), 10);
    EXPECT_GT (cyanInk ({ 420, 8, 45, 12 }), 10);
    EXPECT_GT (cyanInk ({ 788, 8, 45, 12 }), 10);
    EXPECT_EQ (cyanInk ({ 640, 0, 80, 7 }), 0);
}
