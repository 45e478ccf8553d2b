#include "MurkwellLookAndFeel.h"
#include "Palette.h"
#include "PresetBarButtons.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using mw::ui::Palette;

/** Paints a button with the kit's look-and-feel into an image of its size. */
juce::Image render (juce::Button& button)
{
    static mw::ui::MurkwellLookAndFeel lookAndFeel;
    button.setLookAndFeel (&lookAndFeel);
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        button.paintEntireComponent (g, false);
    }
    button.setLookAndFeel (nullptr);
    return image;
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

/** How much light text or icon ink lies in an area over the dark button fill: each pixel counts by
    how far its red channel has moved from the fill's toward the label colour's. */
float inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto dark = static_cast<float> (Palette::buttonFill.getRed());
    const auto light = static_cast<float> (Palette::labelText.getRed());
    float sum = 0.0f;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += juce::jlimit (0.0f, 1.0f, (image.getPixelAt (x, y).getRed() - dark) / (light - dark));

    return sum;
}

/** The bounds of the pixels clearly lit by ink. */
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getRed() > 0x80)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

juce::KeyPress ctrl (int key) { return juce::KeyPress (key, juce::ModifierKeys::commandModifier, 0); }

//==============================================================================
TEST (PresetBarButtons, NeverTakeTheFocusNorAnyKey)
{
    IconButton icon (IconButton::undo);
    PresetNameButton name;
    LockMenuButton lock;
    NoKeyTextButton plain;

    for (auto* button : std::initializer_list<NoKeyTextButton*> { &icon, &name, &lock, &plain })
    {
        EXPECT_FALSE (button->getWantsKeyboardFocus());
        EXPECT_FALSE (button->getMouseClickGrabsKeyboardFocus());

        for (const auto& key : { ctrl ('z'), ctrl ('y'), juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress (juce::KeyPress::tabKey) })
            EXPECT_FALSE (button->keyPressed (key)) << key.getTextDescription();

        EXPECT_FALSE (button->keyStateChanged (true));
        EXPECT_FALSE (button->keyStateChanged (false));
    }
}

//==============================================================================
struct IconCase
{
    const char* name;
    int kind;
    juce::Rectangle<int> inkedArea; // must be drawn: an arrow head or the wide end of a triangle
    juce::Rectangle<int> clearArea; // must stay empty: the same place on the other side
};

// On a 30 x 32 button: centre (15, 16), r = 15. The undo arc's left end at x = 8.7 carries the
// head below y = 18.2; the redo head hangs at x = 21.3. The previous triangle is wide at x = 18.8
// and pointed at x = 8.7; next is its mirror image.
const IconCase iconCases[] = {
    { "Undo", IconButton::undo, { 8, 19, 2, 2 }, { 20, 19, 2, 2 } },
    { "Redo", IconButton::redo, { 20, 19, 2, 2 }, { 8, 19, 2, 2 } },
    { "Previous", IconButton::previous, { 17, 10, 1, 1 }, { 12, 10, 1, 1 } },
    { "Next", IconButton::next, { 12, 10, 1, 1 }, { 17, 10, 1, 1 } },
};

class IconGeometry : public ::testing::TestWithParam<IconCase>
{
};

TEST_P (IconGeometry, PointsItsWay)
{
    IconButton button (GetParam().kind);
    button.setSize (30, 32);
    const auto image = render (button);

    EXPECT_GT (inkIn (image, GetParam().inkedArea), 0.5f * static_cast<float> (GetParam().inkedArea.getWidth() * GetParam().inkedArea.getHeight()));
    EXPECT_LT (inkIn (image, GetParam().clearArea), 0.1f);
}

TEST_P (IconGeometry, DrawsAtItsShorterSideCentred)
{
    IconButton square (GetParam().kind), wide (GetParam().kind), tall (GetParam().kind);
    square.setSize (30, 30);
    wide.setSize (90, 30);
    tall.setSize (30, 90);

    const auto reference = inkBounds (render (square));
    ASSERT_FALSE (reference.isEmpty());
    EXPECT_EQ (inkBounds (render (wide)), reference.translated (30, 0));
    EXPECT_EQ (inkBounds (render (tall)), reference.translated (0, 30));
}

INSTANTIATE_TEST_SUITE_P (Kinds, IconGeometry, ::testing::ValuesIn (iconCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (IconButton, DisabledIconFadesTo35Percent)
{
    IconButton button (IconButton::next);
    button.setSize (30, 32);
    const auto background = render (button).getPixelAt (3, 16);
    // The triangle's middle is fully covered.
    EXPECT_TRUE (near (render (button).getPixelAt (15, 16), Palette::labelText, 1));

    button.setEnabled (false);
    const auto disabled = render (button);
    EXPECT_TRUE (near (disabled.getPixelAt (15, 16), background.overlaidWith (Palette::labelText.withMultipliedAlpha (0.35f)), 2))
        << disabled.getPixelAt (15, 16).toDisplayString (true);
}

//==============================================================================
TEST (PresetNameButton, CounterSitsRightAndTheNameNeverRunsIntoIt)
{
    PresetNameButton button;
    button.setSize (160, 30);
    button.counterText = "12 / 16";
    button.setButtonText ("A preset name far too long for the space it is given");
    const auto image = render (button);

    const auto counter = button.getCounterArea().getSmallestIntegerContainer();
    const auto name = button.getNameArea();

    // Counter right-aligned 10 px from the edge, at its full width.
    EXPECT_EQ (counter.getRight(), 150);
    EXPECT_EQ (counter.getWidth(), static_cast<int> (std::ceil (mw::ui::makeMonoFont (10.0f).getStringWidthFloat ("12 / 16"))) + 2);
    EXPECT_GT (inkIn (image, counter.withLeft (counter.getRight() - 6)), 1.0f);
    // Rows 4 to 25 leave out the button's outline.
    EXPECT_LT (inkIn (image, { 151, 4, 7, 22 }), 0.1f);

    // The name ends 6 px before the counter, cut short: ink up to near its box's end, none after.
    EXPECT_EQ (name.getRight(), counter.getX() - 6);
    EXPECT_GT (inkIn (image, { name.getRight() - 12, 4, 12, 22 }), 0.5f);
    EXPECT_LT (inkIn (image, { name.getRight() + 1, 4, counter.getX() - name.getRight() - 1, 22 }), 0.1f);
}

TEST (PresetNameButton, ALongNameIsShortenedNotSqueezed)
{
    PresetNameButton shortName, longName;

    for (auto* button : { &shortName, &longName })
    {
        button->setSize (160, 30);
        button->counterText = "2 / 16";
    }

    shortName.setButtonText ("Wide");
    longName.setButtonText ("Wide Mix with everything spread as far as it goes");

    // The first letters look the same in both: the long name is not compressed to fit.
    const auto a = render (shortName), b = render (longName);
    const juce::Rectangle<int> firstLetters { 10, 0, 14, 30 };

    for (int y = firstLetters.getY(); y < firstLetters.getBottom(); ++y)
        for (int x = firstLetters.getX(); x < firstLetters.getRight(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << ", " << y;
}

TEST (PresetNameButton, EmptyCounterTakesTwoPixelsAndANarrowButtonGivesItAll)
{
    PresetNameButton button;
    button.setSize (200, 30);
    EXPECT_EQ (button.getCounterArea().getWidth(), 2.0f);
    EXPECT_EQ (button.getNameArea(), juce::Rectangle<int> (10, 0, 200 - 20 - 2 - 6, 30));

    button.counterText = "10 / 16";
    button.setSize (30, 30);
    EXPECT_EQ (button.getCounterArea(), juce::Rectangle<float> (10.0f, 0.0f, 10.0f, 30.0f));
    EXPECT_EQ (button.getNameArea().getWidth(), 0);
}

TEST (PresetNameButton, DisabledDimsTheNameOnly)
{
    PresetNameButton button;
    button.setSize (200, 30);
    button.counterText = "2 / 16";
    button.setButtonText ("Basic");
    const auto enabled = render (button);
    button.setEnabled (false);
    const auto disabled = render (button);

    const auto counter = button.getCounterArea().getSmallestIntegerContainer();

    for (int y = 0; y < 30; ++y)
        for (int x = counter.getX(); x < counter.getRight(); ++x)
            ASSERT_EQ (enabled.getPixelAt (x, y), disabled.getPixelAt (x, y)) << x << ", " << y;

    // The cores of the letters: the name colour, then halfway between it and the fill.
    const auto brightest = [area = button.getNameArea().withTrimmedTop (4).withTrimmedBottom (4)] (const juce::Image& image)
    {
        int red = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                red = std::max (red, static_cast<int> (image.getPixelAt (x, y).getRed()));

        return red;
    };

    EXPECT_NEAR (brightest (enabled), Palette::brightText.getRed(), 3);
    EXPECT_NEAR (brightest (disabled), (Palette::brightText.getRed() + Palette::buttonFill.getRed()) / 2, 4);
}

//==============================================================================
struct LockLooksCase
{
    const char* name;
    int count;
    juce::Colour fill;
    juce::Colour glyph;
    bool digit;
};

const LockLooksCase lockLooksCases[] = {
    { "NoLocks", 0, Palette::buttonFill, Palette::labelText, false },
    { "OneLock", 1, Palette::lockedFill, Palette::accent, true },
    { "BothLocks", 2, Palette::lockedFill, Palette::accent, true },
};

class LockMenuButtonLooks : public ::testing::TestWithParam<LockLooksCase>
{
};

TEST_P (LockMenuButtonLooks, ShowTheCountOnlyWhileLocksAreActive)
{
    LockMenuButton button;
    button.setSize (48, 30);
    button.getLockCount = [n = GetParam().count]
    { return n; };
    const auto image = render (button);

    EXPECT_TRUE (near (image.getPixelAt (24, 3), GetParam().fill, 1)) << image.getPixelAt (24, 3).toDisplayString (true);
    // The glyph's body, in the middle of its column (7.5 to 19.5 px).
    EXPECT_TRUE (near (image.getPixelAt (13, 18), GetParam().glyph, 2)) << image.getPixelAt (13, 18).toDisplayString (true);

    // The count's column runs from 22.5 to 33.5 px; the chevron follows it.
    const auto digitInk = [&]
    {
        int lit = 0;

        for (int y = 8; y < 22; ++y)
            for (int x = 22; x < 32; ++x)
                lit += near (image.getPixelAt (x, y), GetParam().fill, 24) ? 0 : 1;

        return lit;
    }();

    if (GetParam().digit)
        EXPECT_GT (digitInk, 8);
    else
        EXPECT_EQ (digitInk, 0);

    // The chevron is drawn in either state, in the glyph's colour.
    EXPECT_TRUE (near (image.getPixelAt (37, 15), GetParam().glyph, 60)) << image.getPixelAt (37, 15).toDisplayString (true);
}

INSTANTIATE_TEST_SUITE_P (Counts, LockMenuButtonLooks, ::testing::ValuesIn (lockLooksCases), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (LockMenuButton, WithoutAProviderShowsNoLocks)
{
    LockMenuButton withProvider, without;

    for (auto* button : { &withProvider, &without })
        button->setSize (48, 30);

    withProvider.getLockCount = []
    { return 0; };

    const auto a = render (withProvider), b = render (without);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y));
}
} // namespace
