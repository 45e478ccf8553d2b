#pragma once

#include <juce_core/juce_core.h>

namespace qm
{
// Value-to-text functions of the host parameters. Each takes the plain value and a maximum length
// (ignored, as the host's own text fields decide how much they show).
juce::String bypassToText (float value, int maximumLength);
juce::String onOffToText (float value, int maximumLength);
juce::String gainDbToText (float value, int maximumLength);
juce::String frequencyToText (float value, int maximumLength);
juce::String hzToText (float value, int maximumLength);
juce::String sourceMonoBelowToText (float value, int maximumLength);
juce::String percentToText (float value, int maximumLength);

/** Band level in dB as text: -120 dB and below read as minus infinity; signs use U+2212. */
juce::String levelDbToText (float valueDb, int maximumLength);

/** Reads a band level typed by a user: "-inf", "INF dB", the minus-infinity sign, "+3.5 dB", "6DB".
    Text without a number reads as 0 dB; the result is clamped to [-120, 24]. */
float levelDbFromText (const juce::String& text);

// The band level range: 0 dB at the middle of the normalised range, the upper half linear up to
// +24 dB, the lower half falling 60 dB per decade of the normalised value down to -120 dB (silence).
static constexpr float bandLevelMinDb = -120.0f;
static constexpr float bandLevelMaxDb = 24.0f;

float bandLevelTo0To1 (float rangeStart, float rangeEnd, float valueDb);
float bandLevelFrom0To1 (float rangeStart, float rangeEnd, float normalised);
float bandLevelSnapToLegal (float rangeStart, float rangeEnd, float valueDb);
} // namespace qm
