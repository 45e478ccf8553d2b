#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace qm::host
{
/** Finds a hosted parameter by its host-visible name, or by the string ID that the plug-in gave it
    (JUCE's VST3 client turns that ID into the VST3 parameter number). Names are matched first,
    case-insensitively. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& nameOrId);

/** The normalised value that a text stands for, or nothing with a one-line reason in errorMessage.

    A number is read in the unit of the parameter's value text, as the editor's text boxes read it,
    with or without that unit, and the same number gives the same value either way: percent for
    widths, spreads and amounts ("50" and "50 %" are 50 %), dB for gains and levels, Hz for
    frequencies (also where the text shows kHz: "1.2 kHz" is "1200"), 0 and 1 for switches. It goes
    to the plug-in's own parser at full precision and must lie inside the parameter's range, however
    far outside it lies (one beyond the largest double too); a switch takes 0 or 1 and nothing
    between. The number is read whole by readLeadingNumber, never by the framework's parser. A word
    must read as one of the parameter's own value texts: "On", "Bypassed", "-inf dB".
*/
std::optional<float> normalisedValueForText (const juce::AudioProcessorParameter& parameter,
                                             const juce::String& text,
                                             juce::String& errorMessage);

/** Applies settings of the form "Name=value" on the message thread; stops at the first bad one with
    a one-line reason. Returns the settings as applied, one "Name = text" line each. */
std::optional<juce::StringArray> applySettings (juce::AudioProcessor& processor,
                                                const juce::StringArray& settings,
                                                juce::String& errorMessage);

} // namespace qm::host
