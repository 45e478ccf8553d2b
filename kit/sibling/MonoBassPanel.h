#pragma once

#include "PanelStyle.h"

namespace mw::ui
{
/** The sibling product's mono/bass panel: two controls side by side after the titles "MONO" and
    "BASS", on the kit's neutral card. The controls belong to the owner. Message thread only.
*/
class MonoBassPanel : public juce::Component
{
public:
    MonoBassPanel();
    ~MonoBassPanel() override;

    /** The first control goes beside the titles, the second at the right edge, both 20 px high and
        centred vertically. Either may be null. Controls given before and not now leave the panel. */
    void setControls (juce::Component* first, juce::Component* second);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PanelChild first, second;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MonoBassPanel)
};
} // namespace mw::ui
