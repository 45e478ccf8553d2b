#include "BandCardHeader.h"
#include "ImageTestHelpers.h"
#include "Palette.h"

#include <gtest/gtest.h>

namespace
{
/** The colours users know the bands by, lowest band first: orange, yellow, green, blue. */
constexpr juce::uint32 bandArgb[] { 0xfff28c38, 0xffe6c84f, 0xff3fbfa7, 0xff7c93f2 };
} // namespace

TEST (BandCardHeader, NamesColoursAndSwitchSlots)
{
    struct Row
    {
        int index;
        const char* name;
        int band;
    };

    // Indices outside the four bands take the nearest band.
    for (const auto& row : { Row { -1, "LOW", 0 },
                             Row { 0, "LOW", 0 },
                             Row { 1, "LO-MID", 1 },
                             Row { 2, "HI-MID", 2 },
                             Row { 3, "HIGH", 3 },
                             Row { 7, "HIGH", 3 } })
    {
        EXPECT_EQ (mw::ui::bandName (row.index), row.name) << row.index;
        EXPECT_EQ (mw::ui::bandColour (row.index).getARGB(), bandArgb[row.band]) << row.index;
    }

    EXPECT_EQ (mw::ui::bandCardSwitchBounds (246, 0), juce::Rectangle<int> (218, 8, 18, 18));
    EXPECT_EQ (mw::ui::bandCardSwitchBounds (246, 1), juce::Rectangle<int> (196, 8, 18, 18));
    EXPECT_EQ (mw::ui::bandCardSwitchBounds (246, 2), juce::Rectangle<int> (174, 8, 18, 18));
}

TEST (BandCardHeader, EachBandsDotIsDrawnInItsColourLowestBandFirst)
{
    for (int band = 0; band < 4; ++band)
    {
        auto image = kittest::makeImage (246, 40);
        {
            juce::Graphics g (image);
            mw::ui::drawBandCardHeader (g, band, "200 Hz", 174);
        }

        // The dot's core.
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (11, 17), juce::Colour (bandArgb[band]), 4)) << "band " << band + 1;
    }
}

TEST (BandCardHeader, DetailTextStopsBeforeTheSwitches)
{
    // A detail far too long for the row is cut with an ellipsis 4 px before the switches.
    constexpr int switchesX = 174;
    auto image = kittest::makeImage (246, 40);

    {
        juce::Graphics g (image);
        mw::ui::drawBandCardHeader (g, 0, "20000 Hz to 20000 Hz and a great deal further", switchesX);
    }

    EXPECT_GT (kittest::inkAmount (image, { 130, 8, switchesX - 4 - 130, 18 }), 3.0);
    EXPECT_EQ (kittest::maximumAlpha (image, { switchesX - 4, 0, 246 - (switchesX - 4), 40 }), 0);

    // The dot (halo and core) and the title ink the left of the row.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (11, 17), mw::ui::Palette::bandColours[0], 4));
    EXPECT_GT (kittest::inkAmount (image, { 20, 8, 30, 18 }), 10.0);
}
