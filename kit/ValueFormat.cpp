#include "ValueFormat.h"

#include "ParameterText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace mw::ui
{
namespace
{
    constexpr juce::juce_wchar typographicMinus = 0x2212;
    const juce::String infinitySign = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

    // Levels at or below this read as silence: the band level parameter's floor.
    constexpr float silenceDb = qm::bandLevelMinDb;
    constexpr float percentPerUnit = 100.0f;

    juce::String wholePercentText (float fraction)
    {
        return juce::String (juce::roundToInt (fraction * percentPerUnit));
    }

    bool isDigit (juce::juce_wchar character)
    {
        return character >= '0' && character <= '9';
    }

    // The characters a number can be written with: a decimal comma counts as a point and the
    // typographic minus as a minus; every other character is dropped. Like every step of the
    // readers, one pass into a buffer sized once, so that even a pasted megabyte reads at once.
    std::string numberCharacters (const juce::String& text)
    {
        std::string kept;
        kept.reserve (text.getNumBytesAsUTF8());

        for (auto remaining = text.getCharPointer(); ! remaining.isEmpty();)
        {
            auto character = remaining.getAndAdvance();

            if (character == ',')
                character = '.';
            else if (character == typographicMinus)
                character = '-';

            if (isDigit (character) || character == '+' || character == '-' || character == '.' || character == 'e' || character == 'E')
                kept += static_cast<char> (character);
        }

        return kept;
    }

    // The number at the start of the kept characters as the framework's reader takes it (a sign,
    // digits with at most one point, an exponent), in a form that reader reads right:
    // - It counts digits beyond its precision into an exponent of its own, which it writes with
    //   three digits only when no exponent follows, so a mantissa of more than a thousand digits
    //   would read as a wrong finite number. An exponent always follows here.
    // - It accumulates an exponent in an int, which a long run of exponent digits overflows. Any
    //   exponent of five digits or more is far beyond the double range, so it is shortened to
    //   9999, which reads the same (out of range above, zero below).
    std::string numberForReader (const std::string& kept)
    {
        constexpr size_t longestExponent = 4;
        const std::string outOfRangeExponent ("9999");
        const auto isSign = [] (char character)
        { return character == '+' || character == '-'; };

        std::string number;
        number.reserve (kept.size() + 2);
        size_t next = 0;

        if (next < kept.size() && isSign (kept[next]))
            number += kept[next++];

        for (bool point = false; next < kept.size() && (isDigit (kept[next]) || (kept[next] == '.' && ! point)); ++next)
        {
            point = point || kept[next] == '.';
            number += kept[next];
        }

        number += 'e';

        if (next == kept.size() || (kept[next] != 'e' && kept[next] != 'E'))
            return number + '0';

        ++next;

        if (next < kept.size() && isSign (kept[next]))
            number += kept[next++];

        while (next < kept.size() && kept[next] == '0')
            ++next;

        const auto digitsStart = next;

        while (next < kept.size() && isDigit (kept[next]))
            ++next;

        if (next - digitsStart > longestExponent)
            return number + outOfRangeExponent;

        return number.append (kept, digitsStart, next - digitsStart);
    }

    double readDouble (const std::string& number)
    {
        return juce::CharacterFunctions::getDoubleValue (juce::CharPointer_ASCII (number.c_str()));
    }

    std::optional<float> parsePercent (const juce::String& text)
    {
        if (auto number = parseNumber (text))
            return *number / percentPerUnit;

        return std::nullopt;
    }
} // namespace

std::optional<float> parseNumber (const juce::String& text)
{
    const auto kept = numberCharacters (text);

    if (std::none_of (kept.begin(), kept.end(), [] (char character)
                      { return isDigit (character); }))
        return std::nullopt;

    const auto number = readDouble (numberForReader (kept));

    if (! std::isfinite (number))
        return std::nullopt;

    // A number past the float range still means "as far as it goes": the caller clamps it to the
    // parameter's range, which an infinite float would survive only by luck.
    constexpr auto largestFloat = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largestFloat, largestFloat, number));
}

std::optional<float> parseDecibels (const juce::String& text)
{
    const auto lowered = text.trim().toLowerCase();

    if (lowered.contains ("inf") || lowered.contains (infinitySign))
        return silenceDb;

    return parseNumber (text);
}

//==============================================================================
// Where a format shows a value by the same rule as the parameter's own text (frequencies, whole
// hertz, percent, band levels, and the level curve), the core's function serves both. Two stay
// apart because the rules differ: decibelFormat rounds to the tenth before it chooses the sign, so
// nothing ever reads "+0.0 dB" or "-0.0 dB", where the gain parameters' text signs by the unrounded
// value; and parseDecibels rejects text without a number and applies no range, where the band level
// parameter's reader takes such text as 0 dB and clamps.
ValueFormat decibelFormat()
{
    return {
        [] (float value)
        {
            // Rounded to the tenth that the text shows before the sign is chosen.
            constexpr float tenthsPerDecibel = 10.0f;
            auto rounded = std::round (value * tenthsPerDecibel) / tenthsPerDecibel;

            // Negative zero shows as plain zero, never as "-0.0".
            if (rounded == 0.0f)
                rounded = 0.0f;

            return (rounded > 0.0f ? "+" : "") + juce::String (rounded, 1) + " dB";
        },
        [] (float value)
        { return juce::String (value, 1); },
        [] (const juce::String& text)
        { return parseNumber (text); }
    };
}

ValueFormat percentFormat()
{
    return {
        [] (float value)
        { return qm::percentToText (value, 0); },
        [] (float value)
        { return wholePercentText (value); },
        [] (const juce::String& text)
        { return parsePercent (text); }
    };
}

ValueFormat percentOrMonoFormat()
{
    auto format = percentFormat();
    format.display = [] (float value)
    { return formatPercentOrMono (value); };
    return format;
}

ValueFormat levelDecibelFormat()
{
    return {
        [] (float value)
        { return qm::levelDbToText (value, 0); },
        [] (float value)
        { return value <= silenceDb ? juce::String ("-inf") : juce::String (value, 1); },
        [] (const juce::String& text)
        { return parseDecibels (text); }
    };
}

ValueFormat frequencyOrOffFormat (bool allowOff)
{
    return {
        [allowOff] (float value)
        { return formatHzOrOff (allowOff, value); },
        [] (float value)
        { return juce::String (juce::roundToInt (value)); },
        [allowOff] (const juce::String& text) -> std::optional<float>
        {
            if (allowOff && text.trim().equalsIgnoreCase ("off"))
                return 0.0f;

            return parseNumber (text);
        }
    };
}

//==============================================================================
juce::String formatPercentOrMono (float fraction)
{
    // Below half a percent, which would show as 0 %, the spread is as good as none.
    constexpr float monoBelow = 0.005f;

    if (fraction < monoBelow)
        return "mono";

    return qm::percentToText (fraction, 0);
}

juce::String formatHzOrOff (bool allowOff, float hz)
{
    if (allowOff && juce::roundToInt (hz) == 0)
        return "off";

    return qm::hzToText (hz, 0);
}

juce::String formatFrequency (float hz)
{
    return qm::frequencyToText (hz, 0);
}

//==============================================================================
std::optional<float> parseFrequencyText (const juce::String& text)
{
    constexpr float hertzPerKiloHertz = 1000.0f;
    // The digits and separators (a comma as a point), and whether a "k" stands anywhere.
    std::string digits;
    digits.reserve (text.getNumBytesAsUTF8());
    bool kilo = false;
    bool anyDigit = false;

    for (auto remaining = text.getCharPointer(); ! remaining.isEmpty();)
    {
        const auto character = remaining.getAndAdvance();

        if (isDigit (character))
        {
            digits += static_cast<char> (character);
            anyDigit = true;
        }
        else if (character == '.' || character == ',')
        {
            digits += '.';
        }
        else if (juce::CharacterFunctions::toLowerCase (character) == 'k')
        {
            kilo = true;
        }
    }

    if (! anyDigit)
        return std::nullopt;

    auto hz = static_cast<float> (readDouble (numberForReader (digits)));

    if (kilo)
        hz *= hertzPerKiloHertz;

    // Checked after the scaling: a number just inside the float range overflows when it is
    // multiplied up to hertz, and an infinite frequency turns into NaN in a caller's constraint.
    if (! std::isfinite (hz))
        return std::nullopt;

    return hz;
}

juce::String formatFrequencyForEdit (float hz)
{
    constexpr float hertzPerKiloHertz = 1000.0f;

    if (hz < hertzPerKiloHertz)
        return juce::String (juce::roundToInt (hz));

    return juce::String (hz / hertzPerKiloHertz, 2) + "k";
}

juce::String formatSeconds (float seconds)
{
    constexpr float millisecondsPerSecond = 1000.0f;
    // Three significant digits up to 100 s: "1.50 s", "12.0 s".
    constexpr float twoDecimalsBelow = 10.0f;

    if (seconds < 1.0f)
        return juce::String (juce::roundToInt (seconds * millisecondsPerSecond)) + " ms";

    return juce::String (seconds, seconds < twoDecimalsBelow ? 2 : 1) + " s";
}

ValueFormat numberFormat (int decimals)
{
    return {
        [decimals] (float value)
        { return juce::String (value, decimals); },
        [decimals] (float value)
        { return juce::String (value, decimals); },
        [] (const juce::String& text)
        { return parseNumber (text); }
    };
}

ValueFormat integerFormat()
{
    return {
        [] (float value)
        { return juce::String (juce::roundToInt (value)); },
        [] (float value)
        { return juce::String (juce::roundToInt (value)); },
        [] (const juce::String& text)
        { return parseNumber (text); }
    };
}

ValueFormat bitsFormat()
{
    return {
        [] (float value)
        { return juce::String (value, 1) + " bit"; },
        [] (float value)
        { return juce::String (value, 1); },
        [] (const juce::String& text)
        { return parseNumber (text); }
    };
}

ValueFormat hertzFormat()
{
    return {
        [] (float value)
        {
            // Slow rates keep their hundredths: "0.25 Hz".
            return juce::String (value, value < 1.0f ? 2 : 1) + " Hz";
        },
        [] (float value)
        { return juce::String (value, 2); },
        [] (const juce::String& text)
        { return parseNumber (text); }
    };
}

ValueFormat millisecondsFormat()
{
    return {
        [] (float value)
        { return juce::String (value, 1) + " ms"; },
        [] (float value)
        { return juce::String (value, 1); },
        [] (const juce::String& text)
        { return parseNumber (text); }
    };
}

ValueFormat secondsFormat()
{
    return {
        [] (float value)
        { return formatSeconds (value); },
        [] (float value)
        { return juce::String (value, 2); },
        [] (const juce::String& text) -> std::optional<float>
        {
            constexpr float millisecondsPerSecond = 1000.0f;
            const auto number = parseNumber (text);

            if (number.has_value() && text.trim().toLowerCase().endsWith ("ms"))
                return *number / millisecondsPerSecond;

            return number;
        }
    };
}

ValueFormat ratioFormat()
{
    const auto ratioText = [] (float value)
    { return juce::String (juce::roundToInt (value)) + "x"; };

    return {
        ratioText,
        ratioText,
        [] (const juce::String& text)
        { return parseNumber (text.trim().trimCharactersAtEnd ("xX")); }
    };
}

ValueFormat choiceFormat (juce::StringArray names)
{
    const auto nameAt = [names] (float value)
    {
        if (names.isEmpty())
            return juce::String();

        return names[juce::jlimit (0, names.size() - 1, juce::roundToInt (value))];
    };

    return {
        nameAt,
        nameAt,
        [names] (const juce::String& text) -> std::optional<float>
        {
            const auto typed = text.trim();

            for (int index = 0; index < names.size(); ++index)
                if (typed.equalsIgnoreCase (names[index]))
                    return static_cast<float> (index);

            return parseNumber (text);
        }
    };
}

ValueFormat frequencyFormat()
{
    return {
        [] (float value)
        { return formatFrequency (value); },
        [] (float value)
        { return formatFrequencyForEdit (value); },
        [] (const juce::String& text)
        { return parseFrequencyText (text); }
    };
}

//==============================================================================
float levelDbToPosition (float db, int topDb, float unityPosition)
{
    return qm::levelDbToPosition (db, topDb, unityPosition);
}

float levelPositionToDb (float position, int topDb, float unityPosition)
{
    return qm::levelPositionToDb (position, topDb, unityPosition);
}
} // namespace mw::ui
