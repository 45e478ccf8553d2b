/*
 * Checks the look-and-feel by drawing JUCE components, or single draw calls, into images and
 * comparing sampled pixels with Palette colours, using the kittest helpers for ink colour, alpha
 * and colour nearness. A fixture attaches the look-and-feel to one 80 by 32 text button for the
 * button tests. Free helpers attach it to a component only for one paint and detach it before
 * returning. Table-driven cases cover framework colour ids, button fonts, fills and outlines,
 * popup menus, tooltip placement, wrapping and drawing, and the bipolar slider fill. Each
 * component is detached from the look-and-feel before either is destroyed.
 */
#include "ImageTestHelpers.h"
#include "MurkwellLookAndFeel.h"
#include "Palette.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

#include <functional>

using mw::ui::Palette;

namespace
{
/** A look-and-feel and a text button that uses it, drawn into transparent images. */
class TextButtonFixture : public ::testing::Test
{
protected:
    // The look-and-feel is attached before sizing, so every draw sees it; the 32 px height is what
    // the corner test's arithmetic assumes.
    TextButtonFixture()
    {
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (80, 32);
    }

    // The destructor body runs before the members are destroyed, so the button no longer points at
    // the look-and-feel when it goes.
    ~TextButtonFixture() override { button.setLookAndFeel (nullptr); }

    // The expected fills are all palette colours, so the red passed in is not what the
    // look-and-feel draws; only the highlight and down flags come from the arguments.
    juce::Image drawBackground (bool highlighted, bool down)
    {
        auto image = kittest::makeImage (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        return image;
    }

    // Both flags are passed as false, so only the button's own enabled and toggle state change the
    // text.
    juce::Image drawText()
    {
        auto image = kittest::makeImage (button.getWidth(), button.getHeight());
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, false, false);
        return image;
    }

    // The centre is clear of the corners and outline, so it reads the plain fill; the left column
    // at mid-height is where an outline or a half-covered fill edge shows.
    juce::Colour centreOf (const juce::Image& image) const { return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2); }
    juce::Colour leftEdgeOf (const juce::Image& image) const { return image.getPixelAt (0, image.getHeight() / 2); }

    // Declared before the button, so it is constructed first and destroyed last.
    mw::ui::MurkwellLookAndFeel lookAndFeel;
    juce::TextButton button { "BYPASS" };
};
} // namespace

namespace
{
/** A framework component drawn with the look-and-feel, alone, at the given size. */
juce::Image drawWith (mw::ui::MurkwellLookAndFeel& lookAndFeel, juce::Component& component, int width, int height)
{
    // Attached before sizing, and detached before returning, so the caller's local component can
    // be destroyed without still pointing at the look-and-feel.
    component.setLookAndFeel (&lookAndFeel);
    component.setSize (width, height);
    auto image = kittest::paintAlone (component);
    component.setLookAndFeel (nullptr);
    return image;
}

/** The brightest pixel of a region: the text colour where light text stands on a dark fill. */
juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Transparent black has zero brightness, so any lit pixel replaces it; a wholly dark area
    // returns transparent black, and ties keep the first pixel found.
    auto brightest = juce::Colours::transparentBlack;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = image.getPixelAt (x, y);

    return brightest;
}

juce::Image drawMenuItem (mw::ui::MurkwellLookAndFeel& lookAndFeel, bool highlighted)
{
    auto image = kittest::makeImage (120, 24);
    juce::Graphics g (image);
    // The flags after the area are: not a separator, active, the given highlight, not ticked, no
    // submenu; there is no shortcut text, icon or text colour.
    lookAndFeel.drawPopupMenuItem (g, { 0, 0, 120, 24 }, false, true, highlighted, false, false, "Item", {}, nullptr, nullptr);
    return image;
}

juce::Image drawTextButtonText (mw::ui::MurkwellLookAndFeel& lookAndFeel, bool on)
{
    // A local button, so its toggle state does not leak into the fixture's button.
    juce::TextButton button ("OK");
    button.setSize (80, 32);
    button.setToggleState (on, juce::dontSendNotification);
    button.setLookAndFeel (&lookAndFeel);
    auto image = kittest::makeImage (80, 32);
    {
        // The Graphics is scoped so it is released before the look-and-feel is detached and the
        // image returned.
        juce::Graphics g (image);
        lookAndFeel.drawButtonText (g, button, false, false);
    }
    button.setLookAndFeel (nullptr);
    return image;
}

// One colour check: a name streamed on failure, the palette colour expected, the tolerance handed
// to coloursNear, and a function that draws and measures with the given look-and-feel.
struct FrameworkColourCase
{
    const char* name;
    juce::Colour expected;
    int tolerance;
    // Each lambda builds its component locally, so it is destroyed before the next case runs.
    std::function<juce::Colour (mw::ui::MurkwellLookAndFeel&)> drawn;
};
} // namespace

TEST (MurkwellLookAndFeel, SetsThePaletteOnTheFrameworkColours)
{
    using LookAndFeel = mw::ui::MurkwellLookAndFeel;
    mw::ui::MurkwellLookAndFeel lookAndFeel;

    // The framework's own components as the product uses them, drawn with the look-and-feel.
    const FrameworkColourCase cases[] = {
        { "window background", Palette::windowBackground, 0, [] (LookAndFeel& lf)
          {
              juce::ResizableWindow window ("Window", false);
              return drawWith (lf, window, 40, 30).getPixelAt (20, 15);
          } },
        { "label text", Palette::labelText, 2, [] (LookAndFeel& lf)
          {
              juce::Label label ({}, "MUTE");
              const auto image = drawWith (lf, label, 60, 20);
              // The whole image is searched, because where the text lands is left to the label's
              // own layout.
              return kittest::inkColour (image, image.getBounds());
          } },
        { "text button", Palette::buttonFill, 1, [] (LookAndFeel& lf)
          {
              juce::TextButton button ("OK");
              // 8 px in from the left at mid-height lies past the 6 px corner and clear of the
              // centred text.
              return drawWith (lf, button, 80, 32).getPixelAt (8, 16);
          } },
        { "text button, on", Palette::buttonOn, 1, [] (LookAndFeel& lf)
          {
              juce::TextButton button ("OK");
              button.setToggleState (true, juce::dontSendNotification);
              return drawWith (lf, button, 80, 32).getPixelAt (8, 16);
          } },
        { "text button text", Palette::labelText, 2, [] (LookAndFeel& lf)
          {
              const auto image = drawTextButtonText (lf, false);
              return kittest::inkColour (image, image.getBounds());
          } },
        { "text button text, on", Palette::windowBackground, 2, [] (LookAndFeel& lf)
          {
              const auto image = drawTextButtonText (lf, true);
              // With the toggle on, the text takes the window background colour over the on fill.
              return kittest::inkColour (image, image.getBounds());
          } },
        { "combo box outline", Palette::outline, 1, [] (LookAndFeel& lf)
          {
              juce::ComboBox box;
              // The top row at mid-width is on the outline and away from the corners.
              return drawWith (lf, box, 80, 24).getPixelAt (40, 0);
          } },
        { "menu background, behind a scroll arrow", Palette::buttonFill, 1, [] (LookAndFeel& lf)
          {
              auto image = kittest::makeImage (60, 20);
              {
                  juce::Graphics g (image);
                  lf.drawPopupMenuUpDownArrow (g, 60, 20, false);
              }
              // (3, 17) is near the lower left, away from the arrow, so it reads the background
              // behind it.
              return image.getPixelAt (3, 17);
          } },
        { "menu item text", Palette::labelText, 2, [] (LookAndFeel& lf)
          {
              const auto image = drawMenuItem (lf, false);
              return kittest::inkColour (image, image.getBounds());
          } },
        { "highlighted menu item", Palette::outline, 0, [] (LookAndFeel& lf)
          { return drawMenuItem (lf, true).getPixelAt (2, 2); } },
        { "highlighted menu item text", Palette::brightText, 8, [] (LookAndFeel& lf)
          { return brightestIn (drawMenuItem (lf, true), { 0, 0, 120, 24 }); } },
        { "slider text box text", Palette::brightText, 4, [] (LookAndFeel& lf)
          {
              // The text box is a Label child of the slider, found by type among its children and
              // painted on its own.
              juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
              slider.setLookAndFeel (&lf);
              slider.setBounds (0, 0, 200, 20);
              slider.setValue (5.0);
              auto colour = juce::Colours::transparentBlack;

              for (auto* child : slider.getChildren())
                  if (auto* box = dynamic_cast<juce::Label*> (child))
                      colour = kittest::inkColour (kittest::paintAlone (*box), box->getLocalBounds().reduced (2));

              // Detached before the local slider is destroyed.
              slider.setLookAndFeel (nullptr);
              return colour;
          } },
        { "text editor", Palette::editorFill, 0, [] (LookAndFeel& lf)
          {
              juce::TextEditor editor;
              editor.setText ("12");
              // x = 70 is right of the short text "12", so the pixel is the fill, not text.
              return drawWith (lf, editor, 80, 24).getPixelAt (70, 12);
          } },
        { "text editor outline", Palette::outline, 0, [] (LookAndFeel& lf)
          {
              juce::TextEditor editor;
              return drawWith (lf, editor, 80, 24).getPixelAt (40, 0);
          } },
        { "text editor text", Palette::brightText, 8, [] (LookAndFeel& lf)
          {
              // A box takes its text colour as text goes in: the look-and-feel comes first.
              juce::TextEditor editor;
              editor.setLookAndFeel (&lf);
              editor.setText ("12");
              // The search stays inside the 1 px border, on the left where the text begins.
              return brightestIn (drawWith (lf, editor, 80, 24), { 1, 1, 40, 22 });
          } },
        { "caret", Palette::brightText, 0, [] (LookAndFeel& lf)
          {
              juce::CaretComponent caret (nullptr);
              // (1, 6) is the middle of the 2 by 12 caret.
              return drawWith (lf, caret, 2, 12).getPixelAt (1, 6);
          } },
        // Drawn only round a box that holds the keyboard focus, which takes a window: the colour
        // the outline is drawn in, looked up as the box does.
        { "focused text editor outline", Palette::focus, 0, [] (LookAndFeel& lf)
          {
              juce::TextEditor editor;
              editor.setLookAndFeel (&lf);
              // With no colour set on the editor itself, findColour falls back to the attached
              // look-and-feel.
              const auto colour = editor.findColour (juce::TextEditor::focusedOutlineColourId);
              editor.setLookAndFeel (nullptr);
              return colour;
          } },
    };

    // A tolerance of 0 asks for the exact colour; larger values allow for antialiased text and
    // edges.
    for (const auto& row : cases)
        EXPECT_TRUE (kittest::coloursNear (row.drawn (lookAndFeel), row.expected, row.tolerance)) << row.name;

    // Everything else stays with the framework's dark scheme.
    juce::LookAndFeel_V4 dark;
    // A fresh LookAndFeel_V4 supplies the framework's defaults to compare with; the id is printed
    // in hex on failure.
    for (int colourId : std::initializer_list<int> { juce::Slider::thumbColourId, juce::ScrollBar::thumbColourId, juce::TooltipWindow::backgroundColourId, juce::ComboBox::backgroundColourId })
        EXPECT_EQ (lookAndFeel.findColour (colourId), dark.findColour (colourId)) << std::hex << colourId;
}

//==============================================================================
TEST_F (TextButtonFixture, ButtonFontFollowsTheButtonHeight)
{
    struct Row
    {
        int height;
        bool mono;
        float fontHeight;
    };

    auto* typefaces = mw::ui::Typefaces::getInstance();

    // 0.55 of the height up to 13; the mono face 1 px smaller.
    for (const auto& row : { Row { 32, false, 13.0f },
                             Row { 20, false, 11.0f },
                             Row { 10, false, 5.5f },
                             Row { 32, true, 12.0f },
                             Row { 20, true, 10.0f } })
    {
        SCOPED_TRACE (juce::String (row.height) + (row.mono ? " mono" : " sans"));
        // The same fixture button serves every row, so each row sets "mono" explicitly; the
        // property chooses the face.
        button.getProperties().set ("mono", row.mono);

        // Worked: 32 × 0.55 = 17.6, capped at 13 (12 mono); 20 × 0.55 = 11 (10 mono); 10 × 0.55 =
        // 5.5, under the cap.
        const auto font = lookAndFeel.getTextButtonFont (button, row.height);
        EXPECT_FLOAT_EQ (font.getHeight(), row.fontHeight);
        // Compared by pointer, so the font must use the exact shared typeface held by the
        // Typefaces singleton.
        EXPECT_EQ (font.getTypefacePtr(), row.mono ? typefaces->monoRegular : typefaces->sansMedium);
    }
}

TEST_F (TextButtonFixture, PopupMenusUseSansRegularFifteen)
{
    const auto font = lookAndFeel.getPopupMenuFont();

    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_EQ (font.getTypefacePtr(), mw::ui::Typefaces::getInstance()->sansRegular);
}

TEST_F (TextButtonFixture, BackgroundBrightensOnlyWhileOff)
{
    struct Row
    {
        const char* name;
        bool on, highlighted, down;
        juce::Colour fill;
    };

    // Pressed wins over hovered (0.25 brighter against 0.12); once on, neither hover nor press
    // changes the buttonOn fill.
    for (const auto& row : { Row { "off", false, false, false, Palette::buttonFill },
                             Row { "off, hovered", false, true, false, Palette::buttonFill.brighter (0.12f) },
                             Row { "off, pressed", false, false, true, Palette::buttonFill.brighter (0.25f) },
                             Row { "off, hovered and pressed", false, true, true, Palette::buttonFill.brighter (0.25f) },
                             Row { "on", true, false, false, Palette::buttonOn },
                             Row { "on, hovered", true, true, false, Palette::buttonOn },
                             Row { "on, pressed", true, true, true, Palette::buttonOn } })
    {
        SCOPED_TRACE (row.name);
        // The toggle is set without notification so no listeners run; the background reads it from
        // the button.
        button.setToggleState (row.on, juce::dontSendNotification);
        EXPECT_TRUE (kittest::coloursNear (centreOf (drawBackground (row.highlighted, row.down)), row.fill, 1));
    }
}

TEST_F (TextButtonFixture, OutlinesOnlyAButtonThatIsOff)
{
    // The fill starts half a pixel in, so the left column is half covered; an outline covers it.
    const auto offEdge = leftEdgeOf (drawBackground (false, false));
    EXPECT_TRUE (kittest::coloursNear (offEdge, Palette::outline, 2));

    // Setting "outline" to false turns the outline off; the edge column is then the fill at about
    // half alpha (128 of 255), and withAlpha (1.0f) recovers its colour.
    button.getProperties().set ("outline", false);
    const auto unoutlinedEdge = leftEdgeOf (drawBackground (false, false));
    EXPECT_NEAR (unoutlinedEdge.getAlpha(), 128, 2);
    EXPECT_TRUE (kittest::coloursNear (unoutlinedEdge.withAlpha (1.0f), Palette::buttonFill, 2));

    // The property is removed, not set true, so the on button is checked with the default, and its
    // edge is unoutlined by its toggle state alone.
    button.getProperties().remove ("outline");
    button.setToggleState (true, juce::dontSendNotification);
    const auto onEdge = leftEdgeOf (drawBackground (true, false));
    EXPECT_NEAR (onEdge.getAlpha(), 128, 2);
    EXPECT_TRUE (kittest::coloursNear (onEdge.withAlpha (1.0f), Palette::buttonOn, 2));
}

TEST_F (TextButtonFixture, CornersStopAtSixPixels)
{
    // At 32 px high, 0.3 of the height would round the corner by 9.3 px and leave the pixel at
    // (2, 2) outside it; limited to 6 px, the corner covers it.
    const auto image = drawBackground (false, false);
    // (2, 2) is well inside a 6 px corner, so it is mostly covered.
    EXPECT_GT (image.getPixelAt (2, 2).getAlpha(), 150);
    // (0, 0) lies outside even a 6 px corner and stays fully transparent.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST_F (TextButtonFixture, DisabledTextIsDrawnAtHalfAlpha)
{
    const auto enabled = drawText();
    // Above 250 alpha means the core of enabled text is drawn almost opaque.
    EXPECT_GT (kittest::maximumAlpha (enabled, enabled.getBounds()), 250);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (enabled, enabled.getBounds()), Palette::labelText, 2));

    button.setEnabled (false);
    const auto disabled = drawText();
    // Half alpha is about 128 of 255, with 2 of slack for rounding.
    EXPECT_NEAR (kittest::maximumAlpha (disabled, disabled.getBounds()), 128, 2);

    // Re-enabled first, so the on-colour check is not also halved.
    button.setEnabled (true);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = drawText();
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (on, on.getBounds()), Palette::windowBackground, 2));
}

//==============================================================================
TEST (MurkwellLookAndFeel, PopupMenuBackgroundIsOutlined)
{
    mw::ui::MurkwellLookAndFeel lookAndFeel;
    auto image = kittest::makeImage (120, 60);
    {
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackground (g, 120, 60);
    }

    // Exact equality at the centre: the fill is opaque buttonFill.
    EXPECT_EQ (image.getPixelAt (60, 30), Palette::buttonFill);
    // Both far corners and the top edge are exactly the outline colour, so the border runs square
    // into the corners with no antialiasing.
    for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (119, 59), juce::Point<int> (60, 0) })
        EXPECT_EQ (image.getPixelAt (corner.x, corner.y), Palette::popupOutline) << corner.toString();
}

//==============================================================================
struct TooltipCase
{
    const char* name;
    // Where the mouse is and the parent area the box must stay inside.
    juce::Point<int> mouse;
    juce::Rectangle<int> parent;
};

TEST (MurkwellLookAndFeel, TooltipOpensAwayFromTheMouseInsideTheParent)
{
    mw::ui::MurkwellLookAndFeel lookAndFeel;
    const juce::String tip ("Next preset");
    // The same layout the look-and-feel uses, so the expected size follows from it: text size
    // rounded up, plus 18 wide and 12 high of padding.
    const auto layout = mw::ui::layoutTooltipText (tip);
    const auto textWidth = static_cast<int> (std::ceil (layout.getWidth()));
    const auto textHeight = static_cast<int> (std::ceil (layout.getHeight()));
    const juce::Rectangle<int> screen (0, 0, 1000, 600);

    {
        SCOPED_TRACE ("above left of the centre: right of and below the mouse");
        const auto box = lookAndFeel.getTooltipBounds (tip, { 100, 100 }, screen);
        // Mouse at (100, 100), above left of the 1000 by 600 centre: the box starts 18 px right of
        // and below it, at (118, 118).
        EXPECT_EQ (box, juce::Rectangle<int> (118, 118, textWidth + 18, textHeight + 12));
    }
    {
        SCOPED_TRACE ("below right of the centre: left of and above the mouse");
        const auto box = lookAndFeel.getTooltipBounds (tip, { 900, 500 }, screen);
        // Below right of the centre it flips: the right edge is 12 px left of the mouse and the
        // bottom 8 px above it.
        EXPECT_EQ (box.getRight(), 900 - 12);
        EXPECT_EQ (box.getBottom(), 500 - 8);
        EXPECT_EQ (box.getHeight(), textHeight + 12);
    }
    {
        SCOPED_TRACE ("exactly on the centre counts as before it");
        const auto box = lookAndFeel.getTooltipBounds (tip, { 500, 300 }, screen);
        EXPECT_EQ (box.getPosition(), juce::Point<int> (518, 318));
    }

    for (const auto& row : { TooltipCase { "right edge", { 999, 10 }, screen },
                             TooltipCase { "bottom left corner", { 2, 599 }, screen },
                             TooltipCase { "offset parent", { 1950, 1190 }, { 1000, 700, 960, 500 } },
                             TooltipCase { "mouse outside the parent", { -400, 2000 }, screen } })
    {
        SCOPED_TRACE (row.name);
        // Whatever the mouse position, even outside the parent, the box is kept inside the parent;
        // the offset parent shows its own origin is used, not (0, 0).
        EXPECT_TRUE (row.parent.contains (lookAndFeel.getTooltipBounds (tip, row.mouse, row.parent)));
    }
}

TEST (MurkwellLookAndFeel, LongTooltipsWrapIntoBalancedLines)
{
    const auto layout = mw::ui::layoutTooltipText ("Crossover between bands 2 and 3: drag left or right, or click to type (1.2k works). "
                                                   "The split moves both neighbouring bands.");

    // At least two lines are needed, or the balance check below would pass trivially.
    ASSERT_GE (layout.getNumLines(), 2);
    EXPECT_LE (layout.getWidth(), 300.0f);

    // shortest starts huge so the first line's width replaces it.
    float shortest = 1.0e9f, longest = 0.0f;
    for (int line = 0; line < layout.getNumLines(); ++line)
    {
        // Each line's horizontal bounds give its drawn width.
        const auto width = layout.getLine (line).getLineBoundsX().getLength();
        shortest = std::min (shortest, width);
        longest = std::max (longest, width);
    }

    // Filled greedily to 300 px, the last line would hold a word or two.
    EXPECT_GT (shortest, 0.7f * longest);
}

TEST (MurkwellLookAndFeel, TooltipIsABoxOnTheWindowBackground)
{
    mw::ui::MurkwellLookAndFeel lookAndFeel;
    auto image = kittest::makeImage (200, 40);
    {
        juce::Graphics g (image);
        lookAndFeel.drawTooltip (g, "Mute band 2", 200, 40);
    }

    // An exact match at (0, 0) shows the whole area is filled with the window background before
    // the rounded box is drawn.
    EXPECT_EQ (image.getPixelAt (0, 0), Palette::windowBackground) << "outside the rounded corner";
    // The top edge at mid-width is the outline, 0.3 brighter.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (100, 0), Palette::popupOutline.brighter (0.3f), 2));
    EXPECT_EQ (image.getPixelAt (195, 20), Palette::buttonFill);

    // The text sits in the box 9 px from its left and 6 px from its top, centred vertically.
    const juce::Rectangle<int> textArea (9, 6, 182, 28);
    // Starting from the box fill, only pixels brighter than the fill, that is text, can win.
    auto brightest = Palette::buttonFill;
    for (int y = textArea.getY(); y < textArea.getBottom(); ++y)
        for (int x = textArea.getX(); x < textArea.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                brightest = image.getPixelAt (x, y);
    EXPECT_TRUE (kittest::coloursNear (brightest, Palette::brightText, 8));
    // x = 7 is inside the 9 px left padding, so it is plain fill.
    EXPECT_EQ (image.getPixelAt (7, 20), Palette::buttonFill) << "no text left of the padding";
}

//==============================================================================
TEST (MurkwellLookAndFeel, BipolarLinearSliderFillsFromZero)
{
    mw::ui::MurkwellLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lookAndFeel);
    // The fill is drawn in the slider's thumb colour, set to cyan here so it is easy to tell
    // apart.
    slider.setColour (juce::Slider::thumbColourId, Palette::cyan);
    // A range of -1 to 1 puts zero inside the track, so the fill must start there rather than at
    // the left end.
    slider.setRange (-1.0, 1.0);
    slider.setBounds (0, 0, 200, 20);
    slider.setValue (0.5);

    const auto zero = static_cast<float> (slider.getPositionOfValue (0.0));
    const auto value = static_cast<float> (slider.getPositionOfValue (0.5));
    // Requires at least 20 px between zero and the value so the sample point below has room.
    ASSERT_LT (zero + 20.0f, value);

    auto image = kittest::makeImage (200, 20);
    {
        juce::Graphics g (image);
        // The value's pixel position is passed as the slider position, with 0 and 200 as the track
        // ends.
        lookAndFeel.drawLinearSlider (g, 0, 0, 200, 20, value, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
    }

    // The midpoint between zero and the value, moved 8 px toward zero to stay clear of the thumb;
    // e.g. zero at 100 and the value at 150 give 125 − 8 = 117.
    const auto between = juce::roundToInt ((zero + value) / 2.0f - 8.0f);
    EXPECT_EQ (image.getPixelAt (between, 10), Palette::cyan) << "the fill runs from zero";
    // 20 px left of zero is on the empty track, drawn in the outline colour.
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (zero) - 20, 10), Palette::outline) << "the track left of zero stays empty";
    EXPECT_EQ (image.getPixelAt (juce::roundToInt (value), 10), Palette::editorFill) << "the thumb's centre";

    // Detached before the local slider and look-and-feel are destroyed.
    slider.setLookAndFeel (nullptr);
}
