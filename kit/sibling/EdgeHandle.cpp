#include "EdgeHandle.h"

#include "FreqField.h"
#include "FrequencyDisplay.h"
#include "HighlightFade.h"
#include "Palette.h"
#include "Typefaces.h"
#include "ValueFormat.h"

namespace mw::ui
{
EdgeHandle::EdgeHandle (juce::RangedAudioParameter& frequency, juce::String title, const FrequencyDisplay& owner) :
    ParameterHandle (frequency, std::move (title)),
    display (&owner),
    attachment (frequency, [this] (float)
                { repaint(); })
{
    setSize (handleWidth, handleHeight);
}

EdgeHandle::~EdgeHandle() = default;

// The handles move with their values while the owner's refresh runs between drag events, so the
// pointer is measured where it stands on the display, never in the moving handle's coordinates.
float EdgeHandle::pointerX (const juce::MouseEvent& e) const
{
    return display->getLocalPoint (this, e.position).x;
}

void EdgeHandle::mouseDown (const juce::MouseEvent& e)
{
    beginGesture();

    if (display->hasUsableAxes())
        grabOffset = pointerX (e) - display->frequencyToX (getValue());
}

void EdgeHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! display->hasUsableAxes())
        return;

    const auto target = display->xToFrequency (pointerX (e) - grabOffset);

    if (std::isfinite (target))
        setValue (target);
}

void EdgeHandle::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void EdgeHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

bool EdgeHandle::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown())
        return false;

    // 3 % per step, 0.5 % with Shift; a step the snapping would swallow moves one interval.
    const auto factor = mods.isShiftDown() ? 1.005f : 1.03f;
    const auto code = key.getKeyCode();
    const bool upward = code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey;

    if (! upward && code != juce::KeyPress::downKey && code != juce::KeyPress::leftKey)
        return false;

    setValue (stepFrequency (getParameter().getNormalisableRange(), getValue(), upward, factor));
    return true;
}

void EdgeHandle::paint (juce::Graphics& g)
{
    constexpr float corner = 4.0f;
    constexpr float fontHeight = 11.0f;
    const auto hl = highlight.getHighlightAmount();
    const auto box = getLocalBounds().toFloat().reduced (0.5f);

    // The fill brightens slightly with the highlight; the outline more so.
    g.setColour (lightened (Palette::buttonFill, 1.0f / (1.05f + 0.12f * hl)));
    g.fillRoundedRectangle (box, corner);

    if (shouldDrawFocusRing())
    {
        constexpr float focusThickness = 1.5f;
        g.setColour (Palette::focus);
        g.drawRoundedRectangle (box, corner, focusThickness);
    }
    else
    {
        g.setColour (lightened (Palette::outline, 1.0f / (1.0f + 0.4f * hl)));
        g.drawRoundedRectangle (box, corner, 1.0f + 0.4f * smoothStep (highlight.press));
    }

    g.setColour (Palette::brightText);
    drawCentredGlyphs (g, formatFrequency (getValue()), makeMonoFont (fontHeight), getLocalBounds().toFloat());
}
} // namespace mw::ui
