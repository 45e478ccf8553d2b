/*
 * Tests the about panel's layout, painting and buttons. Each test builds a panel from the product
 * description that makeInfo returns, sizes it where layout or pixels matter, and then checks the
 * bounds of the card, the close button and the two links, or pixels of an image painted off
 * screen. The layout test works out its expected bounds from the card alone: 24 px padding, a
 * bottom row of at most 28 px, a close button of at most 88 px, then the links. Clicks reach
 * onClose or openUrl through the message loop, so the tests flush it before they check.
 */
#include "AboutPanel.h"
#include "Palette.h"
#include "kit/ImageTestHelpers.h"
#include "kit/KitTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using mw::ui::Palette;

/** The colours the editor frame gives its about panel. */
const kelo::AboutPanel::Colours colours { Palette::aboutCardFill, Palette::brightText, Palette::dimText, Palette::aboutCardEdge, Palette::separator, Palette::steelBlue };

// The default lines are a text line, an empty spacer and a dim line (flag true), which the drawing
// tests find at fixed heights; tests pass other lines or a long support address to change what is
// drawn or laid out.
mw::ui::ProductInfo makeInfo (std::vector<mw::ui::ProductInfo::Line> lines = { { "Four-band stereo width and spread.", false }, { "", false }, { "(c) 2026 Kelo Vanta", true } },
                              juce::String supportAddress = "support@kelovanta.example")
{
    mw::ui::ProductInfo info;
    info.name = "Quillmont";
    info.tagline = "Multiband Stereo Widener";
    info.version = "1.0.1";
    info.lines = std::move (lines);
    info.webUrl = "https://kelovanta.example/quillmont";
    info.webLabel = "kelovanta.example";
    info.supportAddress = std::move (supportAddress);
    return info;
}

// The width each link is expected to take: its text in the panel's link font, rounded up, plus 4
// px.
int linkWidth (const juce::String& text)
{
    return static_cast<int> (std::ceil (kelo::AboutPanel::getLinkFont().getStringWidthFloat (text))) + 4;
}

// Paints into a transparent ARGB software image of the panel's size, so pixels can be read without
// a window; the panel must already be sized.
juce::Image paint (kelo::AboutPanel& panel)
{
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}

/** The brightest pixel of a row band inside the content area: the colour a text line is drawn in. */
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts as the default colour, whose brightness is 0, so an area with nothing brighter than
    // that returns it unchanged.
    juce::Colour best;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                best = image.getPixelAt (x, y);

    return best;
}

// The card bounds expected for the given panel size.
struct LayoutCase
{
    const char* name;
    int width, height;
    juce::Rectangle<int> card;
};

class AboutPanelLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (AboutPanelLayout, CardAndBottomRow)
{
    kelo::AboutPanel panel (makeInfo(), "VST3", colours);
    panel.setSize (GetParam().width, GetParam().height);

    const auto card = GetParam().card;
    EXPECT_EQ (panel.getCardBounds(), card);

    // The bottom row is the lowest 28 px of the card less its 24 px padding.
    // The bottom row is the lowest 28 px of the card less its 24 px padding (all of it when lower).
    const auto content = card.reduced (24);
    // FullSize: the card {290, 33, 460, 360} less 24 gives the content {314, 57, 412, 312}, so the
    // row is {314, 341, 412, 28} and the close button starts at 726 - 88 = 638; the min calls keep
    // each part inside a card smaller than its padding.
    const auto row = content.withTop (content.getBottom() - std::min (28, content.getHeight()));
    const auto closeWidth = std::min (88, row.getWidth());
    EXPECT_EQ (panel.closeButton.getBounds(), row.withLeft (row.getRight() - closeWidth));

    // Each link keeps its text's width and is centred on the slot the row can give it.
    const auto web = linkWidth ("kelovanta.example");
    const auto mail = linkWidth ("support@kelovanta.example");
    const auto rest = row.getWidth() - closeWidth;
    // The web link is given its slot first, then up to 16 px of gap, and the mail link gets what
    // is left, capped at its own width; a link wider than its slot gets a negative offset (slot -
    // width) / 2, so it spills equally on both sides.
    const auto webSlot = std::min (web, rest);
    const auto gap = std::min (16, rest - webSlot);
    const auto mailSlot = std::min (mail, rest - webSlot - gap);
    // Centres the 20 px links in the row: 341 + (28 - 20) / 2 = 345 at full size.
    const auto linkY = row.getY() + (row.getHeight() - 20) / 2;
    EXPECT_EQ (panel.webLink.getBounds(), juce::Rectangle<int> (row.getX() + (webSlot - web) / 2, linkY, web, 20));
    EXPECT_EQ (panel.mailLink.getBounds(), juce::Rectangle<int> (row.getX() + webSlot + gap + (mailSlot - mail) / 2, linkY, mail, 20));
}

INSTANTIATE_TEST_SUITE_P (WindowSizes,
                          AboutPanelLayout,
                          ::testing::Values (LayoutCase { "FullSize", 1040, 426, { 290, 33, 460, 360 } },
                                             LayoutCase { "Smallest", 780, 320, { 160, 20, 460, 280 } },
                                             LayoutCase { "SmallerThanItsPadding", 60, 50, { 20, 20, 20, 10 } }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (AboutPanel, ALongMailLinkKeepsItsWidthCentredOnWhatIsLeft)
{
    const juce::String address ("the-support-desk-that-answers-every-question-about-stereo-width@kelovanta.example");
    kelo::AboutPanel panel (makeInfo ({}, address), "VST3", colours);
    panel.setSize (1040, 426);

    // Row 314..726; close button from 638; the web link and its gap take the start of the rest.
    const auto slotX = 314 + linkWidth ("kelovanta.example") + 16;
    const auto slotWidth = 638 - slotX;
    const auto width = linkWidth (address);
    // Makes sure the address really overflows its slot, so the centring with a negative offset is
    // what gets tested.
    ASSERT_GT (width, slotWidth);
    EXPECT_EQ (panel.mailLink.getBounds(), juce::Rectangle<int> (slotX + (slotWidth - width) / 2, 345, width, 20));
}

TEST (AboutPanel, LinksAndCloseButtonAreSetUpAndTakeNoFocus)
{
    kelo::AboutPanel panel (makeInfo(), "VST3", colours);

    EXPECT_EQ (panel.webLink.getButtonText(), "kelovanta.example");
    EXPECT_EQ (panel.webLink.getURL().toString (false), "https://kelovanta.example/quillmont");
    EXPECT_EQ (panel.mailLink.getButtonText(), "support@kelovanta.example");
    EXPECT_EQ (panel.mailLink.getURL().toString (false), "mailto:support@kelovanta.example");
    EXPECT_EQ (panel.closeButton.getButtonText(), "close");
    EXPECT_EQ (panel.closeButton.getName(), "close");
    EXPECT_TRUE (panel.getWantsKeyboardFocus());

    for (auto* link : { &panel.webLink, &panel.mailLink })
        EXPECT_EQ (link->findColour (juce::HyperlinkButton::textColourId), colours.linkColour);

    for (juce::Button* button : { static_cast<juce::Button*> (&panel.closeButton), static_cast<juce::Button*> (&panel.webLink), static_cast<juce::Button*> (&panel.mailLink) })
    {
        EXPECT_TRUE (button->isVisible());
        EXPECT_FALSE (button->getWantsKeyboardFocus()) << button->getButtonText();
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus()) << button->getButtonText();
    }
}

TEST (AboutPanel, CloseButtonClosesAsynchronously)
{
    auto panel = std::make_unique<kelo::AboutPanel> (makeInfo(), "VST3", colours);
    // onClose destroys the panel through its owner, so calling it inside the click would destroy
    // the button while it is still running; the check after the click shows the panel survives
    // until the loop is flushed.
    panel->onClose = [&panel]
    { panel.reset(); };

    panel->closeButton.onClick();
    EXPECT_NE (panel, nullptr);
    kittest::flushMessageLoop();
    EXPECT_EQ (panel, nullptr);
}

TEST (AboutPanel, LinksOpenTheirAddressAndLeaveThePanelOpen)
{
    kelo::AboutPanel panel (makeInfo(), "VST3", colours);
    int closes = 0;
    panel.onClose = [&closes]
    { ++closes; };
    std::vector<juce::String> opened;
    // Records the addresses instead of opening them; the close counter shows that following a link
    // leaves the panel open.
    panel.openUrl = [&opened] (const juce::URL& url)
    { opened.push_back (url.toString (false)); };

    panel.webLink.triggerClick();
    panel.mailLink.triggerClick();
    kittest::flushMessageLoop();

    EXPECT_EQ (opened, (std::vector<juce::String> { "https://kelovanta.example/quillmont", "mailto:support@kelovanta.example" }));
    EXPECT_EQ (closes, 0);
}

TEST (AboutPanel, DrawsSeparatorWordmarkAndInfoLines)
{
    kelo::AboutPanel panel (makeInfo(), "VST3", colours);
    panel.setSize (1040, 426);
    const auto image = paint (panel);

    // Content area (314, 57, 412, 312): title 36, tagline 20, version 20, gap 12 -> separator at 145.
    EXPECT_EQ (image.getPixelAt (400, 145), colours.edgeColour);
    // Edge colour above, separator colour on and card fill below pin the separator to a single row
    // of pixels.
    EXPECT_EQ (image.getPixelAt (400, 146), colours.separatorColour);
    EXPECT_EQ (image.getPixelAt (400, 147), colours.cardFill);

    // Gap 14 -> info lines from 159: a line of text 18 px, the spacer 8 px, the dim line 18 px.
    EXPECT_TRUE (kittest::coloursNear (brightestIn (image, { 314, 159, 300, 18 }), colours.textColour, 6));
    // The first line takes rows 159 to 176 and the spacer 177 to 184; these six rows lie in the
    // spacer, where nothing is drawn.
    EXPECT_EQ (brightestIn (image, { 314, 178, 300, 6 }), colours.cardFill);
    EXPECT_TRUE (kittest::coloursNear (brightestIn (image, { 314, 185, 300, 18 }), colours.dimTextColour, 6));
    // Nothing is drawn below the dim line, which ends at 202.
    EXPECT_EQ (brightestIn (image, { 314, 204, 300, 60 }), colours.cardFill);

    // The wordmark stands at the content area's top right, beside the title.
    EXPECT_GT (brightestIn (image, { 582, 61, 130, 50 }).getBrightness(), colours.cardFill.getBrightness() + 0.2f);
}

TEST (AboutPanel, ALineWithTextTakes18PixelsASpacer8)
{
    kelo::AboutPanel twoLines (makeInfo ({ { "First", false }, { "Second", false } }), "VST3", colours);
    twoLines.setSize (1040, 426);
    // Two text lines and no spacer, so the second starts at 159 + 18 = 177.
    const auto image = paint (twoLines);

    // The second line starts 18 px after the first, with no spacer between them.
    EXPECT_TRUE (kittest::coloursNear (brightestIn (image, { 314, 177, 300, 18 }), colours.textColour, 6));
}
} // namespace
