#pragma once

#include "PanelStyle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace mw::ui
{
class ParamMenu;

/** The sibling product's filter panel, on a steel-blue card: the first row ("FILTER") holds the
    slope menu and the family selector, the second ("TIGHT") three buttons, a wide control and a
    small toggle. The slope menu's text depends on the filter family, so the panel follows the
    "Filter Type" parameter and refreshes the menu's text whenever the family changes. The controls
    belong to the owner. Message thread only.
*/
class FilterPanel : public juce::Component
{
public:
    /** The owner's controls, in the order the panel places them. Any may be null. */
    struct Controls
    {
        /** The narrow selector of the first row: the slope menu. */
        ParamMenu* slopeMenu = nullptr;
        /** The wide selector of the first row: the family. */
        juce::Component* familySelector = nullptr;
        std::array<juce::Component*, 3> buttons {};
        /** The wide control after the buttons, the last of the second row. */
        juce::Component* wideControl = nullptr;
        juce::Component* smallToggle = nullptr;
    };

    /** `filterType` is the sibling product's "Filter Type": its plain value rounded picks the
        family, 1 being Linkwitz-Riley. */
    explicit FilterPanel (juce::RangedAudioParameter& filterType);
    ~FilterPanel() override;

    /** Places the controls; those given before and not now leave the panel. */
    void setControls (const Controls& controls);

    /** The family the "Filter Type" parameter picks now. */
    int getFamily() const noexcept { return family; }

    /** While set, an outline frames the buttons and the wide control of the second row. */
    LockFunction tightLocked;

    //==============================================================================
    // Texts of the panel. Its slope texts count the Linkwitz-Riley slope in dB per octave, so an
    // order of 4 reads "LR24" here where the slope menu's own texts read "LR4".

    /** The family of a "Filter Type" value: the value rounded. */
    static int familyOf (float filterTypeValue) noexcept;
    /** Whether a family is Linkwitz-Riley. */
    static bool isLinkwitzRiley (int family) noexcept { return family == linkwitzRiley; }

    /** The slope label for a filter order: "LR" and six times the order for Linkwitz-Riley ("LR24"
        for 4), else six times the order and " dB". The order is rounded and kept within 2 to 8. */
    static juce::String slopeLabel (float order, int family);
    /** The long slope text: "  (LR24 dB/oct)" for Linkwitz-Riley of order 4, empty for every
        other family. The order is rounded and kept within 2 to 8. */
    static juce::String longSlopeText (float order, int family);
    /** The short name of a family: "Butterworth" ... "Gaussian"; the index is kept within 0 to 7. */
    static juce::String familyName (int family);
    /** The long name of a family, "Elliptic (Cauer)" for instance; the index is kept within 0 to 7. */
    static juce::String longFamilyName (int family);

    static constexpr int linkwitzRiley = 1;
    static constexpr int numFamilies = 8;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void filterTypeChanged (float plainValue);

    std::vector<juce::Component*> heldControls() const;
    juce::Rectangle<int> firstButtonBounds() const;
    juce::Rectangle<int> wideControlBounds() const;

    juce::Component::SafePointer<ParamMenu> slopeMenu;
    PanelChild familySelector, wideControl, smallToggle;
    std::array<PanelChild, 3> buttons;
    int family = linkwitzRiley;
    juce::ParameterAttachment filterTypeAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPanel)
};
} // namespace mw::ui
