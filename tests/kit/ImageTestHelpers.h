#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace kittest
{
/** An ARGB image for drawing tests, filled with one colour (transparent by default). */
inline juce::Image makeImage (int width, int height, juce::Colour fill = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    if (! fill.isTransparent())
        image.clear (image.getBounds(), fill);

    return image;
}

/** The component and its children drawn into a fresh transparent image of its size. With
    `ignoreAlphaLevel` the component's own alpha is left out (its children's still applies). */
inline juce::Image paintAlone (juce::Component& component, bool ignoreAlphaLevel = true)
{
    auto image = makeImage (component.getWidth(), component.getHeight());
    juce::Graphics g (image);
    component.paintEntireComponent (g, ignoreAlphaLevel);
    return image;
}

/** Whether two colours agree in every channel within `tolerance` steps of 255. */
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto channelDistance = [] (juce::uint8 a, juce::uint8 b)
    { return std::abs (static_cast<int> (a) - static_cast<int> (b)); };
    const auto distance = std::max ({ channelDistance (actual.getAlpha(), expected.getAlpha()),
                                      channelDistance (actual.getRed(), expected.getRed()),
                                      channelDistance (actual.getGreen(), expected.getGreen()),
                                      channelDistance (actual.getBlue(), expected.getBlue()) });

    if (distance <= tolerance)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not within " << tolerance
                                         << " of " << expected.toDisplayString (true);
}

/** The largest alpha in a region: how strongly anything was drawn there. */
inline int maximumAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int maximum = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            maximum = std::max (maximum, static_cast<int> (image.getPixelAt (x, y).getAlpha()));

    return maximum;
}

/** How much was drawn in a region: the sum of its alphas, in whole pixels. */
inline double inkAmount (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();

    return sum;
}

/** The opaque colour of what was drawn in a region of a transparent image: every pixel weighted
    by its alpha, so that anti-aliased edges count as little as they cover.
*/
inline juce::Colour inkColour (const juce::Image& image, juce::Rectangle<int> area)
{
    double red = 0.0, green = 0.0, blue = 0.0, weight = 0.0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto alpha = static_cast<double> (pixel.getFloatAlpha());
            red += alpha * pixel.getRed();
            green += alpha * pixel.getGreen();
            blue += alpha * pixel.getBlue();
            weight += alpha;
        }

    if (weight <= 0.0)
        return juce::Colours::transparentBlack;

    return juce::Colour (static_cast<juce::uint8> (juce::roundToInt (red / weight)),
                         static_cast<juce::uint8> (juce::roundToInt (green / weight)),
                         static_cast<juce::uint8> (juce::roundToInt (blue / weight)));
}

/** Whether two images hold the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}
} // namespace kittest
