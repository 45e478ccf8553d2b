#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qm::ui
{
/** A peak meter with a left and a right bar from -54 to +6 dB, red above 0 dBFS, and a caption
    ("IN", "OUT") underneath. Bars rise at once and fall at 24 dB per second.

    The refresh cycle calls setLevels once per editor tick; a meter whose bars did not move skips
    the repaint. Message thread only.
*/
class StripMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float floorDb = -54.0f, ceilingDb = 6.0f;

    /** `caption` goes under the bars; `name` ("Input") starts the title and the tooltip. */
    StripMeter (const juce::String& caption, const juce::String& name);
    ~StripMeter() override;

    /** Linear peak magnitudes since the previous call. */
    void setLevels (float leftPeak, float rightPeak);
    /** The same with the millisecond counter given, so the ballistics can be checked exactly. */
    void setLevelsAt (float leftPeak, float rightPeak, juce::uint32 nowMs);

    void paint (juce::Graphics& g) override;

    float getLeftLevel() const noexcept { return levels[0]; }
    float getRightLevel() const noexcept { return levels[1]; }

private:
    juce::String caption;
    float levels[2] { floorDb, floorDb };
    /** Millisecond counter at the previous setLevels; 0 = never. */
    juce::uint32 lastUpdate = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StripMeter)
};
} // namespace qm::ui
