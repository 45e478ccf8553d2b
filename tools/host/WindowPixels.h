#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace qm::host
{
/** Reads the pixels of a window area (window coordinates) from the X server, children included:
    what the window shows on screen. Nothing, and a one-line reason, when there is no display or the
    server gives no pixels (the area must lie on screen). */
std::optional<juce::Image> grabWindowArea (unsigned long window, juce::Rectangle<int> area, juce::String& errorMessage);

/** An X window that another window holds, as the X server has it. */
struct ChildWindow
{
    unsigned long window = 0;
    juce::Rectangle<int> bounds; // in the parent window's coordinates
};

/** The topmost child window of an X window; nothing when it has none or there is no display. */
std::optional<ChildWindow> findTopChildWindow (unsigned long window);

} // namespace qm::host
