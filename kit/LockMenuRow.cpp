/*
 * Draws one row of the preset-lock menu and turns a click on it into a lock toggle. The
 * constructor only stores the label and the two callbacks. mouseUp calls the toggle for a release
 * inside the row and then repaints the whole menu window. paint asks isLocked afresh on each call
 * to pick the box, glyph, label colour and the "locked" tag, and getIdealSize reports a fixed size
 * whatever the label.
 */
#include "LockMenuRow.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
LockMenuRow::LockMenuRow (juce::String labelToShow, std::function<bool()> lockTest, std::function<void()> toggle) :
    juce::PopupMenu::CustomComponent (false),
    label (std::move (labelToShow)),
    isLocked (std::move (lockTest)),
    onToggle (std::move (toggle))
{
    // The assertion fires only in debug builds; mouseUp and paint still check the callbacks for
    // null, so a row built without them paints as unlocked and ignores clicks.
    jassert (isLocked != nullptr && onToggle != nullptr);
}

LockMenuRow::~LockMenuRow() = default;

void LockMenuRow::mouseUp (const juce::MouseEvent& e)
{
    // After a press the row keeps getting the mouse until release, so a drag that ends outside
    // still arrives here and is dropped by this position test.
    const auto position = e.getPosition();

    if (position.x < 0 || position.y < 0 || position.x >= getWidth() || position.y >= getHeight())
        return;

    if (onToggle != nullptr)
        onToggle();

    // The other row shows the same mask, so the whole menu window repaints.
    if (auto* window = getTopLevelComponent())
        window->repaint();
}

void LockMenuRow::paint (juce::Graphics& g)
{
    // The box sits 4 px in from the left and 1 px in from the top and bottom, leaving 4 px on the
    // right; the glyph column is at most 26 px wide and the "locked" tag's column at most 50 px.
    constexpr float boxInsetX = 4.0f;
    constexpr float boxInsetY = 1.0f;
    constexpr float boxCorner = 5.0f;
    constexpr float glyphColumn = 26.0f;
    constexpr float glyphWidth = 11.0f;
    constexpr float glyphHeight = 13.0f;
    constexpr float labelGap = 4.0f;
    constexpr float tagColumn = 50.0f;
    constexpr float tagRightPadding = 6.0f;
    constexpr float labelHeight = 12.5f;
    constexpr float tagHeight = 10.5f;
    constexpr float lockedHighlightedAlpha = 0.16f;
    constexpr float lockedAlpha = 0.08f;
    const juce::Colour unlockedGlyph = Palette::dimText;
    const juce::Colour lockedLabel = Palette::brightText;
    const juce::Colour unlockedLabel = Palette::labelText;

    const bool locked = isLocked != nullptr && isLocked();
    const bool highlighted = isItemHighlighted();
    const auto w = juce::jmax (static_cast<float> (getWidth()) - 2.0f * boxInsetX, 0.0f);
    const auto h = juce::jmax (static_cast<float> (getHeight()) - 2.0f * boxInsetY, 0.0f);

    if (locked || highlighted)
    {
        // A locked row gets an accent wash, alpha 0.16 under the pointer and 0.08 otherwise; an
        // unlocked row gets the hover wash only while highlighted, and no box at all otherwise.
        g.setColour (locked ? Palette::accent.withAlpha (highlighted ? lockedHighlightedAlpha : lockedAlpha) : Palette::hoverWash);
        g.fillRoundedRectangle (boxInsetX, boxInsetY, w, h, boxCorner);
    }

    // At the ideal 230 by 26, w is 222 and h is 24, so c is 26 and the glyph's box starts at x 4 +
    // 7.5 = 11.5 and y 1 + 5.5 = 6.5.
    const auto c = juce::jmin (w, glyphColumn);
    drawLockGlyph (g,
                   { boxInsetX + (c - glyphWidth) / 2.0f, boxInsetY + (h - glyphHeight) / 2.0f, glyphWidth, glyphHeight },
                   locked,
                   locked ? Palette::accent : unlockedGlyph);

    g.setColour (locked ? lockedLabel : unlockedLabel);
    g.setFont (makeSansFont (labelHeight, sansMediumWeight));
    // The label's width leaves the tag column free even while unlocked, so the label never runs
    // under the tag: 222 − 26 − 50 = 146 px at the ideal size.
    g.drawText (label,
                juce::Rectangle<float> (c + labelGap, boxInsetY, juce::jmax (w - c - tagColumn, 0.0f), h),
                juce::Justification::centredLeft,
                false);

    if (locked)
    {
        const auto t = juce::jmin (w - c, tagColumn);
        g.setColour (Palette::accent);
        g.setFont (makeSansFont (tagHeight, sansSemiBoldWeight));
        g.drawText ("locked",
                    juce::Rectangle<float> (c + labelGap + (w - c) - t, boxInsetY, juce::jmax (t - tagRightPadding, 0.0f), h),
                    juce::Justification::centredRight,
                    false);
    }
}

void LockMenuRow::getIdealSize (int& width, int& height)
{
    width = idealWidth;
    height = idealHeight;
}
} // namespace mw::ui
