/*
 * Checks the ValueFormat text conversions: how each named format displays a value and writes its
 * edit text, how its reader turns typed text back into a value or rejects it, and that edit text
 * reads back as the value. Further tests feed the readers hostile and million-character input,
 * check the frequency formatter's switch to kilohertz, and check that the level curve functions
 * map decibels to slider positions and back as inverses. Formats are picked by name through
 * makeFormat, so the parameterised tables stay plain data; parseWith extends that lookup to three
 * free-standing readers.
 */
#include "ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The typographic minus that display texts use for negative levels, built from its code point so
// both display checks and reader input can use it.
const juce::String minus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
// The infinity sign shown for the lowest level.
const juce::String infinity = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));
// What the number reader gives for a value past the float range but within double, for example
// 1e39.
constexpr float largestFloat = std::numeric_limits<float>::max();

//==============================================================================
struct TextCase
{
    // Format name for makeFormat, the input value, and the expected display and edit texts.
    const char* format;
    float value;
    juce::String display;
    juce::String edit;
};

// Lets failure messages show a row's format and value instead of its raw bytes.
std::ostream& operator<< (std::ostream& stream, const TextCase& row)
{
    return stream << row.format << " " << row.value;
}

// Maps a row's format name to a freshly built format. frequencyOrOff and frequency come from one
// factory with the off reading switched on or off, and noChoice is a choice format with an empty
// list.
mw::ui::ValueFormat makeFormat (const juce::String& name)
{
    if (name == "decibel")
        return mw::ui::decibelFormat();
    if (name == "percent")
        return mw::ui::percentFormat();
    if (name == "percentOrMono")
        return mw::ui::percentOrMonoFormat();
    if (name == "levelDecibel")
        return mw::ui::levelDecibelFormat();
    if (name == "frequencyOrOff")
        return mw::ui::frequencyOrOffFormat (true);
    if (name == "frequency")
        return mw::ui::frequencyOrOffFormat (false);
    if (name == "number1")
        return mw::ui::numberFormat (1);
    if (name == "number3")
        return mw::ui::numberFormat (3);
    if (name == "integer")
        return mw::ui::integerFormat();
    if (name == "bits")
        return mw::ui::bitsFormat();
    if (name == "hertz")
        return mw::ui::hertzFormat();
    if (name == "milliseconds")
        return mw::ui::millisecondsFormat();
    if (name == "seconds")
        return mw::ui::secondsFormat();
    if (name == "ratio")
        return mw::ui::ratioFormat();
    if (name == "choice")
        return mw::ui::choiceFormat ({ "A", "B", "C" });
    if (name == "noChoice")
        return mw::ui::choiceFormat ({});
    if (name == "compactFrequency")
        return mw::ui::frequencyFormat();

    // An unknown name records a non-fatal failure naming it and hands back a default-built format,
    // so a typo in a table shows up as a failure.
    ADD_FAILURE() << "no format " << name;
    return {};
}

class FormatText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (FormatText, DisplayAndEditTexts)
{
    const auto& row = GetParam();
    const auto format = makeFormat (row.format);

    // The display text carries the unit; the edit text is what goes into the box to be typed over,
    // and it carries none.
    EXPECT_EQ (format.display (row.value), row.display);
    EXPECT_EQ (format.edit (row.value), row.edit);
}

// Rows worked through: percentOrMono reads mono only below half a percent, since 0.005 already
// shows 0 %; levelDecibel shows the infinity text at -120 dB and below, while -119.96 rounds to
// 120.0 and keeps its number; frequencyOrOff reads off up to 0.5 Hz and 1 Hz from 0.6; hertz
// displays 2.0 with one decimal but edits it with two; choice rounds 1.4 to index 1 and limits -3
// and 7 to the first and last names; compactFrequency edits 2500 as 2.50k, which the frequency
// reader multiplies back to 2500.
INSTANTIATE_TEST_SUITE_P (
    ValueFormat,
    FormatText,
    ::testing::Values (
        // Rounded to a tenth before the sign is chosen, so nothing that reads 0.0 gets a sign; the
        // edit text is the raw value.
        TextCase { "decibel", 3.04f, "+3.0 dB", "3.0" },
        TextCase { "decibel", -0.04f, "0.0 dB", "-0.0" },
        TextCase { "decibel", -0.0f, "0.0 dB", "-0.0" },
        TextCase { "decibel", 0.05f, "+0.1 dB", "0.1" },
        TextCase { "decibel", -6.25f, "-6.3 dB", "-6.2" },
        TextCase { "decibel", -20.0f, "-20.0 dB", "-20.0" },
        // The product is taken in single precision, then halves go to even.
        TextCase { "percent", 0.5f, "50 %", "50" },
        TextCase { "percent", 0.125f, "12 %", "12" },
        TextCase { "percent", 0.135f, "14 %", "14" },
        TextCase { "percent", 0.0f, "0 %", "0" },
        TextCase { "percent", 1.0f, "100 %", "100" },
        TextCase { "percentOrMono", 0.0f, "mono", "0" },
        TextCase { "percentOrMono", 0.004f, "mono", "0" },
        TextCase { "percentOrMono", 0.005f, "0 %", "0" },
        TextCase { "percentOrMono", 0.006f, "1 %", "1" },
        TextCase { "percentOrMono", 0.75f, "75 %", "75" },
        // The engine's band level text on display; an ASCII "-inf" that reads back as the floor.
        TextCase { "levelDecibel", -120.0f, minus + infinity + " dB", "-inf" },
        TextCase { "levelDecibel", -300.0f, minus + infinity + " dB", "-inf" },
        TextCase { "levelDecibel", -119.96f, minus + "120.0 dB", "-120.0" },
        TextCase { "levelDecibel", 0.0f, "0.0 dB", "0.0" },
        TextCase { "levelDecibel", 3.5f, "+3.5 dB", "3.5" },
        TextCase { "levelDecibel", -6.0f, minus + "6.0 dB", "-6.0" },
        TextCase { "frequencyOrOff", 0.0f, "off", "0" },
        TextCase { "frequencyOrOff", 0.4f, "off", "0" },
        TextCase { "frequencyOrOff", 0.5f, "off", "0" },
        TextCase { "frequencyOrOff", 0.6f, "1 Hz", "1" },
        TextCase { "frequencyOrOff", 120.4f, "120 Hz", "120" },
        TextCase { "frequency", 0.0f, "0 Hz", "0" },
        TextCase { "frequency", 499.5f, "500 Hz", "500" },
        TextCase { "number1", 2.0f, "2.0", "2.0" },
        TextCase { "number3", 0.5f, "0.500", "0.500" },
        TextCase { "integer", 2.5f, "2", "2" },
        TextCase { "integer", -3.6f, "-4", "-4" },
        TextCase { "bits", 16.0f, "16.0 bit", "16.0" },
        TextCase { "hertz", 0.5f, "0.50 Hz", "0.50" },
        TextCase { "hertz", 2.0f, "2.0 Hz", "2.00" },
        TextCase { "milliseconds", 12.25f, "12.2 ms", "12.2" },
        // The unit is chosen before rounding: just under a second stays in milliseconds.
        TextCase { "seconds", 0.25f, "250 ms", "0.25" },
        TextCase { "seconds", 0.9996f, "1000 ms", "1.00" },
        TextCase { "seconds", 1.5f, "1.50 s", "1.50" },
        TextCase { "seconds", 12.0f, "12.0 s", "12.00" },
        // Halves to even, and the text box keeps the "x" that its reader drops.
        TextCase { "ratio", 2.5f, "2x", "2x" },
        TextCase { "ratio", 3.5f, "4x", "4x" },
        TextCase { "choice", 1.4f, "B", "B" },
        TextCase { "choice", -3.0f, "A", "A" },
        TextCase { "choice", 7.0f, "C", "C" },
        TextCase { "noChoice", 2.0f, "", "" },
        TextCase { "compactFrequency", 440.0f, "440 Hz", "440" },
        TextCase { "compactFrequency", 2500.0f, "2.50 kHz", "2.50k" },
        TextCase { "compactFrequency", 999.6f, "1000 Hz", "1000" },
        TextCase { "compactFrequency", 12000.0f, "12.0 kHz", "12.00k" }));

//==============================================================================
struct ParseCase
{
    // Format or reader name, the typed text, and the value expected from it; an empty optional
    // means the text must be rejected.
    const char* format;
    juce::String text;
    std::optional<float> expected;
};

// Prints the row's name and quoted text in failure messages.
std::ostream& operator<< (std::ostream& stream, const ParseCase& row)
{
    return stream << row.format << " \"" << row.text << "\"";
}

// Three names reach the free reader functions directly; any other goes through makeFormat, so a
// format's own reader is tested with whatever it adds to them.
std::optional<float> parseWith (const juce::String& name, const juce::String& text)
{
    if (name == "number")
        return mw::ui::parseNumber (text);
    if (name == "decibels")
        return mw::ui::parseDecibels (text);
    if (name == "frequencyText")
        return mw::ui::parseFrequencyText (text);

    return makeFormat (name).parse (text);
}

class FormatParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (FormatParse, ReadsTypedText)
{
    const auto& row = GetParam();
    const auto result = parseWith (row.format, row.text);

    // A value where none is expected, or none where one is, fails here before any comparison.
    ASSERT_EQ (result.has_value(), row.expected.has_value());

    if (row.expected.has_value())
    {
        // Compared within a few units in the last place, as EXPECT_FLOAT_EQ does, since results
        // such as 0.5 typed as a percent give 0.005, which no float holds exactly.
        EXPECT_FLOAT_EQ (*result, *row.expected);
    }
}

// Rows worked through: the number reader takes a comma as the decimal point and stops at a second
// sign, so 12-3 reads 12. decibel rejects -inf, although decibels and levelDecibel read it as
// -120. percent reads 0.5 as half a percent, 0.005. frequencyOrOff needs off as the whole text, so
// offset is rejected. The frequency text reader drops e as a letter, so 1e3 reads 13; 1 followed
// by 38 zeros is accepted as 1e38, but with k it becomes 1e41 hertz and is rejected. seconds reads
// a bare 2 as seconds and 250 ms as 0.25.
INSTANTIATE_TEST_SUITE_P (
    ValueFormat,
    FormatParse,
    ::testing::Values (
        ParseCase { "number", "1,5", 1.5f },
        ParseCase { "number", "  -3.5 dB  ", -3.5f },
        ParseCase { "number", "+4", 4.0f },
        // Letters are dropped, not read as multipliers.
        ParseCase { "number", "1.2k", 1.2f },
        ParseCase { "number", "1e3", 1000.0f },
        ParseCase { "number", "1e-999", 0.0f },
        ParseCase { "number", "12-3", 12.0f },
        // A typographic minus is a minus, not a character to drop.
        ParseCase { "number", minus + "6", -6.0f },
        // Past the double range: rejected. Past the float range: the largest float of that sign,
        // which the field clamps to the range end.
        ParseCase { "number", "1e999", std::nullopt },
        ParseCase { "number", "-1e999", std::nullopt },
        ParseCase { "number", "1e39", largestFloat },
        // Exponents too long for the framework's reader to count.
        ParseCase { "number", "1e99999999999999999999", std::nullopt },
        ParseCase { "number", "1e-99999999999999999999", 0.0f },
        ParseCase { "number", "2e0000000000000000000003", 2000.0f },
        // Digits beyond the reader's precision count into the exponent, however many there are.
        ParseCase { "number", "1" + juce::String::repeatedString ("0", 2000), std::nullopt },
        ParseCase { "number", "1" + juce::String::repeatedString ("0", 2000) + "e-1999", 10.0f },
        ParseCase { "number", "-1e39", -largestFloat },
        ParseCase { "number", "", std::nullopt },
        ParseCase { "number", "   ", std::nullopt },
        ParseCase { "number", "-", std::nullopt },
        ParseCase { "number", ".", std::nullopt },
        ParseCase { "number", "dB", std::nullopt },
        ParseCase { "number", "mono", std::nullopt },
        ParseCase { "number", "inf", std::nullopt },
        ParseCase { "number", "nan", std::nullopt },
        ParseCase { "decibels", "-inf", -120.0f },
        ParseCase { "decibels", "INFINITY", -120.0f },
        ParseCase { "decibels", minus + infinity + " dB", -120.0f },
        ParseCase { "decibels", minus + "6 dB", -6.0f },
        ParseCase { "decibels", "6 db", 6.0f },
        ParseCase { "decibels", "loud", std::nullopt },
        ParseCase { "decibel", "+3.0 dB", 3.0f },
        ParseCase { "decibel", minus + "6 dB", -6.0f },
        ParseCase { "decibel", "-inf", std::nullopt },
        ParseCase { "percent", "50", 0.5f },
        ParseCase { "percent", "50 %", 0.5f },
        ParseCase { "percent", "50%", 0.5f },
        ParseCase { "percent", "0.5", 0.005f },
        ParseCase { "percent", "wide", std::nullopt },
        ParseCase { "percentOrMono", "mono", std::nullopt },
        ParseCase { "percentOrMono", "25 %", 0.25f },
        ParseCase { "levelDecibel", "-inf", -120.0f },
        ParseCase { "levelDecibel", "+2.5 dB", 2.5f },
        ParseCase { "frequencyOrOff", "off", 0.0f },
        ParseCase { "frequencyOrOff", "  OFF ", 0.0f },
        ParseCase { "frequencyOrOff", "120 Hz", 120.0f },
        ParseCase { "frequencyOrOff", "offset", std::nullopt },
        ParseCase { "frequency", "off", std::nullopt },
        ParseCase { "frequency", "80", 80.0f },
        // Frequency text: "k" anywhere multiplies, every other letter and the sign are dropped.
        ParseCase { "frequencyText", "1.2k", 1200.0f },
        ParseCase { "frequencyText", "1,5k", 1500.0f },
        ParseCase { "frequencyText", "1e3", 13.0f },
        ParseCase { "frequencyText", "-500", 500.0f },
        ParseCase { "frequencyText", "2.5 kHz", 2500.0f },
        ParseCase { "frequencyText", " 250 Hz ", 250.0f },
        ParseCase { "frequencyText", "2.50K", 2500.0f },
        ParseCase { "frequencyText", "off", std::nullopt },
        ParseCase { "frequencyText", "", std::nullopt },
        ParseCase { "frequencyText", "k", std::nullopt },
        ParseCase { "frequencyText", ".,", std::nullopt },
        // Inside the float range as typed, beyond it once multiplied to hertz.
        ParseCase { "frequencyText", "1" + juce::String::repeatedString ("0", 38) + "k", std::nullopt },
        ParseCase { "frequencyText", "1" + juce::String::repeatedString ("0", 38), 1.0e38f },
        ParseCase { "frequencyText", "1" + juce::String::repeatedString ("0", 39), std::nullopt },
        ParseCase { "frequencyText", "1" + juce::String::repeatedString ("0", 2000), std::nullopt },
        ParseCase { "compactFrequency", "1.2k", 1200.0f },
        ParseCase { "compactFrequency", "1" + juce::String::repeatedString ("0", 38) + "k", std::nullopt },
        ParseCase { "number1", "2.25 units", 2.25f },
        ParseCase { "integer", "7", 7.0f },
        ParseCase { "bits", "24 bit", 24.0f },
        ParseCase { "hertz", "0.5 Hz", 0.5f },
        ParseCase { "milliseconds", "12.5 ms", 12.5f },
        ParseCase { "seconds", "250 ms", 0.25f },
        ParseCase { "seconds", "1500ms", 1.5f },
        ParseCase { "seconds", " 250 MS ", 0.25f },
        ParseCase { "seconds", "2", 2.0f },
        ParseCase { "seconds", "2 s", 2.0f },
        ParseCase { "seconds", "ms", std::nullopt },
        ParseCase { "ratio", "4x", 4.0f },
        ParseCase { "ratio", " 4XX ", 4.0f },
        ParseCase { "ratio", "x", std::nullopt },
        // Names first, in list order and ignoring case; then a typed index, unchecked.
        ParseCase { "choice", "b", 1.0f },
        ParseCase { "choice", " C ", 2.0f },
        ParseCase { "choice", "2", 2.0f },
        ParseCase { "choice", "9", 9.0f },
        ParseCase { "choice", "D", std::nullopt },
        ParseCase { "noChoice", "A", std::nullopt }));

TEST (ValueFormat, EditTextReadsBackAsTheValue)
{
    struct RoundTrip
    {
        const char* format;
        float value;
        float tolerance;
    };

    // Tolerances follow each edit text's precision: decibels keep one decimal, so -12.34 comes
    // back within 0.05; percent keeps whole percents, within 0.005; compactFrequency writes 12345
    // as kilohertz with two decimals, so it returns within 5 Hz. Values the text holds exactly,
    // such as 7 dB or 0.25 s, must return with no error, and levelDecibel's -120 must return
    // through its -inf edit text.
    for (const auto& row : { RoundTrip { "decibel", -12.34f, 0.05f },
                             RoundTrip { "decibel", 7.0f, 0.0f },
                             RoundTrip { "percent", 0.37f, 0.005f },
                             RoundTrip { "percentOrMono", 0.0f, 0.0f },
                             RoundTrip { "levelDecibel", -120.0f, 0.0f },
                             RoundTrip { "levelDecibel", -47.25f, 0.05f },
                             RoundTrip { "frequencyOrOff", 0.0f, 0.0f },
                             RoundTrip { "frequency", 317.0f, 0.0f },
                             RoundTrip { "number3", 0.1234f, 0.0005f },
                             RoundTrip { "seconds", 0.25f, 0.0f },
                             RoundTrip { "ratio", 8.0f, 0.0f },
                             RoundTrip { "choice", 2.0f, 0.0f },
                             RoundTrip { "compactFrequency", 440.0f, 0.0f },
                             RoundTrip { "compactFrequency", 2500.0f, 0.0f },
                             RoundTrip { "compactFrequency", 12345.0f, 5.0f } })
    {
        SCOPED_TRACE (juce::String (row.format) + " " + juce::String (row.value));
        const auto format = makeFormat (row.format);
        const auto result = format.parse (format.edit (row.value));

        // An edit text that its own reader rejects fails here, before the value is compared.
        ASSERT_TRUE (result.has_value());
        EXPECT_NEAR (*result, row.value, row.tolerance);
    }
}

TEST (ValueFormat, NoReaderReturnsANonFiniteValue)
{
    // 400 nines, far beyond the float and double range as a plain integer.
    const juce::String manyNines = juce::String::repeatedString ("9", 400);
    // Texts meant to push a reader toward a non-finite result: values just past the float range
    // and past the double range, long digit runs, spelled-out infinity and NaN, malformed signs
    // and exponents, kilohertz multiplications past the range, and a lone NUL character.
    const juce::StringArray hostile { "1e308",
                                      "-1e308",
                                      "1e38",
                                      "3.5e38",
                                      "1e400",
                                      manyNines,
                                      "-" + manyNines,
                                      "0." + manyNines + "e999",
                                      "1e99999999999999999999",
                                      "NaN",
                                      "-nan(ind)",
                                      "infinity",
                                      "1/0",
                                      "0x7f800000",
                                      "+-+-1e5",
                                      "e",
                                      "1e",
                                      "--5",
                                      "1.2.3",
                                      "1" + juce::String::repeatedString ("0", 38) + "k",
                                      "3.4e38k",
                                      manyNines + "k",
                                      juce::String::charToString (0) };

    // The free readers and most named formats, each against every hostile text.
    for (const auto& name : { "number", "decibels", "decibel", "percent", "percentOrMono", "levelDecibel", "frequencyOrOff", "frequency", "frequencyText", "number1", "integer", "bits", "hertz", "milliseconds", "seconds", "ratio", "choice", "compactFrequency" })
        for (const auto& text : hostile)
        {
            const auto result = parseWith (name, text);

            // Rejecting the text passes; only a value that is returned must be finite.
            if (result.has_value())
            {
                // The message names the reader, the text and the value it gave, so a failing pair
                // can be found among the many.
                EXPECT_TRUE (std::isfinite (*result)) << name << " \"" << text << "\" gave " << *result;
            }
        }
}

// A pasted megabyte of text reads at once: every reader passes over the text once. The texts are
// shaped so that the characters a number can be written with (digits, separators, signs,
// exponents) run the whole length; CTest's timeout is the bound.
TEST (ValueFormat, ReadersTakeAMillionCharacters)
{
    // A million repetitions of each piece, so a reader whose work grows faster than the text's
    // length would run past the timeout.
    constexpr int length = 1000000;
    const auto run = [] (const char* text)
    { return juce::String::repeatedString (text, length); };

    struct LongCase
    {
        const char* reader;
        juce::String text;
        std::optional<float> expected;
    };

    // Worked through: a million zeros then 42 still read 42; 4 followed by commas reads 4 because
    // the second separator ends the number; 1 followed by a million ones is past any range and
    // rejected; 2e followed by a million zeros and then 3 keeps the exponent 3 and reads 2000; the
    // frequency text 1, commas, 5k stops at the second comma, reads 1 and multiplies it to 1000.
    const LongCase cases[] {
        // Leading zeros, trailing decimals and separators the reader stops at.
        { "number", run ("0") + "42", 42.0f },
        { "number", "42." + run ("0"), 42.0f },
        { "number", "4" + run (","), 4.0f },
        { "number", "1" + run ("1"), std::nullopt },
        // Exponents: leading zeros drop out, a run of digits is beyond any range.
        { "number", "2e" + run ("0") + "3", 2000.0f },
        { "number", "1e" + run ("9"), std::nullopt },
        { "number", "1e-" + run ("9"), 0.0f },
        { "decibels", minus + run ("0") + "6 dB", -6.0f },
        { "decibels", run ("-") + "inf", -120.0f },
        { "percent", run ("0") + "50 %", 0.5f },
        { "seconds", run ("0") + "250 ms", 0.25f },
        { "ratio", run ("0") + "4" + run ("x"), 4.0f },
        { "frequencyOrOff", run ("0") + "120 Hz", 120.0f },
        { "frequencyText", "1" + run (",") + "5k", 1000.0f },
        { "frequencyText", run ("0") + "2.5 kHz", 2500.0f },
        { "frequencyText", run ("9"), std::nullopt },
    };

    for (const auto& row : cases)
    {
        // Only the first 12 characters go into the trace, so a failure does not print the whole
        // text.
        SCOPED_TRACE (juce::String (row.reader) + " \"" + row.text.substring (0, 12) + "...\"");
        const auto result = parseWith (row.reader, row.text);

        ASSERT_EQ (result.has_value(), row.expected.has_value());

        if (row.expected.has_value())
        {
            EXPECT_FLOAT_EQ (*result, *row.expected);
        }
    }
}

//==============================================================================
TEST (ValueFormat, FrequencyTextSwitchesToKiloHertzAtOneThousand)
{
    struct Row
    {
        float hz;
        const char* text;
    };

    // Below 10 kHz kilohertz get two decimals, from 10 kHz one. As with the hertz switch, the
    // choice is made on the unrounded value, so 9999 Hz reads 10.00 kHz rather than 10.0.
    for (const auto& row : { Row { 0.0f, "0 Hz" },
                             Row { 440.0f, "440 Hz" },
                             // The unit is chosen before rounding: 999.6 stays in hertz.
                             Row { 999.6f, "1000 Hz" },
                             Row { 1000.0f, "1.00 kHz" },
                             Row { 2500.0f, "2.50 kHz" },
                             Row { 9999.0f, "10.00 kHz" },
                             Row { 10000.0f, "10.0 kHz" },
                             Row { 12000.0f, "12.0 kHz" },
                             Row { 22000.0f, "22.0 kHz" } })
        EXPECT_EQ (mw::ui::formatFrequency (row.hz), row.text) << row.hz;
}

//==============================================================================
struct CurveCase
{
    // A level in dB, the top of the range in dB, and the slider position expected for it.
    float db;
    int topDb;
    float position;
};

TEST (LevelCurve, DecibelsToPosition)
{
    // Unity, 0 dB, sits at position 0.5.
    constexpr float unity = 0.5f;

    // The rows place levels above unity on a straight line: 12 dB with a top of 12 reaches 1.0 and
    // 24 dB reaches 1.5, and 6 dB with a top of 24 gives 0.5 + 0.5 × 6/24 = 0.625. Below unity,
    // -60 dB sits at a tenth of the unity position, 0.05, and -120 dB or anything lower at 0.
    for (const auto& row : { CurveCase { 0.0f, 12, 0.5f },
                             CurveCase { 12.0f, 12, 1.0f },
                             CurveCase { 24.0f, 12, 1.5f },
                             CurveCase { 6.0f, 24, 0.625f },
                             CurveCase { -60.0f, 12, 0.05f },
                             CurveCase { -120.0f, 12, 0.0f },
                             CurveCase { -500.0f, 12, 0.0f },
                             // A range top of 0 or below counts as 1 dB.
                             CurveCase { 1.0f, 0, 1.0f },
                             CurveCase { 1.0f, -6, 1.0f } })
        EXPECT_NEAR (mw::ui::levelDbToPosition (row.db, row.topDb, unity), row.position, 1.0e-6f) << row.db << " dB, top " << row.topDb;
}

TEST (LevelCurve, PositionToDecibels)
{
    constexpr float unity = 0.5f;

    // The reverse mapping: position 3 with a top of 24 lies far above 24 dB but stops there, and
    // positions at or below 0, including a tiny 1e-30, all read -120 dB.
    for (const auto& row : { CurveCase { 0.0f, 12, 0.5f },
                             CurveCase { 12.0f, 12, 1.0f },
                             CurveCase { 24.0f, 24, 1.0f },
                             // Above the range top the level stops at the parameter's +24 dB.
                             CurveCase { 24.0f, 24, 3.0f },
                             CurveCase { -60.0f, 12, 0.05f },
                             CurveCase { -120.0f, 12, 1.0e-30f },
                             CurveCase { -120.0f, 12, 0.0f },
                             CurveCase { -120.0f, 12, -0.5f },
                             CurveCase { 1.0f, 0, 1.0f } })
        EXPECT_NEAR (mw::ui::levelPositionToDb (row.position, row.topDb, unity), row.db, 1.0e-4f) << "position " << row.position << ", top " << row.topDb;
}

TEST (LevelCurve, TheTwoCurvesAreInverse)
{
    // Each level is taken to a position and back for several range tops; the result must be within
    // a thousandth of a dB.
    for (int top : { 3, 6, 12, 24 })
        for (float db : { -119.0f, -60.0f, -18.0f, -0.1f, 0.0f, 0.5f, 2.9f })
            EXPECT_NEAR (mw::ui::levelPositionToDb (mw::ui::levelDbToPosition (db, top, 0.5f), top, 0.5f), db, 1.0e-3f) << db << " dB, top " << top;
}

TEST (LevelCurve, UnityAtTheTopGivesFiniteLevels)
{
    // With unity at 1.0 the span above unity has no width; positions at and past the top must
    // still give a finite level.
    for (float position : { 0.5f, 1.0f, 2.0f })
        EXPECT_TRUE (std::isfinite (mw::ui::levelPositionToDb (position, 12, 1.0f))) << position;
}
} // namespace
