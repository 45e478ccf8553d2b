#include "AboutPanel.h"

namespace kelo
{
namespace
{
    // The card is at most 460 by 360 and keeps 20 pixels from the window's edges; its content
    // sits 24 pixels inside it.
    constexpr int maximumCardWidth = 460;
    constexpr int maximumCardHeight = 360;
    constexpr int windowMargin = 20;
    constexpr int cardPadding = 24;

    constexpr juce::uint8 backdropAlpha = 0x59;
    constexpr juce::uint8 shadowAlpha = 0x40;
    constexpr float cardCorner = 6.0f;
    constexpr float shadowCorner = 7.0f;

    constexpr float titleRowHeight = 36.0f;
    constexpr float titleFontHeight = 30.0f;
    constexpr float textRowHeight = 20.0f;
    constexpr float textFontHeight = 14.0f;
} // namespace

AboutPanel::AboutPanel (mw::ui::ProductInfo&& infoToShow, juce::String format, Colours coloursToUse) :
    info (std::move (infoToShow)),
    colours (coloursToUse),
    formatName (std::move (format))
{
    setWantsKeyboardFocus (true);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::closeAsync()
{
    juce::MessageManager::callAsync (
        [safeThis = juce::Component::SafePointer<AboutPanel> (this)]
        {
            if (safeThis == nullptr)
                return;

            // A copy: onClose deletes the panel, and with it the original.
            if (auto close = safeThis->onClose)
                close();
        });
}

void AboutPanel::mouseUp (const juce::MouseEvent&)
{
    closeAsync();
}

bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown())
        return false;

    const bool closeKey = key.getKeyCode() == juce::KeyPress::escapeKey || key.getKeyCode() == juce::KeyPress::returnKey;

    if (closeKey && ! mods.isShiftDown() && ! mods.isAltDown())
        closeAsync();

    return true;
}

void AboutPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto cw = std::min (w - 2 * windowMargin, maximumCardWidth);
    const auto ch = std::min (h - 2 * windowMargin, maximumCardHeight);
    card = { w / 2 - cw / 2, h / 2 - ch / 2, cw, ch };
}

void AboutPanel::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (backdropAlpha));

    const auto c = card.toFloat();
    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    g.fillRoundedRectangle (c.getX() - 1.0f, c.getY() + 2.0f, c.getWidth() + 2.0f, c.getHeight() + 2.0f, shadowCorner);
    g.setColour (colours.cardFill);
    g.fillRoundedRectangle (c, cardCorner);
    g.setColour (colours.edgeColour);
    g.drawRoundedRectangle (c.getX() + 0.5f, c.getY() + 0.5f, c.getWidth() - 1.0f, c.getHeight() - 1.0f, cardCorner, 1.0f);

    auto content = c.reduced (static_cast<float> (cardPadding));
    content.setSize (std::max (content.getWidth(), 0.0f), std::max (content.getHeight(), 0.0f));

    g.setColour (colours.textColour);
    g.setFont (juce::Font (titleFontHeight, juce::Font::bold));
    g.drawText (info.name, content.removeFromTop (titleRowHeight), juce::Justification::centredLeft, false);

    g.setColour (colours.dimTextColour);
    g.setFont (juce::Font (textFontHeight));
    g.drawText (info.tagline, content.removeFromTop (textRowHeight), juce::Justification::centredLeft, true);
    g.drawText ("Version " + info.version + "  (" + formatName + ")", content.removeFromTop (textRowHeight), juce::Justification::centredLeft, true);
}
} // namespace kelo
