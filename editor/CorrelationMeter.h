#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm::ui
{
/** The output's stereo correlation as a bar from the centre, with its value and a low mark that
    follows every fall at once and holds for about 1.5 s before it may rise.

    The refresh cycle calls setCorrelation once per editor tick with a value in -1..+1. Message
    thread only.
*/
class CorrelationMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Ticks (33 ms each) that the low mark holds before it may follow a rise. */
    static constexpr int holdTicks = 45;

    CorrelationMeter();
    ~CorrelationMeter() override;

    /** One tick of smoothing and low-mark hold towards `correlation`; repaints. */
    void setCorrelation (float correlation);

    void paint (juce::Graphics& g) override;

    float getValue() const noexcept { return value; }
    float getHeldLow() const noexcept { return held; }

    /** The value as shown: a sign before non-negative values and two decimals ("+1.00"). */
    static juce::String formatValue (float value);

    /** Selects the one-line layout; the owner repaints after changing it. */
    bool compact = false;

private:
    void paintCompact (juce::Graphics& g);
    void paintFull (juce::Graphics& g);

    float value = 1.0f;
    float held = 1.0f;
    int holdCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorrelationMeter)
};
} // namespace qm::ui
