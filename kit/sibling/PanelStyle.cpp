/*
 * Provides the helpers the sibling panels share: effect names and colours looked up by a clamped
 * index, the lock outline, and the caption font. It also holds the functions that attach, place
 * and detach controls a panel shows but does not own. Panels add controls with adoptChild or
 * adoptAlternative, position them through placeChild, which skips deleted ones, and remove
 * leftovers with releaseDroppedControls after swapping their set.
 */
#include "PanelStyle.h"

#include "Palette.h"
#include "Typefaces.h"

#include <algorithm>

namespace mw::ui
{
namespace
{
    int clampEffect (int effectIndex) noexcept
    {
        // Clamping keeps the table lookups below in range. For example, -1 gives index 0 (Crush)
        // and 5 gives 2 (Reverb).
        return juce::jlimit (0, numEffects - 1, effectIndex);
    }

    // The lock outline lets the card show through: 0x73 of 0xff.
    constexpr juce::uint8 lockHighlightAlpha = 0x73;
    constexpr float lockHighlightThickness = 1.0f;
    constexpr float captionHeight = 11.0f;
} // namespace

juce::String effectName (int effectIndex)
{
    static const juce::StringArray names { "Crush", "Chorus", "Reverb" };
    return names[clampEffect (effectIndex)];
}

juce::Colour effectColour (int effectIndex)
{
    static const juce::Colour colours[] { Palette::green, Palette::sky, Palette::violet };
    return colours[clampEffect (effectIndex)];
}

juce::Colour lockHighlightColour()
{
    return Palette::accent.withAlpha (lockHighlightAlpha);
}

void drawLockHighlight (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    g.setColour (lockHighlightColour());
    g.drawRoundedRectangle (area, cornerSize, lockHighlightThickness);
}

juce::Font makeCaptionFont()
{
    return makeSansFont (captionHeight, sansRegularWeight);
}

void adoptChild (juce::Component& panel, juce::Component* child)
{
    if (child != nullptr)
        panel.addAndMakeVisible (child);
}

void adoptAlternative (juce::Component& panel, juce::Component* child)
{
    if (child != nullptr)
        panel.addChildComponent (child);
}

void placeChild (const PanelChild& child, juce::Rectangle<int> bounds)
{
    // A SafePointer whose control was deleted yields null here, so the bounds are dropped.
    if (auto* component = child.getComponent())
        component->setBounds (bounds);
}

void releaseDroppedControls (juce::Component& panel, const std::vector<juce::Component*>& previous, const std::vector<juce::Component*>& current)
{
    // A control is removed only while this panel is still its parent and it is absent from
    // current. One given again in the new set stays, and one already moved elsewhere is not taken
    // from its new parent.
    for (auto* control : previous)
        if (control != nullptr && control->getParentComponent() == &panel
            && std::find (current.begin(), current.end(), control) == current.end())
            panel.removeChildComponent (control);
}
} // namespace mw::ui
