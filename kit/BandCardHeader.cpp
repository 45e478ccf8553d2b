#include "BandCardHeader.h"

#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    const juce::StringArray bandNames { "LOW", "LO-MID", "HI-MID", "HIGH" };

    int clampBand (int bandIndex) noexcept
    {
        return juce::jlimit (0, static_cast<int> (Palette::bandColours.size()) - 1, bandIndex);
    }

    // Header row: 8 px from the card's top, 18 px high; the switches are 18 px squares 22 px apart.
    constexpr int rowY = 8, rowHeight = 18;
    constexpr int switchSize = 18, switchPitch = 22, rightmostSwitchInset = 28;
    // The dot: a 10 px halo at 0x40 alpha behind a 7 px disc.
    constexpr juce::uint8 haloAlpha = 0x40;
    const juce::Rectangle<float> haloBounds { 6.5f, 12.0f, 10.0f, 10.0f };
    const juce::Rectangle<float> dotBounds { 8.0f, 13.5f, 7.0f, 7.0f };
    // The title starts 20 px in; the detail text 6 px after it and stops 4 px before the switches.
    constexpr float titleX = 20.0f, titlePadding = 2.0f, detailGap = 6.0f, detailEndGap = 4.0f;
    constexpr float titleHeight = 12.0f, detailHeight = 9.5f;
} // namespace

juce::String bandName (int bandIndex)
{
    return bandNames[clampBand (bandIndex)];
}

juce::Colour bandColour (int bandIndex)
{
    return Palette::bandColours[static_cast<size_t> (clampBand (bandIndex))];
}

juce::Rectangle<int> bandCardSwitchBounds (int cardWidth, int slot)
{
    return { cardWidth - rightmostSwitchInset - switchPitch * slot, rowY, switchSize, switchSize };
}

void drawBandCardHeader (juce::Graphics& g, int bandIndex, const juce::String& detail, int switchesX)
{
    const auto colour = bandColour (bandIndex);

    g.setColour (colour.withAlpha (haloAlpha));
    g.fillEllipse (haloBounds);
    g.setColour (colour);
    g.fillEllipse (dotBounds);

    const auto title = juce::String (clampBand (bandIndex) + 1) + " " + bandName (bandIndex);
    const auto titleFont = makeSansFont (titleHeight, sansSemiBoldWeight);
    const auto tw = titleFont.getStringWidthFloat (title) + titlePadding;
    g.setFont (titleFont);
    g.setColour (Palette::brightText);
    g.drawText (title, juce::Rectangle<float> (titleX, static_cast<float> (rowY), tw, static_cast<float> (rowHeight)), juce::Justification::centredLeft, false);

    // The detail starts tw + 26 and ends 4 px before the switches: (switchesX - 4) - (tw + 26).
    const auto detailX = titleX + tw + detailGap;
    const auto detailWidth = std::max (static_cast<float> (switchesX) - detailEndGap - detailX, 0.0f);
    g.setFont (makeMonoFont (detailHeight));
    g.setColour (Palette::dimText);
    g.drawText (detail, juce::Rectangle<float> (detailX, static_cast<float> (rowY), detailWidth, static_cast<float> (rowHeight)), juce::Justification::centredLeft, true);
}
} // namespace mw::ui
