#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** A framed view of a transfer curve. The owner fills `curve` in a 120 by 64 design space (input
    to the right, output upward from the bottom) and repaints; the view scales it into its box.
*/
class TransferCurveView : public juce::Component
{
public:
    static constexpr float designWidth = 120.0f;
    static constexpr float designHeight = 64.0f;

    TransferCurveView();

    void paint (juce::Graphics& g) override;

    /** In design-space coordinates. */
    juce::Path curve;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferCurveView)
};
} // namespace mw::ui
