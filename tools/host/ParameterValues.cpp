#include "ParameterValues.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qm::host
{
namespace
{
    /** A value text split into its leading number and its unit or word, in a canonical form. */
    struct ValueText
    {
        bool hasNumber = false;
        double number = 0.0;
        /** Half a step of the text's last decimal, in the canonical unit: the rounding it hides. */
        double tolerance = 0.0;
        juce::String unit;
    };

    juce::String canonicalText (const juce::String& text)
    {
        return text.trim()
            .toLowerCase()
            .replace (juce::String::charToString (0x2212), "-")
            .replace ("inf", juce::String::charToString (0x221e));
    }

    /** Reads a text as a number (readLeadingNumber's: a sign, digits with at most one point, an
        exponent) and what follows it. A number alone and a number with its unit read alike, and a
        text that is not wholly a number and a unit ("0x10", "3 loud") keeps the rest as its unit,
        which no parameter shows. */
    ValueText readValueText (const juce::String& text)
    {
        const auto canonical = canonicalText (text).toStdString();
        const auto number = readLeadingNumber (canonical);
        ValueText result;

        if (! number.has_value())
        {
            result.unit = juce::String::fromUTF8 (canonical.c_str()).removeCharacters (" ");
            return result;
        }

        result.hasNumber = true;
        result.number = number->value;
        result.tolerance = 0.5 * std::pow (10.0, number->lastDigitPower);
        result.unit = juce::String::fromUTF8 (canonical.c_str() + number->length).removeCharacters (" ");

        // A unit prefixed with "k" is the same unit a thousand times over ("kHz" and "Hz").
        if (result.unit.length() > 1 && result.unit.startsWithChar ('k'))
        {
            result.number *= 1000.0;
            result.tolerance *= 1000.0;
            result.unit = result.unit.substring (1);
        }

        return result;
    }

    float parsePlain (const juce::AudioProcessorParameter& parameter, double number)
    {
        return parameter.getValueForText (juce::String (number, 12));
    }

    /** The boundary between numbers for which test is false and those for which it is true, given
        one of each; test must be monotonic between them. */
    template <typename Test>
    double boundaryBetween (double falseAt, double trueAt, Test test)
    {
        // Ninety halvings reach the precision of a double from any starting distance.
        for (int i = 0; i < 90 && std::abs (trueAt - falseAt) > 1.0e-12 * std::max (1.0, std::abs (trueAt)); ++i)
        {
            const auto middle = 0.5 * (falseAt + trueAt);
            (test (middle) ? trueAt : falseAt) = middle;
        }

        return trueAt;
    }

    /** Whether a plain number that the plug-in's parser maps onto an end of the range lies inside the
        range, or was clamped there. The parser may also snap to an interval that the host cannot see:
        the last step of the parser's staircase gives the interval, and snapping rounds to the nearest
        step, so the end value lies half an interval beyond the number where the last step starts. */
    bool liesInsideRange (const juce::AudioProcessorParameter& parameter, double number, bool atTop)
    {
        const auto endValue = atTop ? 1.0f : 0.0f;
        const auto inward = atTop ? -1.0 : 1.0;
        const auto atEnd = [&] (double x)
        { return parsePlain (parameter, x) == endValue; };

        // Walk inward in growing steps to a number that the parser maps off the end, as far as a
        // trillion beyond zero on the other side: past the number's own size, so that a number far
        // outside the range is measured as closely as one just outside it.
        auto inside = number;
        const auto farthestStep = 2.0 * std::abs (number) + 1.0e12;

        for (double step = std::max (1.0e-6, std::abs (number) * 1.0e-6); atEnd (inside); step *= 2.0)
        {
            if (step > farthestStep)
                return true; // the parser maps everything to one value: nothing to clamp
            inside = number + inward * step;
        }

        // Where the end value starts, and the value of the step next to it.
        const auto edge = boundaryBetween (inside, number, atEnd);
        const auto nextValue = parsePlain (parameter, edge + inward * 1.0e-9 * std::max (1.0, std::abs (edge)));
        const auto reachesNext = [&] (double x)
        { return atTop ? parsePlain (parameter, x) >= nextValue : parsePlain (parameter, x) <= nextValue; };

        // A switch has no step between its two ends to measure: take its values one apart, as the
        // plug-in's switches are.
        auto interval = 1.0;

        if (nextValue != 1.0f - endValue)
        {
            auto beyondNext = inside;

            for (double step = std::abs (edge - inside); reachesNext (beyondNext) && step < 1.0e12; step *= 2.0)
                beyondNext = edge + inward * step;

            interval = std::abs (edge - boundaryBetween (beyondNext, edge, reachesNext));
        }

        const auto endOfRange = edge - inward * 0.5 * interval;
        // The parser reads floats: its steps start within a few float steps of where they should.
        const auto slack = std::max (4.0e-7 * std::max (1.0, std::abs (endOfRange)), 0.05 * interval);

        return atTop ? number <= endOfRange + slack : number >= endOfRange - slack;
    }

    /** How many of a number typed without a unit make one of the plug-in's plain units: 100 for a
        parameter that shows its fraction of one as a percentage, as the editor's percent boxes read
        typed numbers ("50" is 50 %); 1 for the others, whose texts show the plain value in its own
        unit (dB; Hz, also where they show kHz) or as words (a switch's 0 and 1). */
    double typedNumbersPerPlainUnit (const juce::AudioProcessorParameter& parameter)
    {
        for (const auto normalised : { 0.0f, 0.5f, 1.0f })
        {
            const auto shown = readValueText (parameter.getText (normalised, 64));

            if (shown.hasNumber && shown.unit == "%")
                return 100.0;
        }

        return 1.0;
    }

    /** A switch: a parameter whose texts are two words ("Off" and "On", "Enabled" and "Bypassed"),
        which a number names as 0 and 1. The host cannot ask for its steps: JUCE's VST3 client reports
        every parameter that is not marked discrete as continuous. Its ends and quarters show every
        text it has. */
    bool isSwitch (const juce::AudioProcessorParameter& parameter)
    {
        constexpr int points = 4;
        juce::StringArray texts;

        for (int i = 0; i <= points; ++i)
        {
            const auto text = parameter.getText (static_cast<float> (i) / points, 64);

            if (readValueText (text).hasNumber)
                return false;

            texts.addIfNotAlreadyThere (text);
        }

        return texts.size() == 2;
    }

    /** True when the user's text reads as the parameter's display text. */
    bool matches (const ValueText& wanted, const juce::String& displayText)
    {
        const auto shown = readValueText (displayText);

        if (wanted.hasNumber != shown.hasNumber || wanted.unit != shown.unit)
            return false;

        // A tiny slack on top of the rounding covers binary fractions such as 0.05.
        return ! wanted.hasNumber || std::abs (wanted.number - shown.number) <= shown.tolerance * 1.000001;
    }

    juce::String rangeText (const juce::AudioProcessorParameter& parameter)
    {
        return "(" + parameter.getText (0.0f, 64) + " .. " + parameter.getText (1.0f, 64) + ")";
    }

    /** Whether the parameter's value texts show numbers in this unit (canonical: "%", "db", "hz",
        for kilohertz too). */
    bool showsNumbersIn (const juce::AudioProcessorParameter& parameter, const juce::String& unit)
    {
        // The ends and quarters of the range meet every unit the plug-in's texts show: a frequency
        // shows Hz at its bottom and kHz at its top, a level minus infinity at its bottom only.
        constexpr int points = 4;

        for (int i = 0; i <= points; ++i)
        {
            const auto shown = readValueText (parameter.getText (static_cast<float> (i) / points, 64));

            if (shown.hasNumber && shown.unit == unit)
                return true;
        }

        return false;
    }

    /** The normalised value of a number in the unit the parameter's text shows, typed with or
        without that unit, through the plug-in's own parser; nothing with a one-line reason when the
        parser cannot read it or it lies outside the range. */
    std::optional<float> valueOfNumberInShownUnit (const juce::AudioProcessorParameter& parameter,
                                                   double typedNumber,
                                                   const juce::String& text,
                                                   juce::String& errorMessage)
    {
        const auto name = parameter.getName (1024);
        const auto number = typedNumber / typedNumbersPerPlainUnit (parameter);

        // Beyond the largest double: outside every range, and no text for the parser.
        if (! std::isfinite (number))
        {
            errorMessage = "value " + text.trim() + " is out of range for \"" + name + "\" " + rangeText (parameter);
            return std::nullopt;
        }

        // The plug-in's parser takes any number between them as one of the two.
        if (isSwitch (parameter) && number != 0.0 && number != 1.0)
        {
            errorMessage = "\"" + text.trim() + "\" is not a value of \"" + name + "\" " + rangeText (parameter) + ": a switch takes 0 or 1";
            return std::nullopt;
        }

        const auto normalised = parsePlain (parameter, number);

        if (! std::isfinite (normalised))
        {
            errorMessage = "cannot read \"" + text.trim() + "\" as a value of \"" + name + "\"";
            return std::nullopt;
        }

        if ((normalised <= 0.0f || normalised >= 1.0f) && ! liesInsideRange (parameter, number, normalised >= 1.0f))
        {
            errorMessage = "value " + text.trim() + " is out of range for \"" + name + "\" " + rangeText (parameter);
            return std::nullopt;
        }

        return normalised;
    }

    std::optional<float> findWordInDisplayTexts (const juce::AudioProcessorParameter& parameter, const ValueText& wanted)
    {
        const auto steps = parameter.getNumSteps();
        // Continuous parameters are sampled finely enough to meet every word they show.
        const int points = (steps > 1 && steps <= 4096) ? steps : 4097;

        for (int i = 0; i < points; ++i)
        {
            const auto n = static_cast<float> (i) / static_cast<float> (points - 1);

            if (matches (wanted, parameter.getText (n, 64)))
                return n;
        }

        return std::nullopt;
    }
} // namespace

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& nameOrId)
{
    const auto wanted = nameOrId.trim();

    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024).equalsIgnoreCase (wanted))
            return parameter;

    // JUCE's VST3 client numbers each parameter with the hash of its string ID, less the top bit.
    const auto vst3Number = juce::String (static_cast<juce::uint32> (wanted.hashCode()) & 0x7fffffffu);

    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == vst3Number)
                return parameter;

    return nullptr;
}

std::optional<float> normalisedValueForText (const juce::AudioProcessorParameter& parameter,
                                             const juce::String& text,
                                             juce::String& errorMessage)
{
    const auto wanted = readValueText (text);

    // A number alone is read in the unit that the parameter shows; a number in that unit is the
    // number typed without it ("5.7 %" is "5.7", "1.2 kHz" is "1200"), at full precision: not the
    // nearest value that the text shows.
    if (wanted.hasNumber && (wanted.unit.isEmpty() || showsNumbersIn (parameter, wanted.unit)))
        return valueOfNumberInShownUnit (parameter, wanted.number, text, errorMessage);

    // Words ("On", "Bypassed", "-inf dB"): the plug-in's own parser first, whose result counts only
    // when it reads back as the text, then the texts the parameter shows. A number in a unit that
    // the texts do not show, or a word with digits in it, reads as none of them (the plug-in's words
    // hold no digits); nor is it handed to the plug-in's parser, whose number reader would read the
    // digits in it ("dB1e99999999999" is "1e99999999999" to a level's parser).
    if (! wanted.hasNumber && wanted.unit.isNotEmpty() && ! wanted.unit.containsAnyOf ("0123456789"))
    {
        const auto parsed = parameter.getValueForText (text.trim());

        if (std::isfinite (parsed) && matches (wanted, parameter.getText (parsed, 64)))
            return parsed;

        if (auto found = findWordInDisplayTexts (parameter, wanted))
            return found;
    }

    errorMessage = "\"" + text.trim() + "\" is not a value of \"" + parameter.getName (1024) + "\" " + rangeText (parameter);
    return std::nullopt;
}

std::optional<juce::StringArray> applySettings (juce::AudioProcessor& processor,
                                                const juce::StringArray& settings,
                                                juce::String& errorMessage)
{
    juce::StringArray applied;

    for (const auto& setting : settings)
    {
        if (! setting.containsChar ('='))
        {
            errorMessage = "expected Name=value, got \"" + setting + "\"";
            return std::nullopt;
        }

        const auto name = setting.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto valueText = setting.fromFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = findParameter (processor, name);

        if (parameter == nullptr)
        {
            errorMessage = "unknown parameter \"" + name + "\"";
            return std::nullopt;
        }

        const auto value = normalisedValueForText (*parameter, valueText, errorMessage);

        if (! value.has_value())
            return std::nullopt;

        parameter->setValueNotifyingHost (*value);
        applied.add (parameter->getName (1024) + " = " + parameter->getCurrentValueAsText());
    }

    return applied;
}

} // namespace qm::host
