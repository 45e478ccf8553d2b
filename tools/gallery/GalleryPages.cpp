/*
 * Holds the list of gallery pages and the renderer that every page uses to turn a component into
 * an image. allPages builds its vector once, on the first call, and returns that same vector
 * afterwards; its order is the order the pages are drawn and written in. render paints a component
 * and all its children off screen into a software image, scaled up and framed by a margin over the
 * editor's content background.
 */
#include "GalleryPages.h"

#include "PanelPages.h"

#include "Palette.h"

namespace gallery
{
namespace
{
    // Twice the size, so that people see the detail; a margin shows the edges and glows.
    constexpr float drawingScale = 2.0f;
    // In component units, before scaling: 8 units become 16 pixels of background on each side of
    // the image.
    constexpr int margin = 8;
} // namespace

const std::vector<Page>& allPages()
{
    static const std::vector<Page> pages {
        { "param-menu", drawParamMenuPage },
        { "radio-row", drawRadioRowPage },
        { "drive-level-dial", drawDriveLevelDialPage },
        { "vertical-fader", drawVerticalFaderPage },
        { "routing-selector", drawRoutingSelectorPage },
        { "led-toggle", drawLedTogglePage },
        { "amount-bar", drawAmountBarPage },
        { "transfer-curve", drawTransferCurvePage },
        { "gradient-meter", drawGradientMeterPage },
        { "frequency-display", drawFrequencyDisplayPage },
        { "band-readout", drawBandReadoutPage },
        { "mono-bass-panel", drawMonoBassPanelPage },
        { "master-panel", drawMasterPanelPage },
        { "filter-panel", drawFilterPanelPage },
        { "saturation-panel", drawSaturationPanelPage },
        { "band-tile", drawBandTilePage },
        { "effect-tabs", drawEffectTabsPage },
        { "steps-panel", drawStepsPanelPage },
    };

    return pages;
}

juce::Image render (juce::Component& component)
{
    // The margin is added on both sides before scaling, so a 100 x 20 component gives (100 + 16) *
    // 2 = 232 by (20 + 16) * 2 = 72 pixels.
    const auto width = juce::roundToInt (static_cast<float> (component.getWidth() + 2 * margin) * drawingScale);
    const auto height = juce::roundToInt (static_cast<float> (component.getHeight() + 2 * margin) * drawingScale);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    juce::Graphics g (image);
    g.fillAll (mw::ui::Palette::contentBackground);
    g.addTransform (juce::AffineTransform::scale (drawingScale));
    // The scale is added first, so this origin shift is in scaled units and puts the component 16
    // pixels in, matching the size computed above.
    g.setOrigin (margin, margin);
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace gallery
