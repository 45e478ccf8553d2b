#pragma once

#include "ParameterHandle.h"

#include <functional>

namespace qm::ui
{
/** The rotary dial of one band's level. Its travel is not linear in dB: the lower half runs from
    silence to 0 dB on a logarithmic law, 0 dB points straight up, and the upper half runs from
    0 dB to the top of the level view (+3, +6, +12 or +24 dB, read from `rangeProvider`). Levels
    above the view's top stay reachable by dragging on, up to the parameter's +24 dB, and light a
    dot at the end of the scale.

    A vertical drag moves 0.005 of the travel per pixel (0.001 with Shift) as one gesture; arrow
    keys, the wheel and a double-click reset (0 dB) are one gesture each. The view is read afresh on
    every use, so a change of view needs only a repaint; it never changes the level itself.
    Message thread only.
*/
class LevelDial : public mw::ui::ParameterHandle, public juce::SettableTooltipClient
{
public:
    LevelDial (juce::RangedAudioParameter& level, int bandIndex);
    ~LevelDial() override;

    /** The top of the level view in dB; without it the view tops out at +12 dB. */
    std::function<int()> rangeProvider;
    /** Alpha of a tint of the whole track in the arc colour; 0 draws none. */
    float ringAlpha = 0.0f;

    /** The dial position of the current level: 0 is silence, 0.5 is 0 dB, 1 the view's top, and
        beyond 1 for levels above it. */
    float getPosition() const;
    /** Sets the level of a position (below 0 counts as 0; above 1 reaches past the view's top, up
        to +24 dB) and tells the host, without opening or closing a gesture. */
    void setPosition (float position);

    /** The top of the level view in use, at least 1 dB. */
    int getTopDb() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    /** One key or wheel step of the position as a gesture of its own (ending any open one). */
    void stepPosition (float delta);

    int bandIndex;
    float dragStartPosition = 0.0f;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelDial)
};
} // namespace qm::ui
