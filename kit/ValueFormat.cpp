#include "ValueFormat.h"

#include "ParameterText.h"

#include <cmath>
#include <limits>

namespace mw::ui
{
namespace
{
    const juce::String typographicMinus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
    const juce::String infinitySign = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

    // Levels at or below this read as silence: the band level parameter's floor.
    constexpr float silenceDb = qm::bandLevelMinDb;
    constexpr float highestLevelDb = qm::bandLevelMaxDb;
    // Below unity a level dial falls 60 dB per decade of position.
    constexpr double dbPerDecade = 60.0;
    constexpr float percentPerUnit = 100.0f;

    juce::String wholePercentText (float fraction)
    {
        return juce::String (juce::roundToInt (fraction * percentPerUnit));
    }

    // The framework's number reader accumulates an exponent in an int, which a long run of exponent
    // digits overflows. Any exponent of five digits or more is far beyond the double range, so it
    // is shortened to 9999: the reading is the same (out of range above, zero below) without the
    // overflow.
    juce::String limitExponentDigits (const juce::String& number)
    {
        constexpr int longestExponent = 4;
        const juce::String outOfRangeExponent ("9999");
        juce::String result;
        auto remaining = number.getCharPointer();

        while (! remaining.isEmpty())
        {
            const auto character = remaining.getAndAdvance();
            result += juce::String::charToString (character);

            if (character != 'e' && character != 'E')
                continue;

            if (*remaining == '+' || *remaining == '-')
                result += juce::String::charToString (remaining.getAndAdvance());

            while (*remaining == '0')
                ++remaining;

            juce::String digits;
            while (remaining.isDigit())
                digits += juce::String::charToString (remaining.getAndAdvance());

            result += digits.length() > longestExponent ? outOfRangeExponent : digits;
        }

        return result;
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
    const auto kept = text.trim()
                          .replace (",", ".")
                          .replace (typographicMinus, "-")
                          .retainCharacters ("0123456789+-.eE");

    if (! kept.containsAnyOf ("0123456789"))
        return std::nullopt;

    const auto number = limitExponentDigits (kept).getDoubleValue();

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
        { return wholePercentText (value) + " %"; },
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

    return wholePercentText (fraction) + " %";
}

juce::String formatHzOrOff (bool allowOff, float hz)
{
    const auto whole = juce::roundToInt (hz);

    if (allowOff && whole == 0)
        return "off";

    return juce::String (whole) + " Hz";
}

juce::String formatFrequency (float hz)
{
    constexpr float kiloHertz = 1000.0f;
    constexpr float tenKiloHertz = 10000.0f;

    if (hz < kiloHertz)
        return juce::String (juce::roundToInt (hz)) + " Hz";

    // Three significant digits either side of 10 kHz: "2.50 kHz", "12.0 kHz".
    return juce::String (hz / kiloHertz, hz < tenKiloHertz ? 2 : 1) + " kHz";
}

//==============================================================================
std::optional<float> parseFrequencyText (const juce::String& text)
{
    constexpr float hertzPerKiloHertz = 1000.0f;
    const auto lowered = text.trim().toLowerCase();
    const auto digits = lowered.retainCharacters ("0123456789.,").replace (",", ".");

    if (! digits.containsAnyOf ("0123456789"))
        return std::nullopt;

    auto hz = static_cast<float> (digits.getDoubleValue());

    if (lowered.containsChar ('k'))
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
    if (db <= silenceDb)
        return 0.0f;

    if (db <= 0.0f)
        return unityPosition * static_cast<float> (std::pow (10.0, static_cast<double> (db) / dbPerDecade));

    return unityPosition + (1.0f - unityPosition) * db / static_cast<float> (juce::jmax (topDb, 1));
}

float levelPositionToDb (float position, int topDb, float unityPosition)
{
    if (position <= 0.0f)
        return silenceDb;

    if (position < unityPosition)
        return juce::jmax (silenceDb,
                           static_cast<float> (dbPerDecade * std::log10 (static_cast<double> (position) / static_cast<double> (unityPosition))));

    // With unity at the very top there is no range above it to divide by.
    if (unityPosition >= 1.0f)
        return 0.0f;

    return juce::jmin ((position - unityPosition) / (1.0f - unityPosition) * static_cast<float> (juce::jmax (topDb, 1)), highestLevelDb);
}
} // namespace mw::ui
