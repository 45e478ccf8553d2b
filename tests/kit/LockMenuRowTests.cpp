#include "LockMenuRow.h"
#include "MouseEvents.h"
#include "Palette.h"
#include "kit/ImageTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using mw::ui::LockMenuRow;
using mw::ui::Palette;

/** A row on one lock bit of a mask held by the test, as the preset-lock menu builds it. */
struct RowFixture
{
    explicit RowFixture (bool initiallyLocked) :
        locked (initiallyLocked),
        row (
            "Input",
            [this]
            { return locked; },
            [this]
            { locked = ! locked; ++toggles; })
    {
        row.setSize (LockMenuRow::idealWidth, LockMenuRow::idealHeight);
    }

    juce::MouseEvent releaseAt (juce::Point<float> position)
    {
        return testsupport::makeMouseEvent (row, position, {}, 1, { 10.0f, 10.0f });
    }

    juce::Image render (juce::Colour background)
    {
        auto image = kittest::makeImage (row.getWidth(), row.getHeight(), background);
        juce::Graphics g (image);
        row.paint (g);
        return image;
    }

    bool locked;
    int toggles = 0;
    LockMenuRow row;
};

TEST (LockMenuRow, AsksForItsFixedSize)
{
    RowFixture fixture (false);
    int width = 0, height = 0;
    fixture.row.getIdealSize (width, height);
    EXPECT_EQ (width, 230);
    EXPECT_EQ (height, 26);
}

struct ReleaseCase
{
    const char* name;
    juce::Point<float> position;
    bool toggles;
};

class LockMenuRowRelease : public ::testing::TestWithParam<ReleaseCase>
{
};

TEST_P (LockMenuRowRelease, TogglesOnlyInsideTheRow)
{
    RowFixture fixture (false);
    fixture.row.mouseUp (fixture.releaseAt (GetParam().position));

    EXPECT_EQ (fixture.toggles, GetParam().toggles ? 1 : 0);
    EXPECT_EQ (fixture.locked, GetParam().toggles);
}

INSTANTIATE_TEST_SUITE_P (Positions,
                          LockMenuRowRelease,
                          ::testing::Values (ReleaseCase { "TopLeftCorner", { 0.0f, 0.0f }, true },
                                             ReleaseCase { "Middle", { 115.0f, 13.0f }, true },
                                             ReleaseCase { "LastPixel", { 229.0f, 25.0f }, true },
                                             ReleaseCase { "LeftOfRow", { -1.0f, 13.0f }, false },
                                             ReleaseCase { "RightOfRow", { 230.0f, 13.0f }, false },
                                             ReleaseCase { "AboveRow", { 115.0f, -1.0f }, false },
                                             ReleaseCase { "BelowRow", { 115.0f, 26.0f }, false }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (LockMenuRow, TwoReleasesSetAndClearTheLock)
{
    RowFixture fixture (false);
    fixture.row.mouseUp (fixture.releaseAt ({ 20.0f, 10.0f }));
    EXPECT_TRUE (fixture.locked);
    fixture.row.mouseUp (fixture.releaseAt ({ 20.0f, 10.0f }));
    EXPECT_FALSE (fixture.locked);
    EXPECT_EQ (fixture.toggles, 2);
}

struct BoxCase
{
    const char* name;
    bool locked;
    bool highlighted;
    juce::Colour expectedFill; // the box over the menu background, or the background itself
};

/** The popup menu's own background, which the rows draw on. */
const juce::Colour menuBackground = Palette::buttonFill;

class LockMenuRowBox : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P (LockMenuRowBox, FillsTheBoxByLockAndHighlight)
{
    RowFixture fixture (GetParam().locked);
    fixture.row.setHighlighted (GetParam().highlighted);
    const auto image = fixture.render (menuBackground);

    // A point inside the box, clear of the glyph, the label and the tag.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (170, 3), GetParam().expectedFill, 2));
    // Outside the box (the 4 px margin) the menu background shows.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (1, 13), menuBackground, 0));
}

INSTANTIATE_TEST_SUITE_P (States,
                          LockMenuRowBox,
                          ::testing::Values (BoxCase { "LockedHighlighted", true, true, menuBackground.overlaidWith (Palette::accent.withAlpha (0.16f)) },
                                             BoxCase { "Locked", true, false, menuBackground.overlaidWith (Palette::accent.withAlpha (0.08f)) },
                                             BoxCase { "Highlighted", false, true, menuBackground.overlaidWith (Palette::hoverWash) },
                                             BoxCase { "Neither", false, false, menuBackground }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

/** The colour of the most opaque pixel in an area: the core of a text's strokes over a faint box. */
juce::Colour mostOpaquePixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

TEST (LockMenuRow, GlyphAndTagFollowTheLock)
{
    // Glyph column: the first 26 px of the 222 px box; tag column: its last 50 px.
    const juce::Rectangle<int> glyphArea { 4, 1, 26, 24 };
    const juce::Rectangle<int> tagArea { 176, 1, 44, 24 };
    const juce::Rectangle<int> labelArea { 30, 1, 140, 24 };

    RowFixture unlocked (false);
    const auto open = unlocked.render (juce::Colours::transparentBlack);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (open, glyphArea), Palette::dimText, 2));
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (open, labelArea), Palette::labelText, 2));
    EXPECT_EQ (kittest::maximumAlpha (open, tagArea), 0);

    RowFixture locked (true);
    const auto closed = locked.render (juce::Colours::transparentBlack);
    // The glyph's body, centred in the glyph column, is solid accent.
    EXPECT_TRUE (kittest::coloursNear (closed.getPixelAt (17, 16), Palette::accent, 0));
    EXPECT_TRUE (kittest::coloursNear (mostOpaquePixel (closed, labelArea), Palette::brightText, 4));
    // The tag: accent text over the faint accent box.
    const juce::Rectangle<int> emptyBox { 130, 1, 44, 24 };
    EXPECT_GT (kittest::inkAmount (closed, tagArea), kittest::inkAmount (closed, emptyBox) + 20.0);
    EXPECT_TRUE (kittest::coloursNear (kittest::inkColour (closed, tagArea), Palette::accent, 8));
}

TEST (LockMenuRow, RepaintsWithTheOwnersStateEveryTime)
{
    RowFixture fixture (false);
    const auto before = fixture.render (juce::Colours::transparentBlack);
    fixture.locked = true; // changed elsewhere, e.g. by the strip's lock button
    const auto after = fixture.render (juce::Colours::transparentBlack);
    EXPECT_FALSE (kittest::samePixels (before, after));
}
} // namespace
