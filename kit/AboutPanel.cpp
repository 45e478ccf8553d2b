/*
 * Shows a modal about card over its parent component. A translucent backdrop covers the whole
 * parent, and a centred rounded card shows the product's name, tagline, version and format, a
 * wordmark, a separator, the info lines, and a bottom row with two links and a close button.
 * resized computes the card rectangle and places the buttons; paint draws everything else from
 * that same rectangle, so it depends on resized having run. A click on the panel, Escape, Return
 * and the close button all end in closeAsync. The links pass their URL to openUrl, which by
 * default opens it in the system browser.
 */
#include "AboutPanel.h"

#include "MakerWordmark.h"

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

    // The bottom row: the close button takes its right 88 px; the links, each 20 px high and
    // 4 px wider than its text, follow one another from the left with 16 px between them.
    constexpr int bottomRowHeight = 28;
    constexpr int closeButtonWidth = 88;
    constexpr int linkHeight = 20;
    constexpr int linkPadding = 4;
    constexpr int linkGap = 16;
    constexpr float linkFontHeight = 13.0f;

    constexpr juce::uint8 backdropAlpha = 0x59;
    constexpr juce::uint8 shadowAlpha = 0x40;
    constexpr float cardCorner = 6.0f;
    constexpr float shadowCorner = 7.0f;

    constexpr float titleRowHeight = 36.0f;
    constexpr float titleFontHeight = 30.0f;
    constexpr float textRowHeight = 20.0f;
    constexpr float textFontHeight = 14.0f;

    // The wordmark: a 130 by 50 box at the content area's top right, 28 px below the card's top.
    constexpr float wordmarkWidth = 130.0f;
    constexpr float wordmarkBoxHeight = 50.0f;
    constexpr float wordmarkTop = 28.0f;
    constexpr float wordmarkHeight = 20.0f;

    constexpr float separatorGap = 12.0f;
    constexpr float infoGap = 14.0f;
    constexpr float infoRowHeight = 18.0f;
    constexpr float spacerRowHeight = 8.0f;

    // The default openUrl; a URL that is not well formed is ignored without any message.
    void openInSystem (const juce::URL& url)
    {
        if (url.isWellFormed())
            url.launchInDefaultBrowser();
    }
} // namespace

AboutPanel::Link::Link (AboutPanel& owner, const juce::String& linkText, const juce::URL& target) :
    juce::HyperlinkButton (linkText, target),
    panel (owner)
{
    // Passing false keeps the font at 13 px instead of scaling it to the button height, so
    // resized's width measure, which uses the same getLinkFont, fits the text.
    setFont (getLinkFont(), false, juce::Justification::centredLeft);
    // No child takes keyboard focus, so Escape and Return keep reaching the panel's keyPressed
    // after a click.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

void AboutPanel::Link::clicked()
{
    // This replaces HyperlinkButton's own opening of the link, so the owner can redirect links;
    // with openUrl cleared, a click does nothing.
    if (panel.openUrl != nullptr)
        panel.openUrl (getURL());
}

//==============================================================================
AboutPanel::AboutPanel (mw::ui::ProductInfo&& infoToShow, juce::String format, Colours coloursToUse) :
    openUrl (openInSystem),
    info (std::move (infoToShow)),
    colours (coloursToUse),
    formatName (std::move (format)),
    closeButton ("close"),
    webLink (*this, info.webLabel, juce::URL (info.webUrl)),
    mailLink (*this, info.supportAddress, juce::URL ("mailto:" + info.supportAddress))
{
    setWantsKeyboardFocus (true);

    closeButton.setWantsKeyboardFocus (false);
    closeButton.setMouseClickGrabsKeyboardFocus (false);
    closeButton.onClick = [this]
    { closeAsync(); };
    addAndMakeVisible (closeButton);

    for (auto* link : { &webLink, &mailLink })
    {
        link->setColour (juce::HyperlinkButton::textColourId, colours.linkColour);
        addAndMakeVisible (*link);
    }
}

AboutPanel::~AboutPanel() = default;

juce::Font AboutPanel::getLinkFont()
{
    return juce::Font (linkFontHeight);
}

void AboutPanel::closeAsync()
{
    // The close is deferred because onClose deletes the panel, which must not happen while a click
    // or key handler of the panel is still running. The SafePointer skips the call when the panel
    // is already gone by the time the message runs.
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

    // Command shortcuts pass on to other handlers; every other key returns true even when it does
    // not close, so no key reaches the component behind the panel.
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
    // For example, a 400 by 300 window gives a card of min(360, 460) by min(260, 360), which is
    // 360 by 260 at (20, 20). A window narrower than 40 px gives a negative width.
    const auto cw = std::min (w - 2 * windowMargin, maximumCardWidth);
    const auto ch = std::min (h - 2 * windowMargin, maximumCardHeight);
    card = { w / 2 - cw / 2, h / 2 - ch / 2, cw, ch };

    auto content = card.reduced (cardPadding);
    // Cards smaller than 48 px come out of reduced with a negative size; clamping to zero keeps
    // every removeFrom call below within range.
    content.setSize (std::max (content.getWidth(), 0), std::max (content.getHeight(), 0));

    auto row = content.removeFromBottom (std::min (bottomRowHeight, content.getHeight()));
    closeButton.setBounds (row.removeFromRight (std::min (closeButtonWidth, row.getWidth())));

    const auto font = getLinkFont();

    for (auto* link : { &webLink, &mailLink })
    {
        // A link keeps its whole width even when the row has less room; it is centred on its slot.
        const auto width = static_cast<int> (std::ceil (font.getStringWidthFloat (link->getButtonText()))) + linkPadding;
        // For example, text 80.3 px wide gives a width of 81 + 4 = 85. With only 60 px left, the
        // slot is 60 and the link starts (60 - 85) / 2 = -12 px left of it. In the 28 px row, a 20
        // px link sits 4 px below the row's top.
        const auto slot = row.removeFromLeft (std::min (width, row.getWidth()));
        link->setBounds (slot.getX() + (slot.getWidth() - width) / 2, row.getY() + (row.getHeight() - linkHeight) / 2, width, linkHeight);
        row.removeFromLeft (std::min (linkGap, row.getWidth()));
    }
}

void AboutPanel::parentSizeChanged()
{
    // The panel always fills its parent, so the backdrop covers it and the card stays centred
    // after the parent resizes.
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (backdropAlpha));

    const auto c = card.toFloat();
    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    // The shadow sticks out 1 px on the left and right and 2 px at the bottom, which puts it
    // slightly below the card.
    g.fillRoundedRectangle (c.getX() - 1.0f, c.getY() + 2.0f, c.getWidth() + 2.0f, c.getHeight() + 2.0f, shadowCorner);
    g.setColour (colours.cardFill);
    g.fillRoundedRectangle (c, cardCorner);
    g.setColour (colours.edgeColour);
    // The half-pixel inset puts the 1 px outline on pixel centres, inside the filled card.
    g.drawRoundedRectangle (c.getX() + 0.5f, c.getY() + 0.5f, c.getWidth() - 1.0f, c.getHeight() - 1.0f, cardCorner, 1.0f);

    auto content = c.reduced (static_cast<float> (cardPadding));
    content.setSize (std::max (content.getWidth(), 0.0f), std::max (content.getHeight(), 0.0f));

    // Rows stack from the top of the content area; each takes what it needs or what is left.
    const auto takeRow = [&content] (float height)
    { return content.removeFromTop (std::min (height, content.getHeight())); };

    g.setColour (colours.textColour);
    g.setFont (juce::Font (titleFontHeight, juce::Font::bold));
    g.drawText (info.name, takeRow (titleRowHeight), juce::Justification::centredLeft, false);

    g.setColour (colours.dimTextColour);
    g.setFont (juce::Font (textFontHeight));
    g.drawText (info.tagline, takeRow (textRowHeight), juce::Justification::centredLeft, true);
    g.drawText ("Version " + info.version + "  (" + formatName + ")", takeRow (textRowHeight), juce::Justification::centredLeft, true);

    // The wordmark is placed from the card's corner rather than through takeRow, so it takes no
    // row and shares the right side of the title and text rows.
    mw::ui::drawMakerWordmark (g,
                               { c.getRight() - static_cast<float> (cardPadding) - wordmarkWidth, c.getY() + wordmarkTop, wordmarkWidth, wordmarkBoxHeight },
                               wordmarkHeight,
                               juce::Justification::centredRight);

    takeRow (separatorGap);
    // The separator is two 1 px lines, an edge-coloured line with a separator-coloured line just
    // below it.
    const auto separatorY = content.getY();
    g.setColour (colours.edgeColour);
    g.fillRect (content.getX(), separatorY, content.getWidth(), 1.0f);
    g.setColour (colours.separatorColour);
    g.fillRect (content.getX(), separatorY + 1.0f, content.getWidth(), 1.0f);

    takeRow (infoGap);
    g.setFont (getLinkFont());

    for (const auto& line : info.lines)
    {
        // An empty line is a spacer, 8 px high instead of 18 px; once the rows run out of space,
        // the remaining lines get zero height.
        const auto area = takeRow (line.text.isEmpty() ? spacerRowHeight : infoRowHeight);
        g.setColour (line.dim ? colours.dimTextColour : colours.textColour);
        g.drawText (line.text, area, juce::Justification::centredLeft, true);
    }
}
} // namespace kelo
