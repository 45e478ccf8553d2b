#include "FilterPanel.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "sibling/ParamMenu.h"

namespace mw::ui
{
namespace
{
    // Filter orders from 2 to 8; the slope is 6 dB per octave per order.
    constexpr int minOrder = 2, maxOrder = 8, dbPerOctavePerOrder = 6;

    int slopeDb (float order)
    {
        return dbPerOctavePerOrder * juce::jlimit (minOrder, maxOrder, juce::roundToInt (order));
    }

    // The card in steel blue: fill, outline and top line alphas.
    constexpr float tintFillAlpha = 0.14f, tintOutlineAlpha = 0.35f, tintTopLineAlpha = 0.3f;

    // First row: 7 px down, 22 px high; the narrow selector 50 px wide at x 54, the wide one from
    // x 107 to 6 px before the right edge.
    constexpr int firstRowY = 7, rowHeight = 22, rowX = 54, narrowWidth = 50, wideX = 107, wideInset = 6;
    // Second row: 29 px above the bottom. Buttons share the width left by the titles (54 px), the
    // gaps (3 + 6 + 3 px) and the 23 px for the toggle, with the wide control taking a fourth share.
    constexpr int secondRowRise = 29, buttonReserve = 89, firstGap = 3, secondGap = 6, controlGap = 3, controlEndInset = 23;
    // The toggle: 16 px square, 20 px in from the right, 26 px above the bottom.
    constexpr int toggleSize = 16, toggleInset = 20, toggleRise = 26;
    // The titles in a 44 px column 10 px in.
    constexpr int titleX = 10, titleWidth = 44;
    // The lock outline: 2 px around the second row's buttons and control, corner 6.
    constexpr float lockGrowth = 2.0f, lockCorner = 6.0f;
} // namespace

FilterPanel::FilterPanel (juce::RangedAudioParameter& filterType) :
    filterTypeAttachment (filterType, [this] (float value)
                          { filterTypeChanged (value); })
{
    filterTypeAttachment.sendInitialUpdate();
}

FilterPanel::~FilterPanel() = default;

std::vector<juce::Component*> FilterPanel::heldControls() const
{
    std::vector<juce::Component*> held { slopeMenu, familySelector, wideControl, smallToggle };
    held.insert (held.end(), buttons.begin(), buttons.end());
    return held;
}

void FilterPanel::setControls (const Controls& c)
{
    const auto previous = heldControls();
    slopeMenu = c.slopeMenu;
    familySelector = c.familySelector;
    wideControl = c.wideControl;
    smallToggle = c.smallToggle;
    adoptChild (*this, c.slopeMenu);
    adoptChild (*this, c.familySelector);

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i] = c.buttons[i];
        adoptChild (*this, c.buttons[i]);
    }

    adoptChild (*this, c.wideControl);
    adoptChild (*this, c.smallToggle);
    releaseDroppedControls (*this, previous, heldControls());
    resized();
}

int FilterPanel::familyOf (float filterTypeValue) noexcept
{
    return juce::roundToInt (filterTypeValue);
}

juce::String FilterPanel::slopeLabel (float order, int familyIndex)
{
    const auto db = slopeDb (order);
    return isLinkwitzRiley (familyIndex) ? "LR" + juce::String (db) : juce::String (db) + " dB";
}

juce::String FilterPanel::longSlopeText (float order, int familyIndex)
{
    if (! isLinkwitzRiley (familyIndex))
        return {};

    return "  (LR" + juce::String (slopeDb (order)) + " dB/oct" + ")";
}

juce::String FilterPanel::familyName (int familyIndex)
{
    static const juce::StringArray names { "Butterworth", "Linkwitz-Riley", "Chebyshev I", "Chebyshev II", "Elliptic", "Bessel", "Legendre", "Gaussian" };
    return names[juce::jlimit (0, numFamilies - 1, familyIndex)];
}

juce::String FilterPanel::longFamilyName (int familyIndex)
{
    static const juce::StringArray names { "Butterworth", "Linkwitz-Riley", "Chebyshev I", "Chebyshev II", "Elliptic (Cauer)", "Bessel (Thomson)", "Legendre (Optimum-L)", "Gaussian" };
    return names[juce::jlimit (0, numFamilies - 1, familyIndex)];
}

void FilterPanel::filterTypeChanged (float plainValue)
{
    family = familyOf (plainValue);

    if (auto* menu = slopeMenu.getComponent())
        menu->updateText();

    repaint();
}

juce::Rectangle<int> FilterPanel::firstButtonBounds() const
{
    const auto d = (getWidth() - buttonReserve) / 4;
    return { rowX, getHeight() - secondRowRise, d, rowHeight };
}

juce::Rectangle<int> FilterPanel::wideControlBounds() const
{
    const auto first = firstButtonBounds();
    const auto d = first.getWidth();
    const auto x = first.getRight() + firstGap + d + secondGap + d + controlGap;
    return { x, first.getY(), getWidth() - controlEndInset - x, rowHeight };
}

void FilterPanel::paint (juce::Graphics& g)
{
    drawTintedCard (g, getLocalBounds().toFloat(), Palette::steelBlue, tintFillAlpha, tintOutlineAlpha, tintTopLineAlpha);
    drawSectionTitle (g, "FILTER", juce::Rectangle<int> (titleX, firstRowY, titleWidth, rowHeight).toFloat(), Palette::steelBlue);

    const auto first = firstButtonBounds();
    drawSectionTitle (g, "TIGHT", juce::Rectangle<int> (titleX, first.getY(), titleWidth, first.getHeight()).toFloat(), Palette::steelBlue);

    if (isLockSet (tightLocked))
        drawLockHighlight (g, first.getUnion (wideControlBounds()).toFloat().expanded (lockGrowth), lockCorner);
}

void FilterPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    placeChild (slopeMenu.getComponent(), { rowX, firstRowY, narrowWidth, rowHeight });
    placeChild (familySelector, { wideX, firstRowY, w - wideX - wideInset, rowHeight });

    auto button = firstButtonBounds();
    const int gaps[] { firstGap, secondGap };

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        placeChild (buttons[i], button);

        if (i < 2)
            button = button.withX (button.getRight() + gaps[i]);
    }

    placeChild (wideControl, wideControlBounds());
    placeChild (smallToggle, { w - toggleInset, h - toggleRise, toggleSize, toggleSize });
}
} // namespace mw::ui
