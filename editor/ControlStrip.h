#pragma once

#include "CorrelationMeter.h"
#include "CrossoverStrip.h"
#include "Knob.h"
#include "LockButton.h"
#include "ParamToggle.h"
#include "Segmented.h"
#include "StereoScope.h"
#include "StripMeter.h"
#include "ValueField.h"

class ProductHost;

namespace qm::ui
{
/** The band of controls above the band cards, laid out for 1008 x 96: the crossover section
    (quality choice, latency label, crossover strip), the stereo section (master width and spread
    amount), the meter section (correlation meter, stereo scope, IN and OUT meters) and the master
    section (limiter, input and output gain with their preset locks and the gain link).

    It has no timer: the content's refresh cycle drives the live children directly and passes the
    linear-phase latency through `setLatencyMs`. Over its children it draws an accent outline
    around each gain whose preset lock is on. Message thread only.
*/
class ControlStrip : public juce::Component
{
public:
    ControlStrip (ProductHost& host, juce::AudioProcessorValueTreeState& parameters);
    ~ControlStrip() override;

    /** The latency of the linear-phase crossover at the current sample rate, whether or not that
        mode is active. The first call always takes effect; later ones only when the figure
        changed. Each effective call repaints the strip and rewrites the quality choice's tooltip. */
    void setLatencyMs (float ms);
    float getLatencyMs() const noexcept { return latencyMs; }

    /** The latency label's text and colour for the current quality and latency. */
    juce::String getLatencyText() const;
    juce::Colour getLatencyColour() const;
    /** Where the latency label is drawn: it ends 8 px left of the quality choice. */
    juce::Rectangle<float> getLatencyLabelBounds() const;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** The accent outlines of a locked gain: an ellipse 2 px around the knob and a rounded
        rectangle 1.5 px around its field. */
    static void drawLockHighlight (juce::Graphics& g, const juce::Component& knob, const juce::Component& field);

    mw::ui::Segmented crossoverQuality;
    CrossoverStrip crossoverStrip;
    mw::ui::Knob masterWidthKnob;
    mw::ui::Knob spreadAmountKnob;
    mw::ui::ValueField masterWidthField;
    mw::ui::ValueField spreadAmountField;
    CorrelationMeter correlationMeter;
    StereoScope stereoScope;
    mw::ui::ParamToggle limiterToggle;
    mw::ui::Knob inputKnob;
    mw::ui::Knob outputKnob;
    mw::ui::ValueField inputField;
    mw::ui::ValueField outputField;
    mw::ui::ParamToggle linkToggle;
    mw::ui::LockButton inputLock { "Input" };
    mw::ui::LockButton outputLock { "Output" };
    StripMeter inputMeter { "IN", "Input" };
    StripMeter outputMeter { "OUT", "Output" };

private:
    juce::AudioProcessorValueTreeState& parameters;
    /** 48 ms is the linear-phase latency at 48 kHz, shown until the first refresh. */
    float latencyMs = 48.0f;
    bool latencyKnown = false;
    /** The plain value of "Crossover HQ", read by paint. */
    std::atomic<float>& crossoverHQ;
    /** Redraws the latency label when the quality changes, so it never reads "no latency" while
        linear phase is on. */
    juce::ParameterAttachment qualityAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlStrip)
};
} // namespace qm::ui
