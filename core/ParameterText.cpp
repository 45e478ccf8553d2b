/*
 * Formats plain parameter values as the text the host shows, reads typed band levels back, and
 * maps band levels between dB and the normalised range. The level text, the parser and the mapping
 * share bandLevelMinDb as silence: at or below it a level shows as minus infinity, parses from
 * "inf" and maps to 0.
 */
#include "ParameterText.h"

#include <cmath>

namespace qm
{
namespace
{
    // Built once as single characters, so the formatter writes the same signs that the parser
    // later replaces or looks for.
    const juce::String minusSign = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
    const juce::String infinitySign = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));
} // namespace

juce::String bypassToText (float value, int)
{
    return value >= 0.5f ? "Bypassed" : "Enabled";
}

juce::String onOffToText (float value, int)
{
    return value >= 0.5f ? "On" : "Off";
}

juce::String gainDbToText (float value, int)
{
    // 0.04 dB and below shows without a plus sign, so that a value that reads "0.0" never gets one.
    return (value > 0.04f ? "+" : "") + juce::String (value, 1) + " dB";
}

juce::String frequencyToText (float value, int)
{
    if (value < 1000.0f)
        return juce::String (juce::roundToInt (value)) + " Hz";

    // Two decimals below 10 kHz and one above: 1234 Hz reads "1.23 kHz" and 12345 Hz reads "12.3
    // kHz".
    return juce::String (value / 1000.0f, value < 10000.0f ? 2 : 1) + " kHz";
}

juce::String hzToText (float value, int)
{
    return juce::String (juce::roundToInt (value)) + " Hz";
}

juce::String sourceMonoBelowToText (float value, int)
{
    // Below 20 Hz the source mono filter is switched off.
    return value < 20.0f ? juce::String ("Off") : hzToText (value, 0);
}

juce::String percentToText (float value, int)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + " %";
}

juce::String levelDbToText (float valueDb, int)
{
    if (valueDb <= bandLevelMinDb)
        return minusSign + infinitySign + " dB";

    // Rounds to the one decimal shown before choosing a sign, so -0.04 dB becomes zero and reads
    // "0.0 dB" rather than a signed zero.
    const auto rounded = std::round (valueDb * 10.0f) / 10.0f;

    if (juce::approximatelyEqual (rounded, 0.0f))
        return "0.0 dB";

    return (rounded > 0.0f ? juce::String ("+") : minusSign) + juce::String (std::abs (rounded), 1) + " dB";
}

float levelDbFromText (const juce::String& text)
{
    // Lowercasing comes before removing "db", so "6DB" loses its unit too; the typographic minus
    // becomes ASCII so getFloatValue can read it.
    auto cleaned = text.trim().toLowerCase().replace (minusSign, "-").replace ("db", "").trim();

    if (cleaned.contains ("inf") || cleaned.contains (infinitySign))
        return bandLevelMinDb;

    return juce::jlimit (bandLevelMinDb, bandLevelMaxDb, cleaned.getFloatValue());
}

float bandLevelTo0To1 (float, float, float valueDb)
{
    if (valueDb <= bandLevelMinDb)
        return 0.0f;

    if (valueDb < 0.0f)
        return static_cast<float> (0.5 * std::pow (10.0, static_cast<double> (valueDb) / 60.0));

    return std::min (0.5f + valueDb / 48.0f, 1.0f);
}

float bandLevelFrom0To1 (float, float, float normalised)
{
    if (normalised <= 0.0f)
        return bandLevelMinDb;

    if (normalised < 0.5f)
        return static_cast<float> (std::max (60.0 * std::log10 (2.0 * static_cast<double> (normalised)),
                                             static_cast<double> (bandLevelMinDb)));

    // Upper half: 0.75 gives 0.25 * 2 * 24 = +12 dB, matching 0.5 + 12 / 48 on the way in.
    return std::min ((normalised - 0.5f) * 2.0f * bandLevelMaxDb, bandLevelMaxDb);
}

float bandLevelSnapToLegal (float, float, float valueDb)
{
    return juce::jlimit (bandLevelMinDb, bandLevelMaxDb, valueDb);
}
} // namespace qm
