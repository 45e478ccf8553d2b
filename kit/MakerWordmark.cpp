#include "MakerWordmark.h"

#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
void drawMakerWordmark (juce::Graphics& g, juce::Rectangle<float> area, float height, juce::Justification justification)
{
    // The wordmark is designed at a height of 15: the top line 15 high in a box of 17, the bottom
    // line 12.5 high in a box of 15. Everything scales with the requested height.
    constexpr float designHeight = 15.0f;
    constexpr float topFontHeight = 15.0f;
    constexpr float topBoxHeight = 17.0f;
    constexpr float bottomFontHeight = 12.5f;
    constexpr float bottomBoxHeight = 15.0f;

    const auto scale = height / designHeight;
    const auto topHeight = juce::jmin (area.getHeight(), topBoxHeight * scale);

    g.setColour (Palette::wordmarkTop);
    g.setFont (makeWordmarkFont (topFontHeight * scale, true));
    g.drawText ("KELO", area.withHeight (topHeight), justification, false);

    g.setColour (Palette::wordmarkBottom);
    g.setFont (makeWordmarkFont (bottomFontHeight * scale, false));
    g.drawText ("VANTA",
                juce::Rectangle<float> (area.getX(),
                                        area.getY() + topHeight,
                                        area.getWidth(),
                                        juce::jmin (area.getHeight() - topHeight, bottomBoxHeight * scale)),
                justification,
                false);
}
} // namespace mw::ui
