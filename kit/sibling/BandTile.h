#pragma once

#include "PanelStyle.h"

#include <array>

namespace mw::ui
{
/** One band's tile in the sibling product: the band card's header (tinted card, dot and title,
    drawn by the painter the product's band cards use) over the band's controls: three header
    switches, the routing area, a display, a strip, one of three alternative page areas, two meters
    round a centre area, and two buttons along the bottom. While the band's lock is set, an outline
    frames the strip and the page area. The controls belong to the owner. Message thread only.
*/
class BandTile : public juce::Component
{
public:
    /** The owner's controls, in the order the panel places them. Any may be null. */
    struct Controls
    {
        /** Header switches, right to left. */
        std::array<juce::Component*, 3> toggles {};
        juce::Component* routing = nullptr;
        juce::Component* display = nullptr;
        juce::Component* smallToggle = nullptr;
        juce::Component* strip = nullptr;
        /** Alternatives at one spot: their visibility stays the owner's. */
        std::array<juce::Component*, 3> pages {};
        /** Left and right of the centre area. */
        std::array<juce::Component*, 2> meters {};
        juce::Component* centre = nullptr;
        /** Left and right along the bottom. */
        std::array<juce::Component*, 2> buttons {};
    };

    /** The band, 0 to 3; out-of-range indices draw as the nearest band. */
    explicit BandTile (int bandIndex);
    ~BandTile() override;

    /** Places the controls; those given before and not now leave the tile. */
    void setControls (const Controls& controls);

    /** Set by the owner; the tile reads it when it paints. */
    LockFunction locked;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<juce::Component*> heldControls() const;

    const int bandIndex;
    std::array<PanelChild, 3> toggles, pages;
    std::array<PanelChild, 2> meters, buttons;
    PanelChild routing, display, smallToggle, strip, centre;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandTile)
};
} // namespace mw::ui
