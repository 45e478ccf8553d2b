/*
 * Shows one tab per effect in a single row and turns clicks and keys into selection callbacks.
 * select is the user path: it clamps the index, fires onChange on a new tab and onReselect on the
 * current one. showSelected only mirrors a selection made elsewhere, with no callbacks. Hover and
 * keyboard-focus state change only the painting.
 */
#include "EffectTabs.h"

#include "Palette.h"
#include "SiblingPalette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    constexpr float tabGap = 2.0f;
    // Top corners: a fifth of the tab's smaller side, at most 5 px.
    constexpr float maxCorner = 5.0f, cornerFraction = 0.2f;
    // The selected tab is tinted 7 % toward its effect, a hovered one 4 %.
    constexpr float selectedTint = 0.07f, hoveredTint = 0.04f;
    constexpr float labelHeight = 11.0f;

    juce::Path tabPath (juce::Rectangle<float> area)
    {
        // Example: a 20 px tall tab gets 4 px corners, and any tab 25 px or more on its smaller
        // side gets the 5 px cap.
        const auto corner = std::min (maxCorner, cornerFraction * std::min (area.getWidth(), area.getHeight()));
        juce::Path path;
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, true, true, false, false);
        return path;
    }
} // namespace

EffectTabs::EffectTabs()
{
    setWantsKeyboardFocus (true);
    setTitle ("Effect");
}

EffectTabs::~EffectTabs() = default;

void EffectTabs::select (int tab)
{
    // Out-of-range indices clamp to the first or last tab rather than being rejected.
    tab = juce::jlimit (0, numEffects - 1, tab);

    if (tab == selected)
    {
        if (onReselect != nullptr)
            onReselect();

        return;
    }

    selected = tab;
    repaint();

    if (onChange != nullptr)
        onChange (tab);
}

void EffectTabs::showSelected (int tab)
{
    tab = juce::jlimit (0, numEffects - 1, tab);

    if (tab != selected)
    {
        selected = tab;
        repaint();
    }
}

juce::Rectangle<float> EffectTabs::tabBounds (int tab) const
{
    // The tab at index t starts at t times (width + tabGap), the width being what is left after
    // two gaps, shared evenly.
    const auto width = (static_cast<float> (getWidth()) - 2.0f * tabGap) / static_cast<float> (numEffects);
    return { static_cast<float> (tab) * (width + tabGap), 0.0f, width, static_cast<float> (getHeight()) };
}

int EffectTabs::tabAt (juce::Point<float> point) const
{
    for (int tab = 0; tab < numEffects; ++tab)
        if (tabBounds (tab).contains (point))
            return tab;

    // -1 means the point lies in a gap or outside every tab; mouseDown then ignores the click and
    // the hover clears.
    return -1;
}

void EffectTabs::paint (juce::Graphics& g)
{
    g.setFont (makeSansFont (labelHeight, sansSemiBoldWeight));

    for (int tab = 0; tab < numEffects; ++tab)
    {
        const auto colour = effectColour (tab);
        const auto isSelected = tab == selected;
        // Unselected tabs stand 1 px lower, so the selected one is 1 px taller.
        const auto area = isSelected ? tabBounds (tab) : tabBounds (tab).withTrimmedTop (1.0f);
        const auto tint = isSelected ? selectedTint : (tab == hovered ? hoveredTint : 0.0f);

        g.setColour (SiblingPalette::tabFill.interpolatedWith (colour, tint));
        g.fillPath (tabPath (area));

        g.setColour (colour);
        g.drawText (effectName (tab), area, juce::Justification::centred, false);

        // The ring shows only when focus came from the Tab key, not after a click.
        if (isSelected && keyboardFocused && hasKeyboardFocus (false))
        {
            g.setColour (Palette::focus);
            g.strokePath (tabPath (area.reduced (0.5f)), juce::PathStrokeType (1.0f));
        }
    }
}

void EffectTabs::setHovered (int tab)
{
    if (tab != hovered)
    {
        hovered = tab;
        repaint();
    }
}

void EffectTabs::mouseDown (const juce::MouseEvent& e)
{
    const auto tab = tabAt (e.position);

    if (tab >= 0)
        select (tab);
}

void EffectTabs::mouseMove (const juce::MouseEvent& e)
{
    setHovered (tabAt (e.position));
}

void EffectTabs::mouseExit (const juce::MouseEvent&)
{
    setHovered (-1);
}

bool EffectTabs::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto modifiers = key.getModifiers();

    // Space or Return with no modifier fires onReselect through select on the current tab.
    if ((code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        && ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isCommandDown() || modifiers.isAltDown()))
    {
        select (selected);
        return true;
    }

    if (code == juce::KeyPress::rightKey)
    {
        // Right and Left wrap around; adding numEffects before the modulo keeps Left from tab 0
        // non-negative.
        select ((selected + 1) % numEffects);
        return true;
    }

    if (code == juce::KeyPress::leftKey)
    {
        select ((selected + numEffects - 1) % numEffects);
        return true;
    }

    return false;
}

void EffectTabs::focusGained (FocusChangeType cause)
{
    // Focus from a click leaves keyboardFocused false, so clicking a tab draws no ring.
    keyboardFocused = cause == focusChangedByTabKey;
    repaint();
}

void EffectTabs::focusLost (FocusChangeType)
{
    keyboardFocused = false;
    repaint();
}
} // namespace mw::ui
