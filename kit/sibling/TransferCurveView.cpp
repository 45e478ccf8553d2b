/*
 * Draws a framed box with a centre cross and, when the curve path is not empty, that path scaled
 * from design space into the inner area, with a translucent glow under a thin line. Mouse clicks
 * pass through to what lies beneath.
 */
#include "TransferCurveView.h"

#include "Palette.h"
#include "SiblingPalette.h"

namespace mw::ui
{
namespace
{
    constexpr juce::uint8 curveGlowAlpha = 0x40;
    constexpr float boxCorner = 8.0f;
    // The curve keeps 4 px clear of the frame.
    constexpr float inset = 4.0f;
    constexpr float glowThickness = 4.5f;
    constexpr float curveThickness = 1.6f;
} // namespace

TransferCurveView::TransferCurveView()
{
    setTitle ("Transfer curve");
    setInterceptsMouseClicks (false, false);
}

void TransferCurveView::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto iw = std::max (w - 2.0f * inset, 0.0f);
    const auto ih = std::max (h - 2.0f * inset, 0.0f);
    // Half-pixel offsets put the 1 px outline on pixel centres.
    const juce::Rectangle<float> box { 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) };

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (box, boxCorner);
    g.setColour (Palette::fieldOutline);
    g.drawRoundedRectangle (box, boxCorner, 1.0f);

    g.setColour (Palette::gridLine);
    const auto insetPixels = static_cast<int> (inset);

    // One-pixel lines through the middle of the inner area, each skipped when that dimension is
    // zero.
    if (iw > 0.0f)
        g.fillRect (insetPixels, juce::roundToInt (inset + ih / 2.0f), juce::roundToInt (iw), 1);

    if (ih > 0.0f)
        g.fillRect (juce::roundToInt (inset + iw / 2.0f), insetPixels, 1, juce::roundToInt (ih));

    if (curve.isEmpty())
        return;

    // Example: a 128 by 72 view has a 120 by 64 inner area, so the scale is 1 and the curve is
    // only shifted 4 px in from the top and left.
    const auto transform = juce::AffineTransform::scale (iw / designWidth, ih / designHeight).translated (inset, inset);
    auto mapped = curve;
    mapped.applyTransform (transform);

    g.setColour (Palette::pink.withAlpha (curveGlowAlpha));
    g.strokePath (mapped, juce::PathStrokeType (glowThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Palette::pink);
    g.strokePath (mapped, juce::PathStrokeType (curveThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace mw::ui
