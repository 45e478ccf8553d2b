#pragma once

#include "PanelStyle.h"

#include <array>
#include <vector>

namespace mw::ui
{
class RoutingSelector;

/** One band's control page in the sibling product: the routing selector in the centre, whose
    centre button flips between two pages of small controls round it. Page one's controls show on
    page one; page two's and two extra controls on page two. Each shown control is captioned from
    its page's caption list, on the side facing the selector; a page two without controls shows its
    extras captioned "DOWN" and "STEPS". The controls belong to the owner. Message thread only.
*/
class StepsPanel : public juce::Component
{
public:
    /** The owner's controls. Any may be null. */
    struct Controls
    {
        /** Takes the centre; its centre button flips the page and lights on page two. */
        RoutingSelector* selector = nullptr;
        std::vector<juce::Component*> pageOne, pageTwo;
        /** Page two's wide controls at the left and right, below "DOWN" and "STEPS". */
        std::array<juce::Component*, 2> extras {};
    };

    StepsPanel();
    ~StepsPanel() override;

    /** Takes the controls, sets the selector's centre action and shows the current page. Controls
        given before and not now leave the panel, and a selector no longer given loses its action. */
    void setControls (const Controls& controls);

    /** Shows page one or page two: the controls of the other page are hidden, the selector's
        centre lights on page two, and both repaint. */
    void setSecondPage (bool second);
    bool isSecondPage() const noexcept { return secondPage; }

    /** Whether the shown list is page two's: on page two, unless page two has no controls. */
    bool showsPageTwoList() const noexcept;

    /** Captions of the page controls, by position in their page's list. */
    juce::StringArray pageOneCaptions, pageTwoCaptions;

    /** The captions' colour. */
    juce::Colour labelColour;

    /** Turns every caption except "MIX" orange. */
    void setAlert (bool shouldAlert);

    /** Where a caption goes for a control at `controlBounds`: right of it in the left half, left
        of it in the right half, up to 4 px from the selector. */
    juce::Rectangle<int> captionBounds (juce::Rectangle<int> controlBounds) const;

    /** Extra 0 at the left, extra 1 at the right: 52 x 28, 8 px above the middle. */
    juce::Rectangle<int> extraBounds (int extra) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<juce::Component*> heldControls() const;
    const std::vector<PanelChild>& shownList() const noexcept;
    const juce::StringArray& shownCaptions() const noexcept;
    juce::Rectangle<int> selectorBounds() const;
    void updateVisibility();

    juce::Component::SafePointer<RoutingSelector> selector;
    std::vector<PanelChild> pageOne, pageTwo;
    std::array<PanelChild, 2> extras;
    bool secondPage = false;
    bool alert = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepsPanel)
};
} // namespace mw::ui
