#pragma once

#include <juce_graphics/juce_graphics.h>

namespace mw::ui
{
/** Draws the maker's name as a two-line wordmark: "KELO" in the bold wordmark face over "VANTA"
    in the regular one. `height` is the nominal size: the first line is set at the height, the
    second at five sixths of it, each in its own box stacked from the top of `area`.
*/
void drawMakerWordmark (juce::Graphics& g, juce::Rectangle<float> area, float height, juce::Justification justification);
} // namespace mw::ui
