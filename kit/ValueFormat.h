#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace mw::ui
{
/** How a value field shows and reads a parameter's plain value: the readout text, the text a
    text box starts with when the user begins typing, and the reader of typed text. A reader
    returns no value for text it cannot read, and never a value that is not finite; it applies no
    range, as the field clamps to the parameter's own.
*/
struct ValueFormat
{
    std::function<juce::String (float)> display;
    std::function<juce::String (float)> edit;
    std::function<std::optional<float> (const juce::String&)> parse;
};

/** Gains: "+3.0 dB", "0.0 dB", "-6.3 dB"; typed text reads through `parseNumber`. */
ValueFormat decibelFormat();

/** Fractions 0 to 1 as whole percent: "50 %"; typed 50, "50 %" and "50%" read as 0.5. */
ValueFormat percentFormat();

/** `percentFormat` showing "mono" below half a percent. */
ValueFormat percentOrMonoFormat();

/** Band levels in dB with minus infinity at -120 dB and below; typed "-inf" or an infinity sign
    reads as -120.
*/
ValueFormat levelDecibelFormat();

/** Whole hertz; with `allowOff`, zero shows and reads as "off". */
ValueFormat frequencyOrOffFormat (bool allowOff);

/** Reads a number from typed text: surrounding units, letters and spaces are ignored, a decimal
    comma counts as a point, and a typographic minus (U+2212) as a minus. No value for text without
    a digit or a number out of double range; a number beyond float range reads as the largest
    float of its sign.
*/
std::optional<float> parseNumber (const juce::String& text);

/** `parseNumber`, except that text holding "inf" (any case) or the infinity sign reads as -120 dB. */
std::optional<float> parseDecibels (const juce::String& text);

juce::String formatPercentOrMono (float fraction);
juce::String formatHzOrOff (bool allowOff, float hz);

/** "440 Hz", then from 1 kHz "2.50 kHz", and from 10 kHz "12.0 kHz". */
juce::String formatFrequency (float hz);

/** The frequency typed into a frequency field, in Hz: the digits and decimal separators of the text
    (a comma counts as a point) read as one number, times 1000 when the text holds a "k" anywhere.
    Every other character is dropped, the sign included, so "-500" reads 500, "2.5 kHz" 2500 and
    "1e3" 13. No value for text without a digit or for a frequency beyond the float range.
*/
std::optional<float> parseFrequencyText (const juce::String& text);

/** The text a frequency box starts with: whole hertz below 1 kHz ("440"), above it kilohertz with
    two decimals and a "k" ("2.50k"), which `parseFrequencyText` reads back.
*/
juce::String formatFrequencyForEdit (float hz);

/** Durations: below a second as whole milliseconds ("250 ms"), above it seconds with three
    significant digits up to 100 s ("1.50 s", "12.0 s").
*/
juce::String formatSeconds (float seconds);

//==============================================================================
// Further formats for any product of the kit. Each shows a unit, starts its text box without the
// unit (the ratio format keeps its "x") and reads typed text through `parseNumber` or a reader
// built on it.

/** A plain number with a fixed count of decimals, on display and in the text box. */
ValueFormat numberFormat (int decimals);

/** Whole numbers ("3"), halves rounded to even. */
ValueFormat integerFormat();

/** Bit depths: "16.0 bit". */
ValueFormat bitsFormat();

/** Hertz with decimals: "0.50 Hz" below 1 Hz, "2.0 Hz" above; for rates rather than audio
    frequencies.
*/
ValueFormat hertzFormat();

/** Milliseconds with one decimal: "12.5 ms". */
ValueFormat millisecondsFormat();

/** Values in seconds shown by `formatSeconds`; typed text ending in "ms" reads as milliseconds,
    anything else as seconds.
*/
ValueFormat secondsFormat();

/** Whole ratios with an "x": "4x"; typed "4x", "4X" and "4" read 4. */
ValueFormat ratioFormat();

/** Choice indices shown as names. The value rounds to the nearest index, limited to the list; typed
    text matching a name (ignoring case) gives its index, any other text is read as an index
    through `parseNumber`. The text box starts with the name, which reads back as its index.
*/
ValueFormat choiceFormat (juce::StringArray names);

/** Audio frequencies in the compact style of the frequency fields: `formatFrequency` on display,
    `formatFrequencyForEdit` in the box and `parseFrequencyText` for typed text.
*/
ValueFormat frequencyFormat();

//==============================================================================
/** The position (0 to 1, and beyond 1 for levels above the top) of a level on a dial that puts
    0 dB at `unityPosition` and `topDb` at 1: logarithmic below unity, 60 dB per decade of
    position; linear above it. -120 dB and below sit at 0. A `topDb` below 1 counts as 1.
*/
float levelDbToPosition (float db, int topDb, float unityPosition);

/** The inverse of `levelDbToPosition`, limited to [-120, 24] dB. */
float levelPositionToDb (float position, int topDb, float unityPosition);
} // namespace mw::ui
