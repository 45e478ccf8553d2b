#pragma once

#include "PanelStyle.h"

#include <array>

namespace mw::ui
{
/** The sibling product's master panel: input and output gains with their locks and link, one row
    per effect (the current effect's row highlighted in its colour), and a bottom row of three
    knobs captioned "Sat", "Spread" and "Mix", on the kit's neutral card. The controls belong to
    the owner; the panel places them and draws around them. Message thread only.
*/
class MasterPanel : public juce::Component
{
public:
    /** The owner's controls, in the order the panel places them. Any may be null. */
    struct Controls
    {
        /** The small squares right of the "Input" and "Output" captions, and the one above the
            effect rows: the three locks' buttons in the sibling product. */
        juce::Component* inputSmall = nullptr;
        juce::Component* outputSmall = nullptr;
        juce::Component* effectsSmall = nullptr;
        /** Top right, beside the title. */
        juce::Component* header = nullptr;
        /** Tall controls along the left and right edges (the meters). */
        juce::Component* leftSide = nullptr;
        juce::Component* rightSide = nullptr;
        juce::Component* inputKnob = nullptr;
        juce::Component* outputKnob = nullptr;
        /** Between the two knobs (the gain link). */
        juce::Component* between = nullptr;
        juce::Component* inputField = nullptr;
        juce::Component* outputField = nullptr;
        /** One row per effect: a slim control, a square one and a field. */
        std::array<std::array<juce::Component*, 3>, numEffects> rows {};
        /** The bottom row, left to right: Sat, Spread, Mix. */
        std::array<juce::Component*, 3> bottomKnobs {};
        std::array<juce::Component*, 3> bottomFields {};
    };

    MasterPanel();
    ~MasterPanel() override;

    /** Places the controls; those given before and not now leave the panel. */
    void setControls (const Controls& controls);

    /** The effect whose row is highlighted, clamped to 0 to 2. */
    void setEffect (int effectIndex);
    int getEffect() const noexcept { return effect; }

    /** Set by the owner; the panel reads them when it paints. */
    LockFunction inputLocked, outputLocked, effectsLocked;

    /** The captions of the bottom row, left to right. */
    static const std::array<const char*, 3> bottomCaptions;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Children
    {
        PanelChild inputSmall, outputSmall, effectsSmall, header, leftSide, rightSide, inputKnob, outputKnob, between,
            inputField, outputField;
        std::array<std::array<PanelChild, 3>, numEffects> rows;
        std::array<PanelChild, 3> bottomKnobs, bottomFields;
    };

    std::vector<juce::Component*> heldControls() const;

    Children children;
    int effect = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterPanel)
};
} // namespace mw::ui
