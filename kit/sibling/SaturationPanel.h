#pragma once

#include "PanelStyle.h"

#include <array>

namespace mw::ui
{
/** The sibling product's saturation panel, on a pink card: the type selector, the drive ("Sat"),
    the transfer display with a small toggle in its corner, and one of three alternative knobs and
    fields, captioned by the type ("Threshold", "Shape" or "Input"). The owner shows the knob and
    field that fit the type; the panel places all three at one spot and draws the type's name and
    caption. The controls belong to the owner. Message thread only.
*/
class SaturationPanel : public juce::Component
{
public:
    /** The owner's controls, in the order the panel places them. Any may be null. */
    struct Controls
    {
        juce::Component* typeSelector = nullptr;
        juce::Component* drive = nullptr;
        juce::Component* display = nullptr;
        /** Alternatives: their visibility stays the owner's. */
        std::array<juce::Component*, 3> knobs {};
        std::array<juce::Component*, 3> fields {};
        /** Sits in the display's bottom-right corner, wider when it shows a text. */
        juce::Component* smallToggle = nullptr;
    };

    SaturationPanel();
    ~SaturationPanel() override;

    /** Places the controls; those given before and not now leave the panel. */
    void setControls (const Controls& controls);

    /** The saturation type, clamped to 0 ("None") to 6. */
    void setType (int typeIndex);
    int getType() const noexcept { return type; }

    static constexpr int numTypes = 7;

    /** "None", "Hard", "Soft", "Sat 3" ... "Sat 6"; the index is kept within 0 to 6. */
    static juce::String typeName (int typeIndex);
    /** The caption over the type's knob: "Threshold" for type 1, "Shape" for type 2, "Input" for
        the others, and none for type 0 (no saturation). */
    static juce::String knobCaption (int typeIndex);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<juce::Component*> heldControls() const;

    PanelChild typeSelector, drive, display, smallToggle;
    std::array<PanelChild, 3> knobs, fields;
    int type = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SaturationPanel)
};
} // namespace mw::ui
