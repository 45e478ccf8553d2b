#include "ParameterText.h"

#include <cmath>

namespace qm
{
namespace
{
    const juce::String minusSign = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
    const juce::String infinitySign = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

    // Below unity a level curve falls 60 dB per decade of position.
    constexpr double dbPerDecade = 60.0;
    // The band level parameter's range on the level curve: 0 dB in the middle, +24 dB at the top.
    constexpr int bandLevelTopDb = static_cast<int> (bandLevelMaxDb);
    constexpr float bandLevelUnity = 0.5f;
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

    const auto rounded = std::round (valueDb * 10.0f) / 10.0f;

    if (juce::approximatelyEqual (rounded, 0.0f))
        return "0.0 dB";

    return (rounded > 0.0f ? juce::String ("+") : minusSign) + juce::String (std::abs (rounded), 1) + " dB";
}

float levelDbFromText (const juce::String& text)
{
    auto cleaned = text.trim().toLowerCase().replace (minusSign, "-").replace ("db", "").trim();

    if (cleaned.contains ("inf") || cleaned.contains (infinitySign))
        return bandLevelMinDb;

    return juce::jlimit (bandLevelMinDb, bandLevelMaxDb, cleaned.getFloatValue());
}

float levelDbToPosition (float db, int topDb, float unityPosition)
{
    if (db <= bandLevelMinDb)
        return 0.0f;

    if (db <= 0.0f)
        return unityPosition * static_cast<float> (std::pow (10.0, static_cast<double> (db) / dbPerDecade));

    return unityPosition + (1.0f - unityPosition) * db / static_cast<float> (juce::jmax (topDb, 1));
}

float levelPositionToDb (float position, int topDb, float unityPosition)
{
    if (position <= 0.0f)
        return bandLevelMinDb;

    if (position < unityPosition)
        return juce::jmax (bandLevelMinDb,
                           static_cast<float> (dbPerDecade * std::log10 (static_cast<double> (position) / static_cast<double> (unityPosition))));

    // With unity at the very top there is no range above it to divide by.
    if (unityPosition >= 1.0f)
        return 0.0f;

    return juce::jmin ((position - unityPosition) / (1.0f - unityPosition) * static_cast<float> (juce::jmax (topDb, 1)), bandLevelMaxDb);
}

float bandLevelTo0To1 (float, float, float valueDb)
{
    return std::min (levelDbToPosition (valueDb, bandLevelTopDb, bandLevelUnity), 1.0f);
}

float bandLevelFrom0To1 (float, float, float normalised)
{
    return levelPositionToDb (normalised, bandLevelTopDb, bandLevelUnity);
}

float bandLevelSnapToLegal (float, float, float valueDb)
{
    return juce::jlimit (bandLevelMinDb, bandLevelMaxDb, valueDb);
}
} // namespace qm
