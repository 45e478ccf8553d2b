#pragma once

#include "ParameterHandle.h"

#include <functional>

namespace mw::ui
{
/** A round selector of where a band's signal enters a saturation stage: a ring of four segments
    (PRE at the bottom, M at the top, S left and right) around a centre button.

    It edits two parameters: the routing switch (the handle's own parameter, off for PRE) and a
    three-way choice, 0 for M, 1 for S and 2 for both. M and S toggle like two check boxes of which
    one stays on; PRE excludes both. A routing change sets the switch in one gesture and, unless
    the routing is PRE, the choice in a second. The centre button calls the owner's action.
    Everything shown except the hovered part comes from the two parameters. Message thread only.
*/
class RoutingSelector : public ParameterHandle, public juce::SettableTooltipClient
{
public:
    /** Routing values: PRE, M alone, S alone, M and S. */
    enum Routing
    {
        pre = 0,
        mOnly = 1,
        sOnly = 2,
        mAndS = 3
    };

    /** Parts under the pointer. */
    enum Part
    {
        noPart = 0,
        prePart = 1,
        mPart = 2,
        sPart = 3,
        centrePart = 4
    };

    RoutingSelector (juce::RangedAudioParameter& routingSwitch, juce::RangedAudioParameter& choice, juce::Colour colour, juce::String title);
    ~RoutingSelector() override;

    int getRouting() const;
    void setRouting (int routing);
    int partAt (juce::Point<float> point) const;
    /** What a click on a part does, without Alt. */
    void clickPart (int part);

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Called by a click on the centre and by Space or Return; may be empty. */
    std::function<void()> centreAction;
    juce::RangedAudioParameter& choiceParameter;
    /** The accent of lit segments. */
    juce::Colour colour;
    /** Greys everything and draws no glows. */
    bool disabled = false;
    /** Lit segments in the muted shade of the accent. */
    bool muted = false;
    /** Lit S segments in the warning orange. */
    bool alert = false;
    /** The centre button is lit. */
    bool centreOn = false;
    int hoveredPart = noPart;

private:
    juce::ParameterAttachment switchAttachment, choiceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingSelector)
};
} // namespace mw::ui
