#include "MasterPanel.h"

#include "DrawingHelpers.h"
#include "Palette.h"

namespace mw::ui
{
namespace
{
    // Gains: 42 px knobs at x 42 and 104, 44 px down; 56 x 17 fields under them, 7 px further left.
    const juce::Rectangle<int> inputKnobBounds { 42, 44, 42, 42 };
    const juce::Rectangle<int> outputKnobBounds { 104, 44, 42, 42 };
    const juce::Rectangle<int> inputFieldBounds { 35, 88, 56, 17 };
    const juce::Rectangle<int> outputFieldBounds { 97, 88, 56, 17 };

    // Effect rows: 19 px apart from y 122, each 18 px high.
    constexpr int firstRowY = 122, rowPitch = 19, rowHeight = 18;

    // Bottom row: 30 px knobs 41 px apart from x 38 at y 199, 38 x 17 fields at y 232, captions
    // in 44 x 12 boxes at y 185.
    constexpr int bottomPitch = 41, bottomKnobX = 38, bottomKnobY = 199, bottomKnobSize = 30;
    constexpr int bottomFieldX = 34, bottomFieldY = 232, bottomFieldWidth = 38, bottomFieldHeight = 17;
    constexpr float captionX = 31.0f, captionY = 185.0f, captionWidth = 44.0f, captionHeight = 12.0f;

    // The row highlight: faint fill (0x14) under a stronger outline (0x59), corners 4.
    constexpr juce::uint8 rowFillAlpha = 0x14, rowOutlineAlpha = 0x59;
    constexpr float rowCorner = 4.0f;

    // Separators above and below the effect rows, between the two side controls.
    constexpr int upperSeparatorY = 113, lowerSeparatorY = 181, separatorInset = 32;

    // Lock outlines: 2 px around a knob, 1.5 px around a field (corner 4.5); the effect rows' lock
    // frames the rows in (30, 120.5, w - 60, 59) with corner 6.
    constexpr float knobLockGrowth = 2.0f, fieldLockGrowth = 1.5f, fieldLockCorner = 4.5f;
    constexpr float effectsLockX = 30.0f, effectsLockY = 120.5f, effectsLockHeight = 59.0f, effectsLockCorner = 6.0f;

    void drawKnobLock (juce::Graphics& g, juce::Rectangle<int> knob, juce::Rectangle<int> field)
    {
        g.setColour (lockHighlightColour());
        g.drawEllipse (knob.toFloat().expanded (knobLockGrowth), 1.0f);
        drawLockHighlight (g, field.toFloat().expanded (fieldLockGrowth), fieldLockCorner);
    }
} // namespace

const std::array<const char*, 3> MasterPanel::bottomCaptions { "Sat", "Spread", "Mix" };

MasterPanel::MasterPanel() = default;
MasterPanel::~MasterPanel() = default;

std::vector<juce::Component*> MasterPanel::heldControls() const
{
    const auto& k = children;
    std::vector<juce::Component*> held { k.inputSmall, k.outputSmall, k.effectsSmall, k.header, k.leftSide, k.rightSide, k.inputKnob, k.outputKnob, k.between, k.inputField, k.outputField };

    for (const auto& row : k.rows)
        held.insert (held.end(), row.begin(), row.end());

    held.insert (held.end(), k.bottomKnobs.begin(), k.bottomKnobs.end());
    held.insert (held.end(), k.bottomFields.begin(), k.bottomFields.end());
    return held;
}

void MasterPanel::setControls (const Controls& c)
{
    const auto previous = heldControls();
    const auto adopt = [this] (PanelChild& slot, juce::Component* child)
    {
        slot = child;
        adoptChild (*this, child);
    };

    adopt (children.inputSmall, c.inputSmall);
    adopt (children.outputSmall, c.outputSmall);
    adopt (children.effectsSmall, c.effectsSmall);
    adopt (children.header, c.header);
    adopt (children.leftSide, c.leftSide);
    adopt (children.rightSide, c.rightSide);
    adopt (children.inputKnob, c.inputKnob);
    adopt (children.outputKnob, c.outputKnob);
    adopt (children.between, c.between);
    adopt (children.inputField, c.inputField);
    adopt (children.outputField, c.outputField);

    for (size_t row = 0; row < c.rows.size(); ++row)
        for (size_t k = 0; k < c.rows[row].size(); ++k)
            adopt (children.rows[row][k], c.rows[row][k]);

    for (size_t k = 0; k < c.bottomKnobs.size(); ++k)
    {
        adopt (children.bottomKnobs[k], c.bottomKnobs[k]);
        adopt (children.bottomFields[k], c.bottomFields[k]);
    }

    releaseDroppedControls (*this, previous, heldControls());
    resized();
}

void MasterPanel::setEffect (int effectIndex)
{
    effectIndex = juce::jlimit (0, numEffects - 1, effectIndex);

    if (effectIndex != effect)
    {
        effect = effectIndex;
        repaint();
    }
}

void MasterPanel::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    drawCard (g, getLocalBounds().toFloat());
    // Title and captions in their design boxes (x, y, width, height in pixels).
    drawSectionTitle (g, "MASTER", { 10.0f, 8.0f, 80.0f, 18.0f }, Palette::brightText);

    g.setFont (makeCaptionFont());
    g.setColour (Palette::lightGrey);
    g.drawText ("Input", juce::Rectangle<float> (33.0f, 29.0f, 60.0f, 14.0f), juce::Justification::centred, false);
    g.drawText ("Output", juce::Rectangle<float> (95.0f, 29.0f, 60.0f, 14.0f), juce::Justification::centred, false);

    const auto colour = effectColour (effect);
    const auto rowY = static_cast<float> (firstRowY + rowPitch * effect);
    g.setColour (colour.withAlpha (rowFillAlpha));
    g.fillRoundedRectangle ({ 32.0f, rowY, w - 64.0f, static_cast<float> (rowHeight) }, rowCorner);
    g.setColour (colour.withAlpha (rowOutlineAlpha));
    g.drawRoundedRectangle ({ 32.5f, rowY + 0.5f, w - 65.0f, static_cast<float> (rowHeight - 1) }, rowCorner, 1.0f);

    g.setColour (Palette::fieldOutline);
    const auto separatorWidth = std::max (getWidth() - 2 * separatorInset, 0);
    g.fillRect (separatorInset, upperSeparatorY, separatorWidth, 1);
    g.fillRect (separatorInset, lowerSeparatorY, separatorWidth, 1);

    g.setColour (Palette::lightGrey);

    for (int k = 0; k < 3; ++k)
        g.drawText (bottomCaptions[static_cast<size_t> (k)],
                    juce::Rectangle<float> (captionX + static_cast<float> (bottomPitch * k), captionY, captionWidth, captionHeight),
                    juce::Justification::centred,
                    false);

    if (isLockSet (inputLocked))
        drawKnobLock (g, inputKnobBounds, inputFieldBounds);

    if (isLockSet (outputLocked))
        drawKnobLock (g, outputKnobBounds, outputFieldBounds);

    if (isLockSet (effectsLocked))
        drawLockHighlight (g, { effectsLockX, effectsLockY, w - 2.0f * effectsLockX, effectsLockHeight }, effectsLockCorner);
}

void MasterPanel::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The panel's design grid, in pixels: 16 px squares right of the "Input" and "Output"
    // captions, a 14 px square centred over the effect rows, the 78 x 18 header in the top right,
    // 18 px side controls from y 30 to 8 px above the bottom, and the 20 x 16 control centred
    // between the gain knobs.
    placeChild (children.inputSmall, { 79, 28, 16, 16 });
    placeChild (children.outputSmall, { 145, 28, 16, 16 });
    placeChild (children.effectsSmall, { w / 2 - 7, 106, 14, 14 });
    placeChild (children.header, { w - 88, 8, 78, 18 });
    placeChild (children.leftSide, { 10, 30, 18, h - 38 });
    placeChild (children.rightSide, { w - 28, 30, 18, h - 38 });
    placeChild (children.inputKnob, inputKnobBounds);
    placeChild (children.outputKnob, outputKnobBounds);
    placeChild (children.between, { w / 2 - 10, 57, 20, 16 });
    placeChild (children.inputField, inputFieldBounds);
    placeChild (children.outputField, outputFieldBounds);

    for (int row = 0; row < numEffects; ++row)
    {
        const auto y = firstRowY + rowPitch * row;
        auto& controls = children.rows[static_cast<size_t> (row)];
        // A 56 x 14 slim control, an 18 px square and a 38 x 16 field 72 px from the right edge.
        placeChild (controls[0], { 35, y + 2, 56, 14 });
        placeChild (controls[1], { 96, y, 18, 18 });
        placeChild (controls[2], { w - 72, y + 1, 38, 16 });
    }

    for (int k = 0; k < 3; ++k)
    {
        const auto index = static_cast<size_t> (k);
        placeChild (children.bottomKnobs[index], { bottomKnobX + bottomPitch * k, bottomKnobY, bottomKnobSize, bottomKnobSize });
        placeChild (children.bottomFields[index], { bottomFieldX + bottomPitch * k, bottomFieldY, bottomFieldWidth, bottomFieldHeight });
    }
}
} // namespace mw::ui
