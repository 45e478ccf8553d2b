/*
 * Draws and updates the lock toggle for a group of controls. The owner supplies isLocked and
 * onToggle. A click runs onToggle, and then updateLockState asks isLocked again; if the answer
 * changed, it updates the tooltip and title and repaints the button and its parent. paintButton
 * asks isLocked afresh on each paint, so the fill, outline and glyph follow the answer even before
 * updateLockState runs.
 */
#include "LockButton.h"

#include "DrawingHelpers.h"
#include "Palette.h"

namespace mw::ui
{
namespace
{
    /** 0x8c of 255: the accent outline of a locked button. */
    constexpr juce::uint8 lockedOutlineAlpha = 0x8c;
    /** 0x80 of 255: the glyph of an unlocked button at rest. */
    constexpr juce::uint8 unlockedGlyphAlpha = 0x80;
    constexpr float corner = 4.0f;
    constexpr float highlightBrightening = 0.2f;

    juce::String unlockedTooltip (const juce::String& group)
    {
        return "Lock " + group + ": kept as it is when you change presets";
    }
} // namespace

LockButton::LockButton (juce::String group) :
    juce::Button ("Lock " + group),
    groupName (std::move (group))
{
    setTooltip (unlockedTooltip (groupName));
    // The button never takes keyboard focus.
    setWantsKeyboardFocus (false);

    onClick = [this]
    {
        if (onToggle)
            onToggle();

        // onToggle runs first, so the state read back is the one after the click. The parent
        // repaints only when that state changed.
        if (updateLockState())
            if (auto* parent = getParentComponent())
                parent->repaint(); // the owner draws lock highlights over the locked controls
    };
}

LockButton::~LockButton() = default;

bool LockButton::askLocked() const
{
    // An unset isLocked reads as unlocked.
    return isLocked && isLocked();
}

bool LockButton::updateLockState()
{
    const auto locked = askLocked();

    // Returning false when nothing changed spares the parent the repaint in onClick.
    if (locked == shownLocked)
        return false;

    shownLocked = locked;
    setTooltip (locked ? "Locked: " + groupName + " (kept when you change presets). Click to unlock." : unlockedTooltip (groupName));
    setTitle ((locked ? "Unlock " : "Lock ") + groupName);
    repaint();
    return true;
}

void LockButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto locked = askLocked();
    // Inset by half a pixel so the 1-pixel outline falls on whole pixels; the jmax calls keep the
    // size non-negative on tiny buttons.
    const juce::Rectangle<float> area (0.5f,
                                       0.5f,
                                       juce::jmax (static_cast<float> (getWidth()) - 1.0f, 0.0f),
                                       juce::jmax (static_cast<float> (getHeight()) - 1.0f, 0.0f));
    juce::Colour glyphColour;

    if (locked)
    {
        g.setColour (Palette::lockedFill);
        g.fillRoundedRectangle (area, corner);
        g.setColour (Palette::accent.withAlpha (lockedOutlineAlpha));
        g.drawRoundedRectangle (area, corner, 1.0f);
        glyphColour = highlighted ? Palette::accent.brighter (highlightBrightening) : Palette::accent;
    }
    else
    {
        // A transparent unlockedFill leaves the background showing.
        if (! unlockedFill.isTransparent())
        {
            g.setColour (unlockedFill);
            g.fillRoundedRectangle (area, corner);
        }

        // Hovering raises the unlocked glyph from about half to full opacity.
        glyphColour = Palette::labelText.withAlpha (highlighted ? juce::uint8 { 255 } : unlockedGlyphAlpha);
    }

    // The glyph keeps 3 pixels left, 3 right, 2 above and 2 below.
    drawLockGlyph (g,
                   { 3.5f, 2.5f, juce::jmax (static_cast<float> (getWidth()) - 1.0f - 6.0f, 0.0f), juce::jmax (static_cast<float> (getHeight()) - 1.0f - 4.0f, 0.0f) },
                   locked,
                   glyphColour);
}
} // namespace mw::ui
