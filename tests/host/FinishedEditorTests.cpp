// The finished editor as a DAW shows it, point by point: quillhost opens the built bundle's editor
// in a real window and writes what the user sees; the tests probe the header, the control strip
// and the four band cards at the places the layout gives (content coordinates, scaled with the
// window), never against a stored image.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };
    const juce::File screenshotFolder { QUILLMONT_SCREENSHOT_DIR };

    const std::array<juce::Colour, 4> bandColours { juce::Colour (0xfff28c38), juce::Colour (0xffe6c84f), juce::Colour (0xff3fbfa7), juce::Colour (0xff7c93f2) };

    bool haveDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    juce::Image openEditor (const juce::String& pngName, const juce::StringArray& options)
    {
        screenshotFolder.createDirectory();
        const auto png = screenshotFolder.getChildFile (pngName);
        juce::StringArray arguments { "editor", bundlePath, "--screenshot", png.getFullPathName() };
        arguments.addArray (options);

        const auto result = runQuillhost (arguments, Stream::standardOutput);
        EXPECT_EQ (result.exitCode, 0) << result.text;
        return juce::ImageFileFormat::loadFrom (png);
    }

    /** Reads a picture in content coordinates (1040 x 426), whatever size the window had. */
    struct Picture
    {
        juce::Image image;
        float scale = 1.0f;

        explicit Picture (juce::Image i) :
            image (std::move (i)), scale (static_cast<float> (image.getWidth()) / 1040.0f) {}

        juce::Colour at (float x, float y) const
        {
            return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale));
        }

        /** How many pixels of a content rectangle pass the test. */
        int count (juce::Rectangle<float> area, const std::function<bool (juce::Colour)>& test) const
        {
            const auto scaled = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
            int n = 0;

            for (int y = scaled.getY(); y < scaled.getBottom(); ++y)
                for (int x = scaled.getX(); x < scaled.getRight(); ++x)
                    n += test (image.getPixelAt (x, y)) ? 1 : 0;

            return n;
        }

        /** The mean brightness of a content rectangle. */
        float meanBrightness (juce::Rectangle<float> area) const
        {
            const auto scaled = (area * scale).getSmallestIntegerContainer().getIntersection (image.getBounds());
            double sum = 0.0;

            for (int y = scaled.getY(); y < scaled.getBottom(); ++y)
                for (int x = scaled.getX(); x < scaled.getRight(); ++x)
                    sum += image.getPixelAt (x, y).getBrightness();

            return static_cast<float> (sum / std::max (1, scaled.getWidth() * scaled.getHeight()));
        }
    };

    float cardX (int band)
    {
        return 16.0f + 254.0f * static_cast<float> (band);
    }

    /** Hue distance on the colour wheel, 0 to 0.5. */
    float hueDistance (juce::Colour a, juce::Colour b)
    {
        const auto d = std::abs (a.getHue() - b.getHue());
        return std::min (d, 1.0f - d);
    }

    /** Whether a pixel's hue is nearer this band's colour than any other band's. */
    bool nearestBandIs (juce::Colour c, int band)
    {
        int nearest = 0;

        for (int b = 1; b < 4; ++b)
            if (hueDistance (c, bandColours[static_cast<size_t> (b)]) < hueDistance (c, bandColours[static_cast<size_t> (nearest)]))
                nearest = b;

        return nearest == band;
    }

    bool isBright (juce::Colour c)
    {
        return c.getBrightness() > 0.7f;
    }

    bool isCyan (juce::Colour c)
    {
        return c.getBlue() > 0x90 && c.getGreen() > 0x80 && c.getRed() < 0x70;
    }

    /** Fully saturated-looking ink of a band: its hue, clearly coloured and lit. */
    std::function<bool (juce::Colour)> bandInk (int band)
    {
        return [band] (juce::Colour c)
        { return c.getSaturation() > 0.4f && c.getBrightness() > 0.45f && nearestBandIs (c, band); };
    }

    /** The probes every picture of a fresh instance passes, at any window size. */
    void expectFreshEditor (const Picture& p)
    {
        // Header: the accent line, the band under it, "Quill" bright and "Mont" cyan, the wordmark.
        EXPECT_TRUE (p.at (500.0f, 1.0f).getARGB() == 0xff7fd6eeu || p.scale != 1.0f) << p.at (500.0f, 1.0f).toDisplayString (true);
        EXPECT_GT (p.at (500.0f, 1.0f).getBlue(), 0xd0);
        EXPECT_GT (p.count ({ 16.0f, 14.0f, 40.0f, 24.0f }, isBright), 20);
        EXPECT_GT (p.count ({ 62.0f, 14.0f, 40.0f, 24.0f }, isCyan), 20);
        EXPECT_GT (p.count ({ 128.0f, 14.0f, 70.0f, 24.0f }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.35f; }),
                   20);

        // The pill's outline and its subtitle.
        EXPECT_GT (p.count ({ 218.0f, 17.0f, 120.0f, 18.0f }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.45f; }),
                   20);

        // The preset bar shows "Basic" at the left of its name button and "2 / 16" at its right.
        EXPECT_GT (p.count ({ 450.0f, 18.0f, 40.0f, 16.0f }, isBright), 10);
        EXPECT_EQ (p.count ({ 560.0f, 18.0f, 60.0f, 16.0f }, isBright), 0);

        // Undo and redo are disabled on a fresh instance: no bright ink in them.
        EXPECT_EQ (p.count ({ 788.0f, 14.0f, 22.0f, 24.0f }, isBright), 0);
        EXPECT_EQ (p.count ({ 822.0f, 14.0f, 22.0f, 24.0f }, isBright), 0);

        // BYPASS is off (no amber fill) and lettered; Options lettered.
        EXPECT_LT (p.at (862.0f, 40.0f).getBrightness(), 0.3f);
        EXPECT_GT (p.count ({ 870.0f, 18.0f, 56.0f, 16.0f }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.6f; }),
                   10);
        EXPECT_GT (p.count ({ 960.0f, 18.0f, 52.0f, 16.0f }, [] (juce::Colour c)
                            { return c.getBrightness() > 0.6f; }),
                   10);

        // The strip card: its three section titles in cyan, its separators, its knobs' cyan arcs.
        EXPECT_GT (p.count ({ 30.0f, 66.0f, 60.0f, 12.0f }, isCyan), 10) << "CROSSOVER";
        EXPECT_GT (p.count ({ 436.0f, 66.0f, 45.0f, 12.0f }, isCyan), 10) << "STEREO";
        EXPECT_GT (p.count ({ 804.0f, 66.0f, 45.0f, 12.0f }, isCyan), 10) << "MASTER";

        for (auto x : { 424.0f, 638.0f, 792.0f })
            EXPECT_LT (hueDistance (p.at (x + 0.3f, 110.0f), juce::Colour (0xff232b36)), 0.08f) << "separator at " << x;

        EXPECT_GT (p.count ({ 436.0f, 92.0f, 46.0f, 46.0f }, isCyan), 30) << "master width arc (100 %)";
        EXPECT_GT (p.count ({ 540.0f, 92.0f, 46.0f, 46.0f }, isCyan), 30) << "spread amount arc (100 %)";

        // The limiter is on: its lamp glows green.
        EXPECT_GT (p.count ({ 940.0f, 67.0f, 14.0f, 14.0f }, [] (juce::Colour c)
                            { return c.getGreen() > 0x90 && c.getRed() < 0x80; }),
                   4);

        // The four cards, tinted by their band colours, with their dots, radars, knob arcs and
        // readouts.
        for (int band = 0; band < 4; ++band)
        {
            const auto x = cardX (band);
            const auto name = "band " + juce::String (band + 1);

            EXPECT_TRUE (nearestBandIs (p.at (x + 11.0f, 181.0f), band)) << name << " dot";
            EXPECT_TRUE (nearestBandIs (p.at (x + 123.0f, 165.0f), band)) << name << " top line";
            EXPECT_GT (p.count ({ x + 20.0f, 172.0f, 40.0f, 16.0f }, isBright), 10) << name << " title";
            EXPECT_GT (p.count ({ x + 10.0f, 198.0f, 226.0f, 118.0f }, bandInk (band)), 100) << name << " radar wedges";
            EXPECT_GT (p.count ({ x + 25.0f, 324.0f, 44.0f, 44.0f }, bandInk (band)), 30) << name << " width arc (100 %)";
            EXPECT_GT (p.count ({ x + 15.0f, 386.0f, 64.0f, 17.0f }, [] (juce::Colour c)
                                { return c.getBrightness() > 0.55f; }),
                       8)
                << name << " width readout";
            EXPECT_GT (p.count ({ x + 165.0f, 386.0f, 64.0f, 17.0f }, [] (juce::Colour c)
                                { return c.getBrightness() > 0.55f; }),
                       8)
                << name << " level readout";
        }
    }
} // namespace

TEST (FinishedEditorOnDisplay, FreshInstanceShowsHeaderStripAndFourCards)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const Picture picture (openEditor ("editor-fresh-1040.png", {}));
    ASSERT_TRUE (picture.image.isValid());
    EXPECT_EQ (picture.image.getWidth(), 1040);
    EXPECT_EQ (picture.image.getHeight(), 426);
    expectFreshEditor (picture);
}

TEST (FinishedEditorOnDisplay, MutedAndBypassedBandsAreDimmed)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const Picture fresh (openEditor ("editor-fresh-1040.png", {}));
    const Picture dimmed (openEditor ("editor-band2-muted-band3-bypassed.png", { "--set", "Band Mute 2=1", "--set", "Band Bypass 3=1" }));
    ASSERT_TRUE (fresh.image.isValid());
    ASSERT_TRUE (dimmed.image.isValid());

    const auto ratio = [&] (juce::Rectangle<float> area)
    { return dimmed.meanBrightness (area) / fresh.meanBrightness (area); };
    // The radar's background is dark either way: its coloured wedges show the dimming.
    const auto inkRatio = [&] (juce::Rectangle<float> area, int band)
    { return static_cast<float> (dimmed.count (area, bandInk (band))) / static_cast<float> (std::max (1, fresh.count (area, bandInk (band)))); };

    // Band 2 is silent: the whole card at 45 %, its level dial included.
    const auto x2 = cardX (1), x3 = cardX (2);
    EXPECT_LT (inkRatio ({ x2 + 10.0f, 198.0f, 226.0f, 118.0f }, 1), 0.5f) << "band 2 radar";
    EXPECT_LT (ratio ({ x2 + 175.0f, 324.0f, 44.0f, 44.0f }), 0.75f) << "band 2 level dial";
    EXPECT_GT (dimmed.count ({ x2 + 196.0f, 172.0f, 18.0f, 18.0f }, [] (juce::Colour c)
                             { return c.getRed() > c.getGreen() + 0x20 && c.getRed() > 0x60; }),
               20)
        << "band 2 mute switch lit red (under the card's dimming)";

    // Band 3 is bypassed: its radar and stereo knobs dim, its level dial and switches do not.
    EXPECT_LT (inkRatio ({ x3 + 10.0f, 198.0f, 226.0f, 118.0f }, 2), 0.5f) << "band 3 radar";
    EXPECT_LT (inkRatio ({ x3 + 25.0f, 324.0f, 44.0f, 44.0f }, 2), 0.5f) << "band 3 width knob";
    EXPECT_NEAR (ratio ({ x3 + 175.0f, 324.0f, 44.0f, 44.0f }), 1.0f, 0.05f) << "band 3 level dial";
    EXPECT_GT (dimmed.count ({ x3 + 218.0f, 172.0f, 18.0f, 18.0f }, [] (juce::Colour c)
                             { return c.getRed() > 0xc0 && c.getGreen() > 0x90 && c.getBlue() < 0x70; }),
               30)
        << "band 3 bypass switch lit amber";

    // Bands 1 and 4 are as they were.
    for (auto band : { 0, 3 })
        EXPECT_NEAR (inkRatio ({ cardX (band) + 10.0f, 198.0f, 226.0f, 118.0f }, band), 1.0f, 0.03f) << "band " << band + 1;
}

TEST (FinishedEditorOnDisplay, At1560WideEverythingScalesByHalfAgain)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no X display";

    const Picture picture (openEditor ("editor-1560.png", { "--width", "1560" }));
    ASSERT_TRUE (picture.image.isValid());
    EXPECT_EQ (picture.image.getWidth(), 1560);
    EXPECT_EQ (picture.image.getHeight(), 639);
    EXPECT_FLOAT_EQ (picture.scale, 1.5f);
    expectFreshEditor (picture);
}
} // namespace qm::host::test
