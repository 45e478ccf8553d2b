#pragma once

#include "SiblingTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace paneltest
{
/** A software renderer that also notes every glyph it draws, with the font, the colour and the
    position, so that a test can ask which texts a paint routine drew, where and in what colour.
    Positions are in the painted component's coordinates when its paint is called directly. */
class TextRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Glyph
    {
        int number = 0;
        juce::Font font;
        juce::Colour colour;
        juce::Point<float> position;
    };

    explicit TextRecorder (const juce::Image& image) :
        juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setFill (const juce::FillType& fill) override
    {
        juce::LowLevelGraphicsSoftwareRenderer::setFill (fill);
        colours.back() = fill.isColour() ? fill.colour : juce::Colours::transparentBlack;
    }

    void saveState() override
    {
        juce::LowLevelGraphicsSoftwareRenderer::saveState();
        colours.push_back (colours.back());
    }

    void restoreState() override
    {
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();

        if (colours.size() > 1)
            colours.pop_back();
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        glyphs.push_back ({ glyphNumber, getFont(), colours.back(), { transform.getTranslationX(), transform.getTranslationY() } });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    std::vector<Glyph> glyphs;

private:
    std::vector<juce::Colour> colours { juce::Colours::black };
};

/** One drawn text: where its first glyph stands, its font and its colour. */
struct DrawnText
{
    juce::Point<float> position;
    juce::Font font;
    juce::Colour colour;
};

/** What a component's own paint routine drew as text (its children are not painted). */
class DrawnTexts
{
public:
    explicit DrawnTexts (juce::Component& component)
    {
        const juce::Image image (juce::Image::ARGB, std::max (component.getWidth(), 1), std::max (component.getHeight(), 1), true, juce::SoftwareImageType());
        TextRecorder recorder (image);
        juce::Graphics g (recorder);
        component.paint (g);
        glyphs = recorder.glyphs;
    }

    /** Every place where the text (blanks aside, which are never drawn) was drawn in one font. */
    std::vector<DrawnText> findAll (const juce::String& text) const
    {
        std::vector<DrawnText> found;
        const auto wanted = text.removeCharacters (" ");

        for (size_t start = 0; start < glyphs.size(); ++start)
        {
            juce::Array<int> numbers;
            juce::Array<float> offsets;
            glyphs[start].font.getGlyphPositions (wanted, numbers, offsets);

            if (numbers.isEmpty() || start + static_cast<size_t> (numbers.size()) > glyphs.size())
                continue;

            bool matches = true;

            for (int i = 0; i < numbers.size() && matches; ++i)
                matches = glyphs[start + static_cast<size_t> (i)].number == numbers[i];

            if (matches)
                found.push_back ({ glyphs[start].position, glyphs[start].font, glyphs[start].colour });
        }

        return found;
    }

    /** The text's single drawing; fails the test when it was drawn never or more than once. */
    std::optional<DrawnText> find (const juce::String& text) const
    {
        const auto all = findAll (text);
        EXPECT_EQ (all.size(), 1u) << "drawings of \"" << text << "\"";
        return all.size() == 1 ? std::optional<DrawnText> (all.front()) : std::nullopt;
    }

    bool contains (const juce::String& text) const { return ! findAll (text).empty(); }

    /** How many glyphs were drawn in all. */
    size_t glyphCount() const noexcept { return glyphs.size(); }

private:
    std::vector<TextRecorder::Glyph> glyphs;
};

/** The panel drawn alone (its own paint, no children) into an image of its size. */
inline juce::Image paintPanel (juce::Component& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}

/** The sum over a region of the largest channel difference of each pixel, in steps of 255. */
inline int difference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int sum = 0;
    area = area.getIntersection (a.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }

    return sum;
}

/** Plain components that stand in for a panel's controls: the panel only places them. */
class Stubs
{
public:
    juce::Component* make()
    {
        owned.push_back (std::make_unique<juce::Component>());
        return owned.back().get();
    }

    template <size_t N>
    std::array<juce::Component*, N> makeArray()
    {
        std::array<juce::Component*, N> result {};

        for (auto& c : result)
            c = make();

        return result;
    }

private:
    std::vector<std::unique_ptr<juce::Component>> owned;
};

inline juce::Rectangle<int> boundsOf (const juce::Component* c)
{
    return c != nullptr ? c->getBounds() : juce::Rectangle<int>();
}
} // namespace paneltest
