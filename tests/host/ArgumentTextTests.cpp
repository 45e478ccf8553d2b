// The readers of text from outside the host: the UTF-8 check that every argument passes before it
// becomes a string, and the one reader of numbers, which reads a text whole and gives the value that
// the framework's reader gave every number it read before (a render or a saved state would change
// with it otherwise).
#include "host/NumberText.h"
#include "host/Utf8Text.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace qm::host::test
{
namespace
{
    struct NumberCase
    {
        const char* label;
        const char* text;
        /** The value, or nothing when the text is no number. */
        std::optional<double> value;
    };

    void PrintTo (const NumberCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    constexpr auto infinity = std::numeric_limits<double>::infinity();

    const NumberCase numberCases[] {
        { "Whole", "48000", 48000.0 },
        { "BlanksAround", " \t48000 ", 48000.0 },
        { "Decimals", "0.25", 0.25 },
        { "PointFirst", ".5", 0.5 },
        { "PointLast", "5.", 5.0 },
        { "Plus", "+7", 7.0 },
        { "Minus", "-3.27", -3.27 },
        { "Exponent", "1e3", 1000.0 },
        { "CapitalExponent", "1E3", 1000.0 },
        { "ExponentWithPlus", "2.5e+1", 25.0 },
        { "NegativeExponent", "25e-2", 0.25 },
        { "BeyondTheLargestDouble", "1e400", infinity },
        { "NegativeBeyondTheLargestDouble", "-1e400", -infinity },
        { "ExponentBeyondAnyInteger", "1e99999999999999999999", infinity },
        { "ZeroWithAnExponentBeyondAnyInteger", "0e99999999999999999999", 0.0 },
        { "BelowTheSmallestDouble", "1e-400", 0.0 },
        // Read whole: a number followed by more text is no number.
        { "Difference", "48000-1", std::nullopt },
        { "TwoPoints", "1.2.3", std::nullopt },
        { "ExponentWithoutDigits", "48e", std::nullopt },
        { "ExponentSignWithoutDigits", "48e-", std::nullopt },
        { "Unit", "2 s", std::nullopt },
        { "BlankInside", "1 000", std::nullopt },
        { "Hexadecimal", "0x10", std::nullopt },
        { "Infinity", "inf", std::nullopt },
        { "NotANumber", "nan", std::nullopt },
        { "PointAlone", ".", std::nullopt },
        { "SignAlone", "-", std::nullopt },
        { "Empty", "", std::nullopt },
        { "BlanksAlone", "  ", std::nullopt },
        { "ExponentAlone", "e3", std::nullopt },
        { "TwoSigns", "+-1", std::nullopt },
        // Digits of other scripts: ARABIC-INDIC DIGIT ONE, FULLWIDTH DIGIT ONE.
        { "ArabicIndicDigit", "\xd9\xa1", std::nullopt },
        { "FullwidthDigit", "\xef\xbc\x91", std::nullopt },
    };

    struct WholeNumber : public ::testing::TestWithParam<NumberCase>
    {
    };

    TEST_P (WholeNumber, IsReadWholeOrNotAtAll)
    {
        const auto& testCase = GetParam();
        const auto value = readWholeNumber (testCase.text);

        ASSERT_EQ (value.has_value(), testCase.value.has_value()) << testCase.text;

        if (value.has_value())
        {
            EXPECT_EQ (*value, *testCase.value) << testCase.text;
        }
    }

    INSTANTIATE_TEST_SUITE_P (ArgumentText, WholeNumber, ::testing::ValuesIn (numberCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST (ArgumentText, ALeadingNumberEndsWhereItsGrammarEnds)
    {
        // What follows is a unit or a word; an "e" without digits belongs to it.
        struct Case
        {
            const char* text;
            size_t length;
            int lastDigitPower;
        };

        for (const auto& [text, length, lastDigitPower] : { Case { "1.2 kHz", 3, -1 },
                                                            Case { "25e-2 dB", 5, -2 },
                                                            Case { "1e3Hz", 3, 3 },
                                                            Case { "5e dB", 1, 0 },
                                                            Case { "3-1", 1, 0 },
                                                            Case { "-6dB", 2, 0 } })
        {
            const auto number = readLeadingNumber (text);
            ASSERT_TRUE (number.has_value()) << text;
            EXPECT_EQ (number->length, length) << text;
            EXPECT_EQ (number->lastDigitPower, lastDigitPower) << text;
        }

        EXPECT_FALSE (readLeadingNumber ("dB 5").has_value());
    }

    TEST (ArgumentText, EveryNumberTheFrameworkReadGivesTheSameValue)
    {
        // Up to 17 significant digits, any place of the point and exponents across a double's range:
        // the framework's reader gives the nearest double to all of them, as strtod does.
        constexpr int numbers = 100000;
        constexpr int mostDigits = 17, largestExponent = 290;
        std::mt19937 random (46);
        std::uniform_int_distribution<int> digitCount (1, mostDigits), digit (0, 9), exponent (-largestExponent, largestExponent), coin (0, 1);

        for (int i = 0; i < numbers; ++i)
        {
            std::string text = coin (random) != 0 ? "-" : "";
            const auto digits = digitCount (random);
            const auto point = std::uniform_int_distribution<int> (0, digits) (random);

            for (int d = 0; d < digits; ++d)
            {
                if (d == point)
                    text += '.';

                text += static_cast<char> ('0' + digit (random));
            }

            if (coin (random) != 0)
                text += "e" + std::to_string (exponent (random));

            const auto value = readWholeNumber (text);
            ASSERT_TRUE (value.has_value()) << text;
            ASSERT_EQ (*value, juce::String (text).getDoubleValue()) << text;
        }
    }

    //==============================================================================
    struct Utf8Case
    {
        const char* label;
        const char* bytes;
        bool valid;
        /** How a message shows the bytes. */
        const char* shown;
    };

    void PrintTo (const Utf8Case& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const Utf8Case utf8Cases[] {
        { "Ascii", "Band 2 Width=50", true, "Band 2 Width=50" },
        { "TwoBytes", "t\xc3\xb6n", true, "t\xc3\xb6n" },
        { "ThreeBytes", "\xe2\x88\x92\xe2\x88\x9e dB", true, "\xe2\x88\x92\xe2\x88\x9e dB" },
        { "FourBytes", "\xf0\x9d\x84\x9e", true, "\xf0\x9d\x84\x9e" },
        { "LastCodePoint", "\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf" },
        { "LeadByteOfFour", "Band 2 Width=\xff", false, "Band 2 Width=\\xff" },
        { "StrayContinuation", "a\x80", false, "a\\x80" },
        { "CutShortAtTheEnd", "1\xe2\x88", false, "1\\xe2\\x88" },
        { "CutShortByABlank", "\xc3 2", false, "\\xc3 2" },
        { "OverlongSlash", "\xc0\xaf", false, "\\xc0\\xaf" },
        { "OverlongThreeBytes", "\xe0\x80\xaf", false, "\\xe0\\x80\\xaf" },
        { "Surrogate", "\xed\xa0\x80", false, "\\xed\\xa0\\x80" },
        { "BeyondTheLastCodePoint", "\xf4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80" },
        { "ControlCharacters", "\x1b[2J\n", true, "\\x1b[2J\\x0a" },
    };

    struct Utf8Text : public ::testing::TestWithParam<Utf8Case>
    {
    };

    TEST_P (Utf8Text, IsCheckedAndShownInOneLine)
    {
        const auto& testCase = GetParam();

        EXPECT_EQ (isValidUtf8 (testCase.bytes), testCase.valid);
        EXPECT_EQ (escapedForMessage (testCase.bytes), testCase.shown);
    }

    INSTANTIATE_TEST_SUITE_P (ArgumentText, Utf8Text, ::testing::ValuesIn (utf8Cases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
