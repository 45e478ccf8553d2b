#include "SaturationPanel.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "Typefaces.h"
#include "sibling/LedToggle.h"

namespace mw::ui
{
namespace
{
    // The card in pink: fill, outline and top line alphas.
    constexpr float tintFillAlpha = 0.16f, tintOutlineAlpha = 0.4f, tintTopLineAlpha = 0.35f;

    // The display: 10 px in, 89 px down, leaving 80 px at its right for the knob, 66 px high.
    constexpr int displayX = 10, displayY = 89, displayReserve = 80, displayHeight = 66;
    // The toggle: 15 px high, 66 px wide with a text and 42 px without, 4 px inside the display.
    constexpr int toggleHeight = 15, wideToggle = 66, narrowToggle = 42, toggleInset = 4;

    constexpr float typeNameHeight = 10.0f;

    bool showsText (juce::Component* component)
    {
        if (auto* led = dynamic_cast<LedToggle*> (component))
            return led->text.isNotEmpty();

        if (auto* button = dynamic_cast<juce::Button*> (component))
            return button->getButtonText().isNotEmpty();

        return false;
    }
} // namespace

SaturationPanel::SaturationPanel() = default;
SaturationPanel::~SaturationPanel() = default;

std::vector<juce::Component*> SaturationPanel::heldControls() const
{
    std::vector<juce::Component*> held { typeSelector, drive, display, smallToggle };
    held.insert (held.end(), knobs.begin(), knobs.end());
    held.insert (held.end(), fields.begin(), fields.end());
    return held;
}

void SaturationPanel::setControls (const Controls& c)
{
    const auto previous = heldControls();
    typeSelector = c.typeSelector;
    drive = c.drive;
    display = c.display;
    smallToggle = c.smallToggle;
    adoptChild (*this, c.typeSelector);
    adoptChild (*this, c.drive);
    adoptChild (*this, c.display);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i] = c.knobs[i];
        fields[i] = c.fields[i];
        adoptAlternative (*this, c.knobs[i]);
        adoptAlternative (*this, c.fields[i]);
    }

    adoptChild (*this, c.smallToggle);
    releaseDroppedControls (*this, previous, heldControls());
    resized();
}

void SaturationPanel::setType (int typeIndex)
{
    typeIndex = juce::jlimit (0, numTypes - 1, typeIndex);

    if (typeIndex != type)
    {
        type = typeIndex;
        repaint();
    }
}

juce::String SaturationPanel::typeName (int typeIndex)
{
    static const juce::StringArray names { "None", "Hard", "Soft", "Sat 3", "Sat 4", "Sat 5", "Sat 6" };
    return names[juce::jlimit (0, numTypes - 1, typeIndex)];
}

juce::String SaturationPanel::knobCaption (int typeIndex)
{
    switch (juce::jlimit (0, numTypes - 1, typeIndex))
    {
        case 0:
            return {};
        case 1:
            return "Threshold";
        case 2:
            return "Shape";
        default:
            return "Input";
    }
}

void SaturationPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    drawTintedCard (g, getLocalBounds().toFloat(), Palette::pink, tintFillAlpha, tintOutlineAlpha, tintTopLineAlpha);
    // Texts in their design boxes (x, y, width, height in pixels): the title, the type's name
    // right-aligned beside it, "Sat" left of the drive, the knob's caption above the knob.
    drawSectionTitle (g, "SATURATION", { 10.0f, 8.0f, 120.0f, 18.0f }, Palette::pink);

    g.setFont (makeMonoFont (typeNameHeight));
    g.setColour (Palette::dimText);
    g.drawText (typeName (type), juce::Rectangle<float> (100.0f, 8.0f, w - 110.0f, 18.0f), juce::Justification::centredRight, false);

    g.setFont (makeCaptionFont());
    g.setColour (Palette::lightGrey);
    g.drawText ("Sat", juce::Rectangle<float> (10.0f, 59.0f, 38.0f, 22.0f), juce::Justification::centredLeft, false);

    if (type > 0)
        g.drawText (knobCaption (type), juce::Rectangle<float> (w - 66.0f, 88.0f, 58.0f, 14.0f), juce::Justification::centred, false);
}

void SaturationPanel::resized()
{
    const auto w = getWidth();
    // The design grid, in pixels: 22 px rows for the type and the drive (the drive starts after
    // its 38 px caption), and the knob (40 px) over its field (52 x 18) right of the display.
    placeChild (typeSelector, { 10, 34, w - 20, 22 });
    placeChild (drive, { 48, 59, w - 58, 22 });

    const juce::Rectangle<int> displayBounds { displayX, displayY, w - displayReserve, displayHeight };
    placeChild (display, displayBounds);

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        placeChild (knobs[i], { w - 57, 102, 40, 40 });
        placeChild (fields[i], { w - 63, 143, 52, 18 });
    }

    const auto toggleWidth = showsText (smallToggle.getComponent()) ? wideToggle : narrowToggle;
    placeChild (smallToggle,
                { displayBounds.getRight() - toggleInset - toggleWidth, displayBounds.getBottom() - toggleInset - toggleHeight, toggleWidth, toggleHeight });
}
} // namespace mw::ui
