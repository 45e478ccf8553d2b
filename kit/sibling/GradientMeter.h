#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** Two level bars (left and right) over -54 to +6 dB with a caption beneath. A bar's lit part
    shows the gradient of the whole track: green up to 62 % of the height, yellow at 80 %, red at
    the top, so only loud levels reach yellow and red.
*/
class GradientMeter : public juce::Component
{
public:
    static constexpr float floorDb = -54.0f;
    static constexpr float ceilingDb = 6.0f;

    explicit GradientMeter (juce::String caption = {});

    /** Levels in dB; repaints when either changed. Levels that are not numbers show as silence. */
    void setLevels (float leftDb, float rightDb);

    /** The lit share of a bar (0 to 1) for a level. */
    static float fractionFor (float levelDb) noexcept;

    /** The tracks of the two bars, left first, in the meter's coordinates. */
    juce::Rectangle<float> getTrackBounds (int channel) const;

    void paint (juce::Graphics& g) override;

    float leftLevel = floorDb;
    float rightLevel = floorDb;
    juce::String caption;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GradientMeter)
};
} // namespace mw::ui
