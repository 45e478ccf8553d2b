/*
 * Turns pointer, wheel and key input on a band's dot into drive or level changes, and paints the
 * dot. A press fixes the target for the whole drag. By default the target is the drive, whose
 * gesture runs through the base handle. With Alt it is the level, whose gesture this class
 * brackets on the parameter itself and tracks in levelGestureOpen. Drags are measured in the
 * display's coordinates from the press point and snapped to the parameter's legal values, and
 * endDrag closes whatever a drag opened, both for mouseUp and for a repeated press.
 */
#include "DriveDot.h"

#include "BandCardHeader.h"
#include "FrequencyDisplay.h"
#include "HighlightFade.h"
#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    // A drag over the plot's height sweeps the whole drive range.
    constexpr float drivePerPlotHeightDb = 2.0f * driveLimitDb;

    // Snaps a plain value to the parameter's legal grid and sends the host its normalised form; it
    // opens no gesture, so callers must already hold one.
    void setNormalisedSnapped (juce::RangedAudioParameter& parameter, float plainValue)
    {
        const auto& range = parameter.getNormalisableRange();
        parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
    }
} // namespace

DriveDot::DriveDot (juce::RangedAudioParameter& drive,
                    juce::RangedAudioParameter& level,
                    int bandIndex,
                    const FrequencyDisplay& owner,
                    juce::String title) :
    ParameterHandle (drive, std::move (title)),
    band (bandIndex),
    levelParameter (level),
    display (&owner),
    attachment (drive, [this] (float)
                { repaint(); })
{
    setSize (dotSize, dotSize);
}

DriveDot::~DriveDot()
{
    // Closed mid-drag: the level's gesture is this dot's own (the base ends the drive's).
    if (levelGestureOpen)
        levelParameter.endChangeGesture();
}

int DriveDot::currentLevelView() const
{
    return levelView ? levelView() : fallbackLevelViewDb;
}

// Measured on the display, as the edge handle measures: the handle moves while the owner's refresh
// runs between drag events.
float DriveDot::pointerY (const juce::MouseEvent& e) const
{
    return display->getLocalPoint (this, e.position).y;
}

bool DriveDot::setSelected (bool shouldBeSelected)
{
    // Returns false with no repaint when the flag is already as asked.
    if (selected == shouldBeSelected)
        return false;

    selected = shouldBeSelected;
    repaint();
    return true;
}

void DriveDot::mouseDown (const juce::MouseEvent& e)
{
    if (onPress)
        onPress (band);

    // A press that arrives while a drag is still open (a lost mouse-up) closes that drag first.
    endDrag();

    draggingLevel = e.mods.isAltDown();
    dragStartY = pointerY (e);

    if (draggingLevel)
    {
        levelParameter.beginChangeGesture();
        levelGestureOpen = true;
        // The level start is kept as a display position rather than in dB, so the drag can add
        // travel to it linearly and convert back with positionToDb.
        dragStartValue = display->dbToPosition (levelParameter.convertFrom0to1 (levelParameter.getValue()), currentLevelView());
    }
    else
    {
        beginGesture();
        dragStartValue = getValue();
    }
}

void DriveDot::mouseDrag (const juce::MouseEvent& e)
{
    // Without usable axes, plotHeight cannot scale the travel; without an open gesture, there is
    // no drag to feed.
    if (! display->hasUsableAxes() || ! (levelGestureOpen || isGestureOpen()))
        return;

    // A quarter of the speed with Shift; the drive moves 40 dB per plot height.
    const auto speed = e.mods.isShiftDown() ? 0.25f : 1.0f;
    // Screen y grows downward, so an upward drag gives negative travel and subtracting it raises
    // the value. Example: dragging up half the plot height with Shift gives travel -0.125, which
    // moves the drive by 0.125 x 2 x driveLimitDb, a quarter of driveLimitDb.
    const auto travel = (pointerY (e) - dragStartY) / display->plotHeight() * speed;

    if (draggingLevel)
        setNormalisedSnapped (levelParameter, display->positionToDb (dragStartValue - travel, currentLevelView()));
    else
        setNormalisedSnapped (getParameter(), juce::jlimit (-driveLimitDb, driveLimitDb, dragStartValue - travel * drivePerPlotHeightDb));
}

void DriveDot::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void DriveDot::endDrag()
{
    // The flag stops the level gesture from ending twice when a mouseUp follows an endDrag already
    // run by a new press.
    if (levelGestureOpen)
    {
        levelParameter.endChangeGesture();
        levelGestureOpen = false;
    }

    endGesture();
    draggingLevel = false;
}

void DriveDot::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

void DriveDot::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    constexpr float wheelStepDb = 0.5f;

    // Inertial follow-on events and pure horizontal motion are ignored, so only real vertical
    // wheel movement steps the drive.
    if (wheel.isInertial || wheel.deltaY == 0.0f)
        return;

    // isReversed flips the direction: deltaY 0.1 on a reversed wheel steps 0.5 dB down.
    const bool upward = (wheel.deltaY > 0.0f) != wheel.isReversed;
    setValue (getValue() + (upward ? wheelStepDb : -wheelStepDb));
}

bool DriveDot::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown())
        return false;

    // Half a dB per step, a tenth with Shift.
    const auto step = mods.isShiftDown() ? 0.1f : 0.5f;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey)
    {
        setValue (getValue() + step);
        return true;
    }

    if (code == juce::KeyPress::downKey)
    {
        setValue (getValue() - step);
        return true;
    }

    return false;
}

void DriveDot::paint (juce::Graphics& g)
{
    constexpr float glowAlpha = 0.28f;
    constexpr float discInset = 4.0f;
    constexpr float ringInset = 5.0f;
    constexpr float fontHeight = 12.0f;
    const auto hl = highlight.getHighlightAmount();
    const auto colour = bandColour (band);
    const auto bounds = getLocalBounds().toFloat();

    if (hl > 0.0f)
    {
        g.setColour (colour.withAlpha (glowAlpha * hl));
        g.fillEllipse (bounds);
    }

    g.setColour (Palette::editorFill);
    g.fillEllipse (bounds.reduced (discInset));

    // At full highlight the ring colour is lightened by 1 / 1.25 = 0.8 and the stroke widens from
    // 2 to 2.6 px; keyboard focus overrides the colour.
    g.setColour (shouldDrawFocusRing() ? Palette::focus : lightened (colour, 1.0f / (1.0f + 0.25f * hl)));
    g.drawEllipse (bounds.reduced (ringInset), 2.0f + 0.6f * hl);

    g.setColour (colour);
    // Bands count from zero, so band 0 is labelled 1.
    drawCentredGlyphs (g, juce::String (band + 1), makeMonoFont (fontHeight, true), bounds);
}
} // namespace mw::ui
