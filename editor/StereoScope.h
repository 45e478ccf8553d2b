#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace qm::ui
{
/** A half-disc stereo scope of the output: mid points up, side across, so a mono signal draws a
    vertical line, a left-only signal the upper-left diagonal and anti-phase content the baseline.

    The refresh cycle pushes the newest 512 sample pairs on every editor tick. The display gain
    follows the block's peak, falling at once and rising gradually, so quiet material still fills
    the disc. Pushing allocates nothing. Message thread only.
*/
class StereoScope : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int numPoints = 512;

    StereoScope();
    ~StereoScope() override;

    /** Takes exactly numPoints pairs, oldest first, and repaints. Pairs holding a non-finite sample
        are left out of the peak and drawn nowhere, so one bad block cannot corrupt the gain. */
    void pushSamples (const float* left, const float* right);

    void paint (juce::Graphics& g) override;

    float getGain() const noexcept { return gain; }
    int getNumPoints() const noexcept { return count; }
    /** Point i as (side, mid), already scaled by the gain. */
    juce::Point<float> getPoint (int i) const noexcept { return points[static_cast<size_t> (i)]; }

private:
    std::array<juce::Point<float>, numPoints> points {};
    int count = 0;
    float gain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoScope)
};
} // namespace qm::ui
