/*
 * Turns pointer and key input on one crossover line into parameter values and draws the line. A
 * press opens a gesture and records how far the pointer sits from the line's drawn x. Each drag
 * maps the pointer's x in the strip, minus that offset, to a 0..1 fraction of the axis and then to
 * a frequency through FrequencyAxis. A release closes the gesture. The attachment repaints on
 * every parameter change, and paint places the line by the value rather than by the column's
 * centre.
 */
#include "SplitLine.h"

#include "FrequencyAxis.h"
#include "Palette.h"

namespace qm::ui
{
namespace
{
    // The crossover strip's width in this editor, for a line that has no width provider.
    constexpr float defaultAxisWidth = 380.0f;

    // Step factors for the arrow keys. For example, 1000 Hz steps to 1030 Hz, or to 1005 Hz with
    // Shift held.
    constexpr float keyFactor = 1.03f;
    constexpr float fineKeyFactor = 1.005f;

    constexpr float glowWidth = 5.0f;
    constexpr float glowAlpha = 0.22f;
    constexpr float lineWidth = 2.0f;
} // namespace

SplitLine::SplitLine (juce::RangedAudioParameter& parameterToControl, juce::String title) :
    ParameterHandle (parameterToControl, title),
    attachment (parameterToControl, [this] (float)
                { repaint(); })
{
    setDescription ("Drag left or right or use the arrow keys. Double-click resets.");
}

SplitLine::~SplitLine() = default;

float SplitLine::getAxisWidth() const
{
    return widthProvider ? widthProvider() : defaultAxisWidth;
}

float SplitLine::getAxisPosition (const juce::MouseEvent& e) const
{
    return e.position.x + static_cast<float> (getX());
}

void SplitLine::mouseDown (const juce::MouseEvent& e)
{
    beginGesture();
    // Keeps the value from jumping on press. Clicking 3 px right of the line makes every later
    // drag subtract those 3 px, so the value moves only with the pointer.
    grabOffset = getAxisPosition (e) - FrequencyAxis::frequencyToX (getValue(), getAxisWidth());
}

void SplitLine::mouseDrag (const juce::MouseEvent& e)
{
    const auto width = getAxisWidth();
    // The clamp pins a drag past either end of the axis to the axis limits. std::max (width, 1)
    // keeps a zero or negative provider width from dividing by zero.
    const auto position = std::clamp ((getAxisPosition (e) - grabOffset) / std::max (width, 1.0f), 0.0f, 1.0f);
    setValue (FrequencyAxis::xToFrequency (position, 1.0f));
}

void SplitLine::mouseUp (const juce::MouseEvent&)
{
    endGesture();
}

void SplitLine::mouseDoubleClick (const juce::MouseEvent&)
{
    resetToDefault();
}

juce::MouseCursor SplitLine::getMouseCursor()
{
    return juce::MouseCursor::LeftRightResizeCursor;
}

bool SplitLine::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Command and Ctrl combinations go back unhandled, so shortcuts reach other components.
    if (modifiers.isCommandDown() || modifiers.isCtrlDown())
        return false;

    const auto code = key.getKeyCode();
    const auto factor = modifiers.isShiftDown() ? fineKeyFactor : keyFactor;
    const auto value = getValue();

    // Every press moves at least 1 Hz, so the parameter's 1 Hz steps cannot swallow it.
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
    {
        // At 50 Hz with Shift, 50 / 1.005 is about 49.75, less than 1 Hz away, so std::min picks
        // 49 Hz.
        setValue (std::min (value / factor, value - 1.0f));
        return true;
    }

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
    {
        setValue (std::max (value * factor, value + 1.0f));
        return true;
    }

    return false;
}

void SplitLine::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto hl = mw::ui::highlightAmount (highlight.hover, highlight.press);

    if (hl > 0.0f)
    {
        g.setColour (mw::ui::Palette::brightText.withAlpha (hl * glowAlpha));
        g.fillRect (width / 2.0f - glowWidth / 2.0f, 0.0f, glowWidth, height);
    }

    // At the true position, even where the strip holds the component inside its edges.
    const auto lineX = FrequencyAxis::frequencyToX (getValue(), getAxisWidth()) - static_cast<float> (getX());
    g.setColour (shouldDrawFocusRing() ? mw::ui::Palette::focus : mw::ui::Palette::brightText);
    g.fillRect (lineX - lineWidth / 2.0f, 0.0f, lineWidth, height);
}
} // namespace qm::ui
