/*
 * Converts vertical drags and the up and down keys on a band's bar into level values through the
 * owning display's level scale. Each gesture reads the current dB value as a position on that
 * scale, offsets the position, and converts it back using the current level view. Pointer
 * coordinates are taken in the display's space. The parameter attachment repaints the bar on every
 * change. Painting draws nothing unless the highlight is above zero or the focus ring is due.
 */
#include "LevelBar.h"

#include "BandCardHeader.h"
#include "FrequencyDisplay.h"
#include "HighlightFade.h"
#include "Palette.h"

namespace mw::ui
{
LevelBar::LevelBar (juce::RangedAudioParameter& level, int bandIndex, const FrequencyDisplay& owner, juce::String title) :
    ParameterHandle (level, std::move (title)),
    band (bandIndex),
    display (&owner),
    attachment (level, [this] (float)
                { repaint(); })
{
    setSize (minimumWidth, barHeight);
}

LevelBar::~LevelBar() = default;

int LevelBar::currentLevelView() const
{
    return levelView ? levelView() : fallbackLevelViewDb;
}

// Measured on the display, as the edge handle measures: the handle moves while the owner's refresh
// runs between drag events.
float LevelBar::pointerY (const juce::MouseEvent& e) const
{
    return display->getLocalPoint (this, e.position).y;
}

float LevelBar::currentPosition() const
{
    return display->dbToPosition (getValue(), currentLevelView());
}

void LevelBar::mouseDown (const juce::MouseEvent& e)
{
    beginGesture();
    dragStartY = pointerY (e);
    // The drag's reference is this start position, not the latest value. Each drag event
    // recomputes from the origin, so rounding in the dB conversion does not build up.
    dragStartPosition = currentPosition();
}

void LevelBar::mouseDrag (const juce::MouseEvent& e)
{
    // Without usable axes the drag changes nothing. The gesture begun in mouseDown still ends in
    // mouseUp.
    if (! display->hasUsableAxes())
        return;

    const auto speed = e.mods.isShiftDown() ? 0.25f : 1.0f;
    // Dragging up (smaller y) raises the position. The pixel offset is a fraction of the plot
    // height, scaled by 0.25 with Shift. For example, with plotHeight 200, a drag 50 px up adds
    // 0.25, or 0.0625 with Shift.
    setValue (display->positionToDb (dragStartPosition - (pointerY (e) - dragStartY) / display->plotHeight() * speed, currentLevelView()));
}

void LevelBar::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void LevelBar::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

bool LevelBar::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false hands Command-key combinations to other listeners, as well as any key
    // pressed while the axes are unusable.
    if (mods.isCommandDown() || ! display->hasUsableAxes())
        return false;

    // 1.25 % of the level scale per step, 0.25 % with Shift.
    const auto step = mods.isShiftDown() ? 0.0025f : 0.0125f;
    const auto code = key.getKeyCode();

    if (code != juce::KeyPress::upKey && code != juce::KeyPress::downKey)
        return false;

    setValue (display->positionToDb (currentPosition() + (code == juce::KeyPress::upKey ? step : -step), currentLevelView()));
    return true;
}

void LevelBar::paint (juce::Graphics& g)
{
    const auto hl = highlight.getHighlightAmount();
    const bool focused = shouldDrawFocusRing();

    // At rest the bar draws nothing at all.
    if (hl <= 0.0f && ! focused)
        return;

    constexpr float inset = 2.0f;
    constexpr float glowHeight = 9.0f;
    constexpr float glowCorner = 4.0f;
    constexpr float glowAlpha = 0.24f;
    constexpr float barThickness = 3.0f;
    constexpr float barLighten = 0.740741f;
    const auto w = static_cast<float> (getWidth());
    const auto middle = static_cast<float> (getHeight()) * 0.5f;
    const auto colour = bandColour (band);

    g.setColour (colour.withAlpha (glowAlpha * hl));
    g.fillRoundedRectangle ({ inset, middle - glowHeight * 0.5f, w - 2.0f * inset, glowHeight }, glowCorner);

    // The focus colour overrides the band colour. The glow above still scales with the highlight,
    // so a focused bar that is not hovered shows only the line.
    g.setColour (focused ? Palette::focus : lightened (colour, barLighten).withAlpha (hl));
    g.fillRoundedRectangle ({ inset, middle - barThickness * 0.5f, w - 2.0f * inset, barThickness }, barThickness * 0.5f);
}
} // namespace mw::ui
