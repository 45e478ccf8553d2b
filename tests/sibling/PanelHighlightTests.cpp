// What the sibling panels draw around their controls: the lock outlines, only while their lock is
// set and only where they belong, and the master panel's row of the current effect.

#include "PanelTestSupport.h"

#include "sibling/BandTile.h"
#include "sibling/FilterPanel.h"
#include "sibling/MasterPanel.h"

namespace
{
using paneltest::difference;
using paneltest::paintPanel;
using Bounds = juce::Rectangle<int>;

/** A band around a line: where a 1 px outline along it shows. */
Bounds around (int x, int y, int w, int h)
{
    return Bounds (x, y, w, h).expanded (1);
}

TEST (PanelLocks, MasterLocksOutlineOnlyTheirOwnControls)
{
    mw::ui::MasterPanel panel;
    panel.setSize (190, 258);
    const auto unlocked = paintPanel (panel);

    bool inputLock = false, outputLock = false, effectsLock = false;
    panel.inputLocked = [&]
    { return inputLock; };
    panel.outputLocked = [&]
    { return outputLock; };
    panel.effectsLocked = [&]
    { return effectsLock; };
    EXPECT_EQ (difference (paintPanel (panel), unlocked, panel.getLocalBounds()), 0);

    // The ring 2 px round the input knob (42, 44, 42, 42) and the outline round its field.
    const auto inputKnobRing = Bounds (39, 41, 48, 48);
    const auto inputField = Bounds (33, 86, 60, 21);
    const auto outputKnobRing = Bounds (101, 41, 48, 48);
    const auto outputField = Bounds (95, 86, 60, 21);
    const auto effectRows = around (30, 120, 130, 60);

    struct Case
    {
        const char* name;
        bool* lock;
        std::vector<Bounds> drawn, untouched;
    };

    const Case cases[] {
        { "input", &inputLock, { inputKnobRing, inputField }, { outputKnobRing, outputField, effectRows } },
        { "output", &outputLock, { outputKnobRing, outputField }, { inputKnobRing, inputField, effectRows } },
        { "effects", &effectsLock, { effectRows }, { inputKnobRing, outputKnobRing, inputField, outputField } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        *c.lock = true;
        const auto locked = paintPanel (panel);
        *c.lock = false;

        for (const auto& area : c.drawn)
            EXPECT_GT (difference (locked, unlocked, area), 100) << area.toString();

        for (const auto& area : c.untouched)
            EXPECT_EQ (difference (locked, unlocked, area), 0) << area.toString();

        // The outline is the accent: on the input knob's left, its red shows over the dark card.
        if (c.lock == &inputLock)
        {
            EXPECT_GT (locked.getPixelAt (40, 65).getRed(), unlocked.getPixelAt (40, 65).getRed() + 40);
        }
    }
}

TEST (PanelLocks, BandTileOutlinesStripAndPageArea)
{
    mw::ui::BandTile tile (1);
    tile.setSize (200, 306);
    const auto unlocked = paintPanel (tile);

    bool lock = true;
    tile.locked = [&lock]
    { return lock; };
    const auto locked = paintPanel (tile);

    // (6.5, 104.5, 187, 91): its left and bottom edges.
    EXPECT_GT (difference (locked, unlocked, { 5, 110, 3, 80 }), 100);
    EXPECT_GT (difference (locked, unlocked, { 20, 194, 160, 3 }), 100);
    EXPECT_EQ (difference (locked, unlocked, { 0, 0, 200, 100 }), 0);
    EXPECT_EQ (difference (locked, unlocked, { 0, 200, 200, 106 }), 0);

    lock = false;
    EXPECT_EQ (difference (paintPanel (tile), unlocked, tile.getLocalBounds()), 0);
}

class FilterPanelLock : public siblingtest::HostFixture
{
};

TEST_F (FilterPanelLock, OutlinesTheSecondRowUpToItsWideControl)
{
    mw::ui::FilterPanel panel (parameter (siblingtest::ids::filterType));
    panel.setSize (260, 64);
    const auto unlocked = paintPanel (panel);
    panel.tightLocked = []
    { return true; };
    const auto locked = paintPanel (panel);

    // First button (54, 35, 42, 22) to the wide control's right edge 237, grown by 2.
    EXPECT_GT (difference (locked, unlocked, { 51, 40, 3, 12 }), 50);
    EXPECT_GT (difference (locked, unlocked, { 237, 40, 3, 12 }), 50);
    // Not round the toggle (240, 38, 16, 16) and not the first row.
    EXPECT_EQ (difference (locked, unlocked, { 241, 36, 19, 20 }), 0);
    EXPECT_EQ (difference (locked, unlocked, { 0, 0, 260, 30 }), 0);
}

TEST (PanelHighlights, MasterHighlightsTheCurrentEffectsRowInItsColour)
{
    mw::ui::MasterPanel panel;
    panel.setSize (190, 258);

    // Inside each row, clear of its controls: x 120 to 140, y 4 to 14 below the row's top.
    const auto rowArea = [] (int row)
    { return Bounds (120, 126 + 19 * row, 20, 10); };
    const auto meanColour = [] (const juce::Image& image, Bounds area)
    {
        double r = 0, g = 0, b = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                r += p.getRed(), g += p.getGreen(), b += p.getBlue();
            }

        const auto n = static_cast<double> (area.getWidth() * area.getHeight());
        return juce::Colour::fromFloatRGBA (static_cast<float> (r / n / 255.0), static_cast<float> (g / n / 255.0), static_cast<float> (b / n / 255.0), 1.0f);
    };

    for (int effect = 0; effect < 3; ++effect)
    {
        SCOPED_TRACE (effect);
        panel.setEffect (effect);
        const auto image = paintPanel (panel);
        const auto colour = mw::ui::effectColour (effect);

        // The row is the card lifted by the effect's colour at 0x14; the other two stay the card.
        const auto lit = meanColour (image, rowArea (effect));
        const auto plain = meanColour (image, rowArea ((effect + 1) % 3));
        const auto otherPlain = meanColour (image, rowArea ((effect + 2) % 3));
        EXPECT_TRUE (kittest::coloursNear (lit, plain.interpolatedWith (colour, 0x14 / 255.0f), 2));
        EXPECT_FALSE (kittest::coloursNear (lit, plain, 3));
        EXPECT_TRUE (kittest::coloursNear (plain, otherPlain, 2));
    }

    panel.setEffect (9);
    EXPECT_EQ (panel.getEffect(), 2);
}
} // namespace
