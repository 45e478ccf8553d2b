#include "MonoBassPanel.h"

#include "DrawingHelpers.h"
#include "Palette.h"

namespace mw::ui
{
namespace
{
    // The controls: 20 px high; the first starts 52 px in, after the titles, the second ends 8 px
    // before the right edge; together with the titles they leave 64 px of the width.
    constexpr int controlHeight = 20, firstX = 52, rightInset = 8, reservedWidth = 64;
    // The titles sit in a 44 px column 10 px in, 4 px clear of the top and of the centre line.
    constexpr float titleX = 10.0f, titleWidth = 44.0f, titleInset = 4.0f;
} // namespace

MonoBassPanel::MonoBassPanel() = default;
MonoBassPanel::~MonoBassPanel() = default;

void MonoBassPanel::setControls (juce::Component* newFirst, juce::Component* newSecond)
{
    const std::vector<juce::Component*> previous { first, second };
    first = newFirst;
    second = newSecond;
    adoptChild (*this, newFirst);
    adoptChild (*this, newSecond);
    releaseDroppedControls (*this, previous, { newFirst, newSecond });
    resized();
}

void MonoBassPanel::paint (juce::Graphics& g)
{
    const auto half = static_cast<float> (getHeight()) / 2.0f;
    drawCard (g, getLocalBounds().toFloat());
    drawSectionTitle (g, "MONO", { titleX, titleInset, titleWidth, half - titleInset }, Palette::brightText);
    drawSectionTitle (g, "BASS", { titleX, half, titleWidth, half - titleInset }, Palette::brightText);
}

void MonoBassPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto b = (w - reservedWidth) / 2;
    const auto y = (h - controlHeight) / 2;
    placeChild (first, { firstX, y, b, controlHeight });
    placeChild (second, { w - b - rightInset, y, b, controlHeight });
}
} // namespace mw::ui
