#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace mw::ui
{
/** The texts a product hands to the editor frame for its about panel and options menu. */
struct ProductInfo
{
    struct Line
    {
        juce::String text;
        /** Drawn in the dim text colour instead of the normal one. */
        bool dim = false;
    };

    /** The about panel's title. */
    juce::String name;
    /** One line under the title. */
    juce::String tagline;
    /** Left empty by the product: the frame fills in the version the module registers. */
    juce::String version;
    /** The info lines in order; a line with empty text is a short spacer. */
    std::vector<Line> lines;
    juce::String webUrl;
    juce::String webLabel;
    /** The mail link's text; with "mailto:" in front, its target. */
    juce::String supportAddress;
    /** The holder and year of the "(c)" line. */
    juce::String holder;
    juce::String year;
};
} // namespace mw::ui
