// The texts the sibling panels draw, their fonts, colours and places, and the panels' text
// functions.

#include "PanelTestSupport.h"

#include "Palette.h"
#include "Typefaces.h"
#include "sibling/BandTile.h"
#include "sibling/EffectTabs.h"
#include "sibling/FilterPanel.h"
#include "sibling/MasterPanel.h"
#include "sibling/MonoBassPanel.h"
#include "sibling/ParamMenu.h"
#include "sibling/SaturationPanel.h"

namespace
{
using mw::ui::Palette;
using paneltest::DrawnTexts;

// Indices outside 0 to 2 are expected to clamp to the nearest end. So -1 reads as Crush in green,
// and 3 reads as Reverb in violet, rather than wrapping or failing.
TEST (PanelTexts, EffectsHaveTheirNamesAndColoursAndClamp)
{
    struct Case
    {
        int index;
        const char* name;
        juce::Colour colour;
    };

    using mw::ui::Palette;

    for (const auto& c : { Case { -1, "Crush", Palette::green },
                           Case { 0, "Crush", Palette::green },
                           Case { 1, "Chorus", Palette::sky },
                           Case { 2, "Reverb", Palette::violet },
                           Case { 3, "Reverb", Palette::violet } })
    {
        EXPECT_EQ (mw::ui::effectName (c.index), c.name) << c.index;
        EXPECT_EQ (mw::ui::effectColour (c.index), c.colour) << c.index;
    }
}

TEST (PanelTexts, EffectTabLabelsInTheirColours)
{
    mw::ui::EffectTabs tabs;
    tabs.setSize (240, 24);
    // Only the tabs' own paint runs, into a 240 by 24 image. Each glyph it draws is recorded. find
    // fails the test unless a label is drawn exactly once.
    const DrawnTexts texts (tabs);

    for (int tab = 0; tab < 3; ++tab)
    {
        const auto label = texts.find (mw::ui::effectName (tab));
        ASSERT_TRUE (label.has_value());
        EXPECT_EQ (label->colour, mw::ui::effectColour (tab));
        // The first glyph's origin must lie inside that tab's bounds. A label drawn in the wrong
        // tab fails even when its text and colour are right.
        EXPECT_TRUE (tabs.tabBounds (tab).contains (label->position)) << tab;
    }
}

TEST (PanelTexts, MonoBassTitlesOneAboveTheOther)
{
    mw::ui::MonoBassPanel panel;
    panel.setSize (200, 48);
    // The 48 px height splits at 24. MONO's first glyph must start above that line and BASS's
    // below it, so swapped titles or titles on one row fail. Only MONO's font height is checked.
    const DrawnTexts texts (panel);
    const auto mono = texts.find ("MONO");
    const auto bass = texts.find ("BASS");
    ASSERT_TRUE (mono && bass);
    EXPECT_EQ (mono->colour, Palette::brightText);
    EXPECT_EQ (bass->colour, Palette::brightText);
    EXPECT_FLOAT_EQ (mono->font.getHeight(), 11.0f);
    EXPECT_LT (mono->position.y, 24.0f);
    EXPECT_GT (bass->position.y, 24.0f);
}

TEST (PanelTexts, MasterTitleCaptionsAndBottomRow)
{
    mw::ui::MasterPanel panel;
    panel.setSize (190, 258);
    // The caption boxes below are checked in this 190 by 258 panel's coordinates.
    const DrawnTexts texts (panel);

    const auto title = texts.find ("MASTER");
    ASSERT_TRUE (title.has_value());
    EXPECT_EQ (title->colour, Palette::brightText);

    struct Caption
    {
        const char* text;
        // These are exclusive bounds on the first glyph's origin, taken from the boxes in the
        // comment below. Input's box at x 33, width 60, gives left 33 and right 93. For the bottom
        // row, k = 0, 1, 2 gives Sat 31 to 75, Spread 72 to 116 and Mix 113 to 157, all between y
        // 185 and 197.
        float left, right, top, bottom;
    };

    // Captions stand in their boxes: Input (33, 29, 60, 14), Output (95, 29, 60, 14), and the
    // bottom row's (31 + 41k, 185, 44, 12).
    for (const auto& c : { Caption { "Input", 33, 93, 29, 43 },
                           Caption { "Output", 95, 155, 29, 43 },
                           Caption { "Sat", 31, 75, 185, 197 },
                           Caption { "Spread", 72, 116, 185, 197 },
                           Caption { "Mix", 113, 157, 185, 197 } })
    {
        // Tags each failure with its caption, since the loop's expectations otherwise read alike.
        SCOPED_TRACE (c.text);
        const auto drawn = texts.find (c.text);
        ASSERT_TRUE (drawn.has_value());
        EXPECT_EQ (drawn->colour, mw::ui::Palette::lightGrey);
        EXPECT_FLOAT_EQ (drawn->font.getHeight(), 11.0f);
        EXPECT_GT (drawn->position.x, c.left);
        EXPECT_LT (drawn->position.x, c.right);
        EXPECT_GT (drawn->position.y, c.top);
        EXPECT_LT (drawn->position.y, c.bottom);
    }
}

// This is an empty subclass, so the filter panel cases get their own suite name. It reuses the
// host fixture's parameter and setPlainValue.
class FilterPanelTexts : public siblingtest::HostFixture
{
};

TEST_F (FilterPanelTexts, TitlesInSteelBlueBesideTheirRows)
{
    mw::ui::FilterPanel panel (parameter (siblingtest::ids::filterType));
    panel.setSize (260, 64);
    const DrawnTexts texts (panel);
    const auto filter = texts.find ("FILTER");
    const auto tight = texts.find ("TIGHT");
    ASSERT_TRUE (filter && tight);
    EXPECT_EQ (filter->colour, mw::ui::Palette::steelBlue);
    EXPECT_EQ (tight->colour, mw::ui::Palette::steelBlue);
    // FILTER must begin above y 29 and TIGHT below y 35. The gap keeps the two rows from merging.
    EXPECT_LT (filter->position.y, 29.0f);
    EXPECT_GT (tight->position.y, 35.0f);
}

TEST (FilterTextFunctions, SlopeLabelCountsDecibelsPerOctave)
{
    struct Case
    {
        float order;
        int family;
        const char* label;
        const char* longText;
    };

    // Any family other than Linkwitz-Riley, including the unknown 12, is expected to read as plain
    // decibels. Only Linkwitz-Riley also gets a long text.
    constexpr int butterworth = 0, linkwitzRiley = 1, gaussian = 7;

    // The label is six dB per order, with the order rounded and held between 2 and 8. Order 4
    // gives LR24, 2.4 gives LR12, and 5 gives LR30. Order 9 is held at 8, giving LR48 or 48 dB.
    for (const auto& c : { Case { 4.0f, linkwitzRiley, "LR24", "  (LR24 dB/oct)" },
                           Case { 1.0f, linkwitzRiley, "LR12", "  (LR12 dB/oct)" }, // an order below 2 reads as 2
                           Case { 2.4f, linkwitzRiley, "LR12", "  (LR12 dB/oct)" },
                           Case { 5.0f, linkwitzRiley, "LR30", "  (LR30 dB/oct)" },
                           Case { 9.0f, linkwitzRiley, "LR48", "  (LR48 dB/oct)" },
                           Case { 4.0f, butterworth, "24 dB", "" },
                           Case { 9.0f, gaussian, "48 dB", "" },
                           Case { 1.0f, 12, "12 dB", "" } })
    {
        SCOPED_TRACE (juce::String (c.order) + " " + juce::String (c.family));
        EXPECT_EQ (mw::ui::FilterPanel::slopeLabel (c.order, c.family), c.label);
        EXPECT_EQ (mw::ui::FilterPanel::longSlopeText (c.order, c.family), c.longText);
    }
}

TEST (FilterTextFunctions, MenuTextsKeepCountingTheOrder)
{
    // The slope menu's own texts name the order itself; the panel's label names the slope.
    EXPECT_EQ (mw::ui::filterTypeText (4.0f, 1.0f), "LR4");
    EXPECT_EQ (mw::ui::FilterPanel::slopeLabel (4.0f, 1), "LR24");
    // For a non-Linkwitz-Riley family the menu text and the label agree. Order 9 with family 0
    // gives 48 dB from both.
    EXPECT_EQ (mw::ui::filterTypeText (9.0f, 0.0f), mw::ui::FilterPanel::slopeLabel (9.0f, 0));
}

TEST (FilterTextFunctions, FamilyNamesClampTheirIndex)
{
    struct Case
    {
        int index;
        const char* name;
        const char* longName;
    };

    // -3 clamps to Butterworth and 9 to Gaussian. The long names differ from the short ones only
    // for indices 4 to 6.
    for (const auto& c : { Case { -3, "Butterworth", "Butterworth" },
                           Case { 1, "Linkwitz-Riley", "Linkwitz-Riley" },
                           Case { 2, "Chebyshev I", "Chebyshev I" },
                           Case { 3, "Chebyshev II", "Chebyshev II" },
                           Case { 4, "Elliptic", "Elliptic (Cauer)" },
                           Case { 5, "Bessel", "Bessel (Thomson)" },
                           Case { 6, "Legendre", "Legendre (Optimum-L)" },
                           Case { 7, "Gaussian", "Gaussian" },
                           Case { 9, "Gaussian", "Gaussian" } })
    {
        EXPECT_EQ (mw::ui::FilterPanel::familyName (c.index), c.name) << c.index;
        EXPECT_EQ (mw::ui::FilterPanel::longFamilyName (c.index), c.longName) << c.index;
    }

    // familyOf rounds to the nearest index: 1.4 gives Linkwitz-Riley (1) and 1.6 gives Chebyshev I
    // (2).
    EXPECT_EQ (mw::ui::FilterPanel::familyOf (1.4f), 1);
    EXPECT_EQ (mw::ui::FilterPanel::familyOf (1.6f), 2);
}

TEST_F (FilterPanelTexts, FamilyChangeRefreshesTheSlopeMenu)
{
    auto& type = parameter (siblingtest::ids::filterType);
    auto& slope = parameter (siblingtest::ids::filterSlope);
    // The label reads the family parameter on every call. The menu's text therefore depends on a
    // parameter the menu is not bound to.
    const auto label = [&type] (float order)
    { return mw::ui::FilterPanel::slopeLabel (order, mw::ui::FilterPanel::familyOf (type.convertFrom0to1 (type.getValue()))); };
    mw::ui::ParamMenu menu (slope, label, {}, Palette::steelBlue, "Slope");

    mw::ui::FilterPanel panel (type);
    mw::ui::FilterPanel::Controls controls;
    controls.slopeMenu = &menu;
    // Handing the menu to the panel lets a change of family make the panel refresh the menu's
    // text.
    panel.setControls (controls);

    setPlainValue (siblingtest::ids::filterSlope, 4.0f);
    // Slope order 4 under the host's default Linkwitz-Riley family gives 4 × 6 = 24, hence LR24.
    EXPECT_EQ (menu.getButtonText(), "LR24");

    // Only the family moves; the menu's own parameter stays put, yet its text follows.
    setPlainValue (siblingtest::ids::filterType, 0.0f);
    EXPECT_EQ (panel.getFamily(), 0);
    EXPECT_EQ (menu.getButtonText(), "24 dB");

    setPlainValue (siblingtest::ids::filterType, 1.0f);
    EXPECT_EQ (menu.getButtonText(), "LR24");
}

TEST (SaturationTexts, TypeNamesAndKnobCaptions)
{
    struct Case
    {
        int type;
        const char* name;
        const char* caption;
    };

    // Types are clamped to 0 to 6. Type 0 has no knob caption, and types 3 to 6 are all named Sat
    // n and share the Input caption.
    for (const auto& c : { Case { -1, "None", "" },
                           Case { 0, "None", "" },
                           Case { 1, "Hard", "Threshold" },
                           Case { 2, "Soft", "Shape" },
                           Case { 3, "Sat 3", "Input" },
                           Case { 4, "Sat 4", "Input" },
                           Case { 5, "Sat 5", "Input" },
                           Case { 6, "Sat 6", "Input" },
                           Case { 7, "Sat 6", "Input" } })
    {
        EXPECT_EQ (mw::ui::SaturationPanel::typeName (c.type), c.name) << c.type;
        EXPECT_EQ (mw::ui::SaturationPanel::knobCaption (c.type), c.caption) << c.type;
    }
}

TEST (SaturationTexts, PanelDrawsTitleTypeNameAndTheTypesCaptionOnly)
{
    mw::ui::SaturationPanel panel;
    panel.setSize (240, 168);
    const juce::StringArray captions { "Threshold", "Shape", "Input" };

    for (int type = 0; type < mw::ui::SaturationPanel::numTypes; ++type)
    {
        SCOPED_TRACE (type);
        panel.setType (type);
        // A new recording is made after each setType, so every type's paint is checked on its own.
        const DrawnTexts texts (panel);

        const auto title = texts.find ("SATURATION");
        ASSERT_TRUE (title.has_value());
        EXPECT_EQ (title->colour, Palette::pink);

        const auto name = texts.find (mw::ui::SaturationPanel::typeName (type));
        ASSERT_TRUE (name.has_value());
        EXPECT_EQ (name->colour, Palette::dimText);
        EXPECT_FLOAT_EQ (name->font.getHeight(), 10.0f);
        // The type name must use the mono typeface at 10 px, compared by typeface name.
        EXPECT_EQ (name->font.getTypefaceName(), mw::ui::makeMonoFont (10.0f).getTypefaceName());
        // Right-aligned in (100, 8, w - 110, 18): it ends near x 230, far right of the title.
        EXPECT_GT (name->position.x, 180.0f);

        // "Sat" left of the drive control (the type names "Sat 3" and on hold it too, in mono).
        const auto sats = texts.findAll ("Sat");
        // findAll also matches the start of Sat 3 to Sat 6, which are drawn in dimText. The knob
        // caption is picked out by its lightGrey colour instead.
        const auto sat = std::find_if (sats.begin(), sats.end(), [] (const auto& t)
                                       { return t.colour == mw::ui::Palette::lightGrey; });
        ASSERT_NE (sat, sats.end());
        EXPECT_NEAR (sat->position.x, 10.0f, 1.5f);
        EXPECT_FLOAT_EQ (sat->font.getHeight(), 11.0f);

        // Type 0's caption is empty, so none of the three captions may be drawn. Every other type
        // must draw exactly its own.
        const auto wanted = mw::ui::SaturationPanel::knobCaption (type);

        // Containment must equal the match, so both a missing caption and an extra one fail.
        for (const auto& caption : captions)
            EXPECT_EQ (texts.contains (caption), caption == wanted) << caption;
    }
}

TEST (BandTileTexts, HeaderShowsNumberAndNameWithoutRangeText)
{
    const char* names[] { "1 LOW", "2 LO-MID", "3 HI-MID", "4 HIGH" };

    for (int band = 0; band < 4; ++band)
    {
        SCOPED_TRACE (band);
        mw::ui::BandTile tile (band);
        tile.setSize (200, 306);
        const DrawnTexts texts (tile);
        const auto title = texts.find (names[band]);
        ASSERT_TRUE (title.has_value());
        EXPECT_EQ (title->colour, Palette::brightText);
        EXPECT_FLOAT_EQ (title->font.getHeight(), 12.0f);
        EXPECT_NEAR (title->position.x, 20.0f, 1.5f);
        // Nothing else: no range text, no knob captions.
        EXPECT_EQ (texts.glyphCount(), static_cast<size_t> (juce::String (names[band]).removeCharacters (" ").length()));
    }
}
} // namespace
