#pragma once

#include "ParameterHandle.h"

namespace mw::ui
{
/** One control for a band's two stereo parameters: a white fan around the vertical axis opens
    with the width, two coloured wedges beside it open with the added spread. A drag up or down that
    starts on the fan changes the width, one that starts beside it (or below the pivot) the spread;
    the parameter stays the one the drag started on. A double-click resets the parameter under the
    mouse to its default.

    Every drag and every reset is one change gesture on one parameter; a radar destroyed during a
    drag ends that gesture. The handle's slider (screen readers) reports the width. Takes no
    keyboard focus and no wheel. Message thread only.
*/
class StereoRadar : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    /** `bandIndex` 0 to 3 picks the band colour and the title "Band n width and spread". */
    StereoRadar (juce::RangedAudioParameter& width, juce::RangedAudioParameter& spread, int bandIndex);
    ~StereoRadar() override;

    /** Where the fan and wedges open from, and their radius, for the current size. */
    struct Geometry
    {
        juce::Point<float> pivot;
        float radius;
    };

    Geometry getGeometry() const;

    /** Whether a press at `position` takes the width: within 6 degrees of the fan's edge, at any
        distance from the pivot; never below the pivot. */
    bool isOverWidthFan (juce::Point<float> position) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;

    /** The band card's small geometry: the pivot near the bottom, the radius filling the height. */
    bool compact = false;

private:
    juce::RangedAudioParameter& widthParameter() const noexcept { return getParameter(); }
    juce::RangedAudioParameter& parameterAt (juce::Point<float> position) const;
    void endDrag();

    juce::RangedAudioParameter& spreadParameter;
    int bandIndex;
    juce::RangedAudioParameter* dragParameter = nullptr;
    /** The last press hit the fan; the press glow stays on that side while it fades. */
    bool dragIsWidth = true;
    float dragStartY = 0.0f;
    float dragStartValue = 0.0f;
    juce::ParameterAttachment widthAttachment;
    juce::ParameterAttachment spreadAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoRadar)
};
} // namespace mw::ui
