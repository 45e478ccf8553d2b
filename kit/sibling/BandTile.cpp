#include "BandTile.h"

#include "BandCardHeader.h"
#include "DrawingHelpers.h"

namespace mw::ui
{
namespace
{
    // The band card's tint: fill, outline and top line alphas.
    constexpr float tintFillAlpha = 0.16f, tintOutlineAlpha = 0.32f, tintTopLineAlpha = 0.4f;

    // Header switches: 18 px squares 8 px down, 22 px apart, the rightmost 26 px from the edge.
    constexpr int switchSize = 18, switchY = 8, switchPitch = 22, rightmostSwitchInset = 26;

    // The lower half: strip, page areas, meters and centre area 8 px in from each side.
    constexpr int sideInset = 8, stripY = 106, stripHeight = 15, pageY = 120, pageHeight = 74;
    constexpr int meterY = 200, meterWidth = 12, meterHeight = 74, centreInset = 24;
    constexpr int buttonY = 278, buttonHeight = 20;

    // The lock outline round the strip and the page area: (6.5, 104.5, w - 13, 91), corner 6.5.
    constexpr float lockX = 6.5f, lockY = 104.5f, lockHeight = 91.0f, lockCorner = 6.5f;

    int switchX (int width, int slot) noexcept
    {
        return width - rightmostSwitchInset - switchPitch * slot;
    }
} // namespace

BandTile::BandTile (int band) :
    bandIndex (band) {}
BandTile::~BandTile() = default;

std::vector<juce::Component*> BandTile::heldControls() const
{
    std::vector<juce::Component*> held { routing, display, smallToggle, strip, centre };

    for (const auto* group : { &toggles, &pages })
        held.insert (held.end(), group->begin(), group->end());

    for (const auto* group : { &meters, &buttons })
        held.insert (held.end(), group->begin(), group->end());

    return held;
}

void BandTile::setControls (const Controls& c)
{
    const auto previous = heldControls();
    const auto adopt = [this] (PanelChild& slot, juce::Component* child)
    {
        slot = child;
        adoptChild (*this, child);
    };

    for (size_t i = 0; i < toggles.size(); ++i)
        adopt (toggles[i], c.toggles[i]);

    adopt (routing, c.routing);
    adopt (display, c.display);
    adopt (smallToggle, c.smallToggle);
    adopt (strip, c.strip);

    for (size_t i = 0; i < pages.size(); ++i)
    {
        pages[i] = c.pages[i];
        adoptAlternative (*this, c.pages[i]);
    }

    for (size_t i = 0; i < meters.size(); ++i)
        adopt (meters[i], c.meters[i]);

    adopt (centre, c.centre);

    for (size_t i = 0; i < buttons.size(); ++i)
        adopt (buttons[i], c.buttons[i]);

    releaseDroppedControls (*this, previous, heldControls());
    resized();
}

void BandTile::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    drawTintedCard (g, getLocalBounds().toFloat(), bandColour (bandIndex), tintFillAlpha, tintOutlineAlpha, tintTopLineAlpha);
    // No detail text: the tile's header holds the dot and the title only.
    drawBandCardHeader (g, bandIndex, {}, switchX (w, 2));

    if (isLockSet (locked))
        drawLockHighlight (g, { lockX, lockY, static_cast<float> (w) - 2.0f * lockX, lockHeight }, lockCorner);
}

void BandTile::resized()
{
    const auto w = getWidth();

    for (int slot = 0; slot < 3; ++slot)
        placeChild (toggles[static_cast<size_t> (slot)], { switchX (w, slot), switchY, switchSize, switchSize });

    // Under the header: the 70 px routing square, a 92 x 40 display beside it and a 16 px toggle
    // near the right edge above the strip.
    placeChild (routing, { 15, 27, 70, 70 });
    placeChild (display, { 93, 42, 92, 40 });
    placeChild (smallToggle, { w - 27, 87, 16, 16 });
    placeChild (strip, { sideInset, stripY, w - 2 * sideInset, stripHeight });

    for (auto& page : pages)
        placeChild (page, { sideInset, pageY, w - 2 * sideInset, pageHeight });

    placeChild (meters[0], { sideInset, meterY, meterWidth, meterHeight });
    placeChild (meters[1], { w - sideInset - meterWidth, meterY, meterWidth, meterHeight });
    placeChild (centre, { centreInset, meterY, w - 2 * centreInset, meterHeight });

    // Two buttons share the width left by the insets and a 4 px gap.
    const auto b = (w - 2 * sideInset - 4) / 2;
    placeChild (buttons[0], { sideInset, buttonY, b, buttonHeight });
    placeChild (buttons[1], { w - b - sideInset, buttonY, b, buttonHeight });
}
} // namespace mw::ui
