#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kittest
{
/** A graphics context that draws through the software renderer into an image and writes down
    every glyph that reaches it: what a text drawing really put on screen, after the framework has
    cut, squeezed or laid out the text. Whitespace never reaches a context, so a text's glyphs are
    those of its printing characters.
*/
class GlyphRecorder : public juce::LowLevelGraphicsContext
{
public:
    struct Glyph
    {
        int number;
        /** The font's horizontal scale: 1 as the font was made, less when the text was narrowed. */
        float horizontalScale;
    };

    explicit GlyphRecorder (const juce::Image& image) :
        renderer (image) {}

    std::vector<Glyph> glyphs;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> origin) override { renderer.setOrigin (origin); }
    void addTransform (const juce::AffineTransform& t) override { renderer.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return renderer.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return renderer.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return renderer.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { renderer.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { renderer.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return renderer.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return renderer.getClipBounds(); }
    bool isClipEmpty() const override { return renderer.isClipEmpty(); }
    void saveState() override { renderer.saveState(); }
    void restoreState() override { renderer.restoreState(); }
    void beginTransparencyLayer (float opacity) override { renderer.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { renderer.endTransparencyLayer(); }
    void setFill (const juce::FillType& fill) override { renderer.setFill (fill); }
    void setOpacity (float opacity) override { renderer.setOpacity (opacity); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { renderer.setInterpolationQuality (q); }
    void fillAll() override { renderer.fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { renderer.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { renderer.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { renderer.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { renderer.fillPath (p, t); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { renderer.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { renderer.drawLine (l); }
    void setFont (const juce::Font& font) override { renderer.setFont (font); }
    const juce::Font& getFont() override { return renderer.getFont(); }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({ glyphNumber, renderer.getFont().getHorizontalScale() });
        renderer.drawGlyph (glyphNumber, t);
    }

    // Text layouts are left to the framework, which then draws their glyphs one by one here.
    bool drawTextLayout (const juce::AttributedString&, const juce::Rectangle<float>&) override { return false; }

private:
    juce::LowLevelGraphicsSoftwareRenderer renderer;
};

/** What painting a component and its children at a window scale drew: the image (the component's
    size times the scale, rounded up) and the glyphs. */
struct RecordedPaint
{
    juce::Image image;
    std::vector<GlyphRecorder::Glyph> glyphs;

    std::vector<int> glyphNumbers() const
    {
        std::vector<int> numbers;

        for (const auto& glyph : glyphs)
            numbers.push_back (glyph.number);

        return numbers;
    }

    float smallestHorizontalScale() const
    {
        float smallest = 1.0f;

        for (const auto& glyph : glyphs)
            smallest = std::min (smallest, glyph.horizontalScale);

        return smallest;
    }
};

/** Paints a component (its own alpha left out) as a window at `scale` shows it: through a scaling
    transform, into a fresh transparent image. */
inline RecordedPaint recordPaint (juce::Component& component, float scale = 1.0f)
{
    const auto width = static_cast<int> (std::ceil (static_cast<float> (component.getWidth()) * scale));
    const auto height = static_cast<int> (std::ceil (static_cast<float> (component.getHeight()) * scale));
    juce::Image image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true, juce::SoftwareImageType());
    GlyphRecorder recorder (image);

    {
        juce::Graphics g (recorder);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
    }

    return { image, std::move (recorder.glyphs) };
}
} // namespace kittest
