/*
 * Checks how a control's title becomes its tooltip. lookUpTooltip folds the first run of digits in
 * a title into "#" and looks that key up, first in the overrides and then in the built-in table.
 * It then puts the number back into the text, and in the crossover row it also puts the number
 * above it back. applyTooltips walks a component tree and fills the tip of each tooltip client
 * from its title. The parameterised suite traces titles through the built-in rows, and the plain
 * tests cover the table's keys, the override rules and the tree walk.
 */
#include "TooltipTable.h"

#include <gtest/gtest.h>

using mw::ui::applyTooltips;
using mw::ui::lookUpTooltip;
using mw::ui::TooltipMap;

namespace
{
// One lookup case. name becomes the GoogleTest case name through the lambda at the end of the
// instantiation, title is what lookUpTooltip receives, and an empty expected text means the title
// finds no row.
struct LookUpCase
{
    const char* name;
    const char* title;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a failing parameter,
// so a failure shows just the title instead of the raw bytes of the struct.
void PrintTo (const LookUpCase& c, std::ostream* os)
{
    *os << c.title;
}

class BuiltInTooltipTest : public ::testing::TestWithParam<LookUpCase>
{
};

// A null override map limits the lookup to the built-in table. The expected bytes are read as
// UTF-8 so that any non-ASCII text in a row compares by character.
TEST_P (BuiltInTooltipTest, TitleFindsItsRowWithTheNumberPutBack)
{
    const auto& c = GetParam();
    EXPECT_EQ (lookUpTooltip (c.title, nullptr), juce::String (juce::CharPointer_UTF8 (c.expected)));
}

// Every row this product's controls reach, and how titles fold into keys.
INSTANTIATE_TEST_SUITE_P (
    Titles,
    BuiltInTooltipTest,
    ::testing::Values (
        LookUpCase { "PreviousPreset", "Previous preset", "Previous preset" },
        LookUpCase { "NextPreset", "Next preset", "Next preset" },
        LookUpCase { "Bypass", "Bypass", "Bypass: your untouched signal, with a short crossfade and the same timing as when on" },
        LookUpCase { "OutputGain", "Output gain", "Output: the final level" },
        LookUpCase { "SpreadAmount", "Spread amount", "Spread: scales the added stereo spread of all four bands together" },
        LookUpCase { "SoloBand", "Solo band 3", "Solo band 3: play only the soloed bands (several can be soloed)" },
        LookUpCase { "MuteBand", "Mute band 1", "Mute band 1" },
        LookUpCase { "CrossoverNamesTheBandAbove", "Crossover 2", "Crossover between bands 2 and 3: drag left or right, or click to type (1.2k works)" },
        LookUpCase { "CrossoverCarriesIntoTwoDigits", "Crossover 9", "Crossover between bands 9 and 10: drag left or right, or click to type (1.2k works)" },
        LookUpCase { "BandWidth", "Band 4 width", "Band 4 Width: the band's own stereo. 100 % leaves it as it is, 0 % is mono" },
        LookUpCase { "BandSpread", "Band 1 spread", "Band 1 Spread: adds new stereo width that cancels out in mono" },
        LookUpCase { "Radar", "Band 2 width and spread", "Band 2 stereo: the centre fan is Width, the outer wedges are Spread" },
        LookUpCase { "WholeFirstRunOfDigitsFolds", "Band 12 width", "Band 12 Width: the band's own stereo. 100 % leaves it as it is, 0 % is mono" },
        LookUpCase { "SecondRunOfDigitsStaysInTheKey", "Band 1 2 width", "" },
        LookUpCase { "NoRow", "Stereo scope", "" },
        LookUpCase { "EmptyTitle", "", "" },
        LookUpCase { "KeysAreCaseSensitive", "next preset", "" }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

// "#" in these keys marks where a title's number folds in. A key that is renamed or dropped from
// the table, or whose text is emptied, fails here under its own name.
TEST (TooltipTable, EveryBuiltInKeyHasAText)
{
    const char* keys[] { "Previous preset", "Next preset", "Bypass", "Output gain", "Spread amount", "Solo band #", "Mute band #", "Crossover #", "Band # width", "Band # spread", "Band # width and spread", "Options", "Input gain", "Bypass band #", "None", "Hard clip", "Soft (atan)", "Sat #", "Hard clip threshold", "Soft shape", "Saturation input", "Crush amount", "Chorus amount", "Reverb amount", "Saturation mix", "Mix", "Low cut", "High cut", "Band # drive", "Band # level", "Readout" };

    const auto& table = mw::ui::getBuiltInTooltips();

    for (const auto* key : keys)
    {
        // ASSERT_NE inside the loop returns from the test, so only the first missing key is
        // reported.
        const auto row = table.find (key);
        ASSERT_NE (row, table.end()) << key;
        EXPECT_TRUE (row->second.isNotEmpty()) << key;
    }
}

// In these overrides, "Options" replaces a built-in row, "Band # width" is empty, "Stereo scope"
// is a row the table lacks, and the last two show how "#" and "+" are filled in.
TEST (TooltipTable, OverridesWinOnlyWithANonEmptyText)
{
    const TooltipMap overrides { { "Options", "Options: the product's own menu" },
                                 { "Band # width", "" },
                                 { "Stereo scope", "Scope: left against right" },
                                 { "Crossover #", "Split # of +, then + again" },
                                 { "Mix", "Dry+wet #" } };

    // The override text wins here because it is not empty.
    EXPECT_EQ (lookUpTooltip ("Options", &overrides), "Options: the product's own menu");
    // at() reads the built-in row directly, so this also proves that the override map was not
    // written into the shared table.
    EXPECT_EQ (lookUpTooltip ("Options", nullptr), mw::ui::getBuiltInTooltips().at ("Options"));

    // An empty override falls back to the built-in row.
    EXPECT_EQ (lookUpTooltip ("Band 3 width", &overrides), "Band 3 Width: the band's own stereo. 100 % leaves it as it is, 0 % is mono");

    // A row the built-in table lacks.
    EXPECT_EQ (lookUpTooltip ("Stereo scope", &overrides), "Scope: left against right");

    // "+" is the band above only in the crossover row; elsewhere it is text. Without digits in
    // the title, "#" disappears.
    EXPECT_EQ (lookUpTooltip ("Crossover 3", &overrides), "Split 3 of 4, then 4 again");
    // "Mix" carries no digits, so "#" becomes empty and the trailing space stays. "+" stays as
    // text because this is not the crossover row.
    EXPECT_EQ (lookUpTooltip ("Mix", &overrides), "Dry+wet ");
}

// A component that can hold a settable tip. The title is set in the constructor because
// applyTooltips keys its lookup off the title.
struct TipComponent : juce::Component, juce::SettableTooltipClient
{
    explicit TipComponent (const juce::String& title) { setTitle (title); }
};

// The tree is root, then keepsOwnTip, then notAClient (holding nestedButton and noRow), then
// lastChild. The children are added hidden with addChildComponent, so the walk does not depend on
// visibility, and the plain Component in the middle still has its children visited.
TEST (TooltipTable, ApplyWalksTheWholeTreeAndKeepsTipsAlreadySet)
{
    TipComponent root ("Next preset");
    TipComponent keepsOwnTip ("Previous preset");
    // A tip that is already set must survive the walk.
    keepsOwnTip.setTooltip ("Set by its owner");
    juce::Component notAClient;
    notAClient.setTitle ("Bypass");
    juce::TextButton nestedButton;
    nestedButton.setTitle ("Mute band 4");
    TipComponent noRow ("Stereo scope");
    TipComponent lastChild ("Crossover 1");

    root.addChildComponent (keepsOwnTip);
    root.addChildComponent (notAClient);
    notAClient.addChildComponent (nestedButton);
    notAClient.addChildComponent (noRow);
    root.addChildComponent (lastChild);

    const TooltipMap overrides { { "Crossover #", "Line # to +" } };
    applyTooltips (root, &overrides);

    // The root's own title is looked up too, not only its descendants'.
    EXPECT_EQ (root.getTooltip(), "Next preset");
    EXPECT_EQ (keepsOwnTip.getTooltip(), "Set by its owner");
    // juce::TextButton is a SettableTooltipClient through juce::Button, so it is filled even
    // though it sits two levels down under a component that is not a client.
    EXPECT_EQ (nestedButton.getTooltip(), "Mute band 4");
    EXPECT_TRUE (noRow.getTooltip().isEmpty());
    EXPECT_EQ (lastChild.getTooltip(), "Line 1 to 2");
}
} // namespace
