/*
 * Drives and draws the segmented choice. The parameter attachment sends each new plain value to
 * valueChanged, which stores the clamped segment index and repaints. A click goes through
 * segmentAt to sendValue, which writes the value as one complete gesture. The change then comes
 * back through the attachment to update the selection. paint draws the outer frame, the selected
 * segment's fill and every label, with colours chosen from the readOnly and muted flags.
 */
#include "Segmented.h"

#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    constexpr float outerCorner = 3.5f;
    constexpr float segmentCorner = 2.5f;
    constexpr float labelHeight = 10.0f;
    constexpr float labelKerning = 0.02f;

    // Builds the colour again from hue, saturation and brightness. Brightness is capped at 1, and
    // the original alpha is kept.
    juce::Colour scaledHsb (juce::Colour c, float saturationFactor, float brightnessFactor)
    {
        return juce::Colour (c.getHue(),
                             c.getSaturation() * saturationFactor,
                             juce::jmin (c.getBrightness() * brightnessFactor, 1.0f),
                             c.getFloatAlpha());
    }

    /** Saturation first, then brightness read again from the result, as two separate colour steps. */
    juce::Colour shade (juce::Colour c, float saturationFactor, float brightnessFactor)
    {
        return scaledHsb (scaledHsb (c, saturationFactor, 1.0f), 1.0f, brightnessFactor);
    }
} // namespace

juce::Colour mutedShade (juce::Colour colour)
{
    return shade (colour, 0.7f, 0.62f);
}

Segmented::Segmented (juce::RangedAudioParameter& boundParameter, juce::StringArray segmentLabels, juce::Colour selectedColour, juce::String title) :
    labels (std::move (segmentLabels)),
    colour (selectedColour),
    highlight (*this),
    parameter (boundParameter),
    attachment (
        boundParameter,
        [this] (float plainValue)
        { valueChanged (plainValue); },
        nullptr)
{
    setTitle (title);
    setWantsKeyboardFocus (false);
    // The highlight ignores every mouse event while read-only, so a read-only choice never lights
    // up.
    highlight.filter = [this] (const juce::MouseEvent&)
    { return ! readOnly; };
    // Without this first update the selection would stay at segment 0 until the parameter next
    // changes.
    attachment.sendInitialUpdate();
}

Segmented::~Segmented() = default;

// With 3 labels, 5 becomes 2 and -1 becomes 0; with no labels, every index becomes 0.
int Segmented::clampIndex (int index) const noexcept
{
    // A choice without labels still has one (empty) segment to stand on.
    return index < 0 ? 0 : juce::jmin (index, juce::jmax (labels.size(), 1) - 1);
}

void Segmented::valueChanged (float plainValue)
{
    // The value is rounded before the offset is removed: with indexOffset 1, a value of 2.6
    // becomes 3 - 1 = 2.
    selectedIndex = clampIndex (juce::roundToInt (plainValue) - indexOffset);
    repaint();
}

void Segmented::setSelectedIndex (int index)
{
    if (readOnly)
        return;

    sendValue (indexOffset + clampIndex (index));
}

void Segmented::sendValue (int plainValue)
{
    // Written past the attachment, which drops a value equal to the current one: a click on the
    // selected segment still reaches the host as a complete gesture.
    attachment.beginGesture();
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (static_cast<float> (plainValue)));
    attachment.endGesture();
}

int Segmented::segmentAt (juce::Point<float> position) const
{
    const auto count = juce::jmax (labels.size(), 1);
    const auto along = vertical ? position.y : position.x;
    // A size of at least 1 keeps a zero-sized component from dividing by zero.
    const auto size = static_cast<float> (juce::jmax (vertical ? getHeight() : getWidth(), 1));
    // Example: width 90 with 3 segments; x = 45 gives 1.5, truncated to 1. x = 90 gives 3, clamped
    // to 2.
    return clampIndex (static_cast<int> (static_cast<float> (count) * along / size));
}

void Segmented::mouseDown (const juce::MouseEvent& e)
{
    const auto index = segmentAt (e.position);

    if (readOnly)
        return;

    sendValue (indexOffset + index);
}

void Segmented::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so it stays inside the
    // bounds.
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const auto hl = highlight.getHighlightAmount();

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (area, outerCorner);
    // The outline moves up to halfway toward the dim text colour as the highlight fades in.
    g.setColour (Palette::segmentOutline.interpolatedWith (Palette::dimText, 0.5f * hl));
    g.drawRoundedRectangle (area, outerCorner, 1.0f);

    const auto count = juce::jmax (labels.size(), 1);
    // The length shared by the segments along the row, one pixel less than the component: a width
    // of 91 gives 30 per segment.
    const auto segment = ((vertical ? h : w) - 1.0f) / static_cast<float> (count);
    const auto across = (vertical ? w : h) - 1.0f;

    juce::Colour selectedFill = colour;

    // Read-only takes precedence over muted, so a muted read-only choice shows the unlit fill.
    if (readOnly)
        selectedFill = Palette::unlitFill;
    else if (muted)
        selectedFill = shade (colour, 0.4f, 0.6f); // greyer and darker than mutedShade, for an inactive choice

    g.setFont (makeSansFont (labelHeight, sansSemiBoldWeight).withExtraKerningFactor (labelKerning));

    for (int i = 0; i < count; ++i)
    {
        const auto start = static_cast<float> (i) * segment + 0.5f;
        const auto cell = vertical ? juce::Rectangle<float> (0.5f, start, across, segment)
                                   : juce::Rectangle<float> (start, 0.5f, segment, across);
        const auto selected = i == selectedIndex;

        if (selected)
        {
            g.setColour (selectedFill);
            // The fill is inset by one pixel on each side inside its cell, so selected segments
            // keep a gap from the outer outline.
            g.fillRoundedRectangle (cell.getX() + 1.0f,
                                    cell.getY() + 1.0f,
                                    juce::jmax (cell.getWidth() - 2.0f, 0.0f),
                                    juce::jmax (cell.getHeight() - 2.0f, 0.0f),
                                    segmentCorner);
        }

        // The selected label is drawn in the background colour, so it stands out against the
        // coloured fill.
        if (selected)
            g.setColour (readOnly ? Palette::dimText : Palette::windowBackground);
        else
            g.setColour (readOnly ? Palette::readOnlyText : Palette::dimText);

        // With no labels the single segment gets an out-of-range index, which a StringArray
        // answers with an empty string.
        g.drawText (labels[i], cell, juce::Justification::centred, false);
    }
}
} // namespace mw::ui
