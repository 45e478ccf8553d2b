#pragma once

#include "HighlightFade.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** A companion of the segmented choice's muted shade for other controls: saturation times 0.7,
    then brightness times 0.62 (at most 1), alpha kept.
*/
juce::Colour mutedShade (juce::Colour colour);

/** A row (or column) of labelled segments bound to a stepped parameter; a click picks the segment
    under the mouse as one complete change gesture, also when it is selected already.

    Segment i stands for the parameter value `indexOffset` + i; a value beyond either end shows the
    nearest end segment. A read-only choice shows its value in grey, ignores clicks and never lights
    up. Takes no keyboard focus. Message thread only.
*/
class Segmented : public juce::Component, public juce::SettableTooltipClient
{
public:
    Segmented (juce::RangedAudioParameter& parameter, juce::StringArray labels, juce::Colour colour, juce::String title);
    ~Segmented() override;

    /** Picks segment i (clamped to the segments) as one complete gesture; nothing when read-only. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** The segment under a position along the row (or the column when vertical), clamped to the
        segments. */
    int segmentAt (juce::Point<float> position) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::StringArray labels;
    juce::Colour colour;
    /** The parameter value of segment 0. */
    int indexOffset = 0;

private:
    int selectedIndex = 0;

public:
    /** Draws the selected segment in a muted shade of `colour`. */
    bool muted = false;
    bool readOnly = false;
    /** Segments stacked top to bottom. */
    bool vertical = false;

    HighlightFade highlight;

private:
    void valueChanged (float plainValue);
    void sendValue (int plainValue);
    int clampIndex (int index) const noexcept;

    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segmented)
};
} // namespace mw::ui
