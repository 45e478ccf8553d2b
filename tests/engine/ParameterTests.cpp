/*
 * Checks the processor's host-facing surface. The full parameter list is compared row by row
 * against the qm::expected table in host order, and the crossover-frequency and band-level ranges
 * are checked for their shape. The text each qm formatting function gives the host is checked, and
 * so is the parsing of level text back to dB. Further checks cover the bus layouts accepted and
 * the program, MIDI and tail answers, which must stay fixed whatever a host calls. Parameters are
 * looked up by ID through the processor's value tree state.
 */
#include "ExpectedParameters.h"
#include "ParameterText.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Built from a single code point to match the exact character the formatters put before negative
// values, wherever the expected text shows it.
const juce::String minus = juce::String::charToString (static_cast<juce::juce_wchar> (0x2212));
// Paired with minus, it forms the text expected for the lowest level, at -120 dB and anything
// below.
const juce::String infinity = juce::String::charToString (static_cast<juce::juce_wchar> (0x221e));

// Looks the parameter up by ID in the processor's value tree state; the tests below pass only IDs
// listed in the expected table.
juce::RangedAudioParameter* findParameter (QuillmontAudioProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getParameter (id);
}
} // namespace

TEST (ParameterSet, MatchesTheHostTableInOrder)
{
    QuillmontAudioProcessor processor;
    const auto& hostOrder = processor.getParameters();
    // The host list, the static ID list and the expected table must be the same length, so one
    // index walks all three together.
    ASSERT_EQ (hostOrder.size(), qm::expected::numParameters);
    ASSERT_EQ (QuillmontAudioProcessor::getParameterIDs().size(), hostOrder.size());

    for (int index = 0; index < hostOrder.size(); ++index)
    {
        const auto& row = qm::expected::parameters[index];
        SCOPED_TRACE (row.id);

        // Each host parameter must be a value-tree-state Parameter, so its ID and version hint can
        // be read and checked.
        auto* parameter = dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*> (hostOrder[index]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (QuillmontAudioProcessor::getParameterIDs()[index], row.id);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.minimum);
        EXPECT_FLOAT_EQ (range.end, row.maximum);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The default is held normalised, so it is mapped back to plain units before it is
        // compared with the table.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        // Each hyphen in the table's default text is swapped for minus before comparing, so
        // displayed defaults must use that character.
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (row.defaultText).replace ("-", minus));
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
    }

    // The host's bypass parameter must be the very object registered under the ID Bypass.
    EXPECT_EQ (processor.getBypassParameter(), findParameter (processor, "Bypass"));
}

TEST (ParameterSet, CrossoverSkewCentresOnTheGeometricMean)
{
    QuillmontAudioProcessor processor;
    // Freq 2 is one of the crossover frequencies; its range is skewed so the normalised midpoint
    // falls at the geometric mean of its ends.
    auto* frequency = findParameter (processor, "Freq 2");
    const auto& range = frequency->getNormalisableRange();

    // 741.6 Hz = sqrt (25 * 22000) before the 1 Hz snap, 742 Hz after it.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 741.6f, 0.1f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (range.convertFrom0to1 (0.5f)), 742.0f);
}

TEST (ParameterSet, BandLevelMaps)
{
    QuillmontAudioProcessor processor;
    const auto& range = findParameter (processor, "Band Gain (Post) 1")->getNormalisableRange();

    // The upper half is linear in dB, 0.5 to 1.0 giving 0 to 24 dB with 12 at 0.75, while the
    // lower half falls to -18.06 dB at 0.25 and already reaches the -120 dB floor at 0.004.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.75f), 12.0f);
    EXPECT_NEAR (range.convertFrom0to1 (0.25f), -18.06f, 0.01f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.004f), -120.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), -120.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 24.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.0f), 0.5f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (-120.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (24.0f), 1.0f);
    // Values outside -120 to 24 dB are clamped to the nearer end.
    EXPECT_FLOAT_EQ (range.snapToLegalValue (30.0f), 24.0f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (-300.0f), -120.0f);

    // Typed in through the host: +30 dB is stored as +24 dB.
    auto* level = findParameter (processor, "Band Gain (Post) 2");
    level->setValueNotifyingHost (level->getValueForText ("+30 dB"));
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (level->getValue()), 24.0f);

    // Normalised round trips stay within 0.001 dB across the range, from just above the floor to
    // just below the top.
    for (float db : { -119.0f, -60.0f, -18.0f, -0.5f, 0.0f, 3.0f, 23.5f })
        EXPECT_NEAR (range.convertFrom0to1 (range.convertTo0to1 (db)), db, 1.0e-3f) << db;
}

struct TextCase
{
    // Called with a plain value and a maximum length of 100.
    std::function<juce::String (float, int)> function;
    float value;
    juce::String expected;
};

void PrintTo (const TextCase& textCase, std::ostream* os)
{
    *os << textCase.value << " -> " << textCase.expected.toStdString();
}

class ValueToText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (ValueToText, GivesTheHostText)
{
    const auto& textCase = GetParam();
    // From the table: level and gain text show one decimal with no sign at zero, so -0.04 gives
    // 0.0 dB and 0.05 gives +0.1 dB. Frequencies below 1000 Hz show whole hertz, and 999.6 gives
    // 1000 Hz. From 1 kHz they show two decimals in kHz, so 9999 Hz gives 10.00 kHz, and at 12 kHz
    // one decimal. Percent values 0.125 and 0.126 give 12 % and 13 %. The bypass and on/off
    // switches flip at 0.5.
    EXPECT_EQ (textCase.function (textCase.value, 100), textCase.expected) << textCase.value;
}

INSTANTIATE_TEST_SUITE_P (
    ParameterTexts,
    ValueToText,
    ::testing::Values (
        TextCase { qm::levelDbToText, -120.0f, minus + infinity + " dB" },
        TextCase { qm::levelDbToText, -300.0f, minus + infinity + " dB" },
        TextCase { qm::levelDbToText, -0.04f, "0.0 dB" },
        TextCase { qm::levelDbToText, 0.05f, "+0.1 dB" },
        TextCase { qm::levelDbToText, -3.0f, minus + "3.0 dB" },
        TextCase { qm::levelDbToText, 6.0f, "+6.0 dB" },
        TextCase { qm::levelDbToText, -12.5f, minus + "12.5 dB" },
        TextCase { qm::gainDbToText, 0.0f, "0.0 dB" },
        TextCase { qm::gainDbToText, 0.04f, "0.0 dB" },
        TextCase { qm::gainDbToText, 0.1f, "+0.1 dB" },
        TextCase { qm::gainDbToText, 3.0f, "+3.0 dB" },
        TextCase { qm::gainDbToText, -20.0f, "-20.0 dB" },
        TextCase { qm::frequencyToText, 999.4f, "999 Hz" },
        TextCase { qm::frequencyToText, 999.6f, "1000 Hz" },
        TextCase { qm::frequencyToText, 1000.0f, "1.00 kHz" },
        TextCase { qm::frequencyToText, 1200.0f, "1.20 kHz" },
        TextCase { qm::frequencyToText, 9999.0f, "10.00 kHz" },
        TextCase { qm::frequencyToText, 12000.0f, "12.0 kHz" },
        TextCase { qm::frequencyToText, 12345.0f, "12.3 kHz" },
        TextCase { qm::hzToText, 120.4f, "120 Hz" },
        TextCase { qm::sourceMonoBelowToText, 19.9f, "Off" },
        TextCase { qm::sourceMonoBelowToText, 20.0f, "20 Hz" },
        TextCase { qm::percentToText, 0.125f, "12 %" },
        TextCase { qm::percentToText, 0.126f, "13 %" },
        TextCase { qm::bypassToText, 0.5f, "Bypassed" },
        TextCase { qm::bypassToText, 0.49f, "Enabled" },
        TextCase { qm::onOffToText, 0.5f, "On" },
        TextCase { qm::onOffToText, 0.0f, "Off" }));

TEST (ParameterTexts, LevelDbFromText)
{
    const std::pair<juce::String, float> cases[] {
        { "-inf", -120.0f },
        { minus + infinity, -120.0f },
        { "INF dB", -120.0f },
        { "  +3.5 dB  ", 3.5f },
        { "6DB", 6.0f },
        { "abc", 0.0f },
        { "-200", -120.0f },
        { "+30", 24.0f },
        { minus + "12.5 dB", -12.5f },
    };

    // Parsing ignores surrounding spaces and the case of the unit. It reads -inf, INF dB and minus
    // with infinity alike as the -120 dB floor, clamps numbers to -120 and 24 dB, and gives 0 dB
    // for text with no number.
    for (const auto& [text, expected] : cases)
        EXPECT_FLOAT_EQ (qm::levelDbFromText (text), expected) << text;
}

TEST (ProcessorFrame, BusLayouts)
{
    QuillmontAudioProcessor processor;
    using Set = juce::AudioChannelSet;

    // Builds a layout of one input bus and one output bus with the given channel sets.
    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout result;
        result.inputBuses.add (in);
        result.outputBuses.add (out);
        return result;
    };

    // Only a stereo output is accepted, fed by a mono or stereo input; a disabled or surround
    // input, or a mono or quadraphonic output, is refused.
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::create5point1(), Set::stereo())));
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout (Set::stereo(), Set::quadraphonic())));
}

TEST (ProcessorFrame, FixedAnswersStayFixedWhateverTheHostDoes)
{
    // One program named "Default", no MIDI and no tail, from a fresh instance on through every call
    // a host might expect to change them; the latency of the high-quality modes is no tail either.
    struct Row
    {
        const char* name;
        std::function<void (QuillmontAudioProcessor&)> hostCall;
    };

    QuillmontAudioProcessor processor;
    juce::MemoryBlock savedState;
    // Captured before any host call, so the last row can restore the state of a fresh instance.
    processor.getStateInformation (savedState);

    // Converts a plain value through the parameter's own range and sets it, notifying the host.
    const auto setPlain = [] (QuillmontAudioProcessor& p, const char* id, float value)
    {
        auto* parameter = findParameter (p, id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    for (const auto& row : { Row { "fresh", [] (QuillmontAudioProcessor&) {} },
                             Row { "another program chosen", [] (QuillmontAudioProcessor& p)
                                   { p.setCurrentProgram (3); } },
                             Row { "the program renamed", [] (QuillmontAudioProcessor& p)
                                   { p.changeProgramName (0, "Mine"); } },
                             Row { "prepared at 96 kHz in both high-quality modes", [&setPlain] (QuillmontAudioProcessor& p)
                                   {
                                       setPlain (p, "Crossover HQ", 1.0f);
                                       setPlain (p, "Spread HQ", 1.0f);
                                       p.prepareToPlay (96000.0, 256);
                                       // Both high-quality modes at 96 kHz give a non-zero
                                       // latency, which the checks below show is not reported as
                                       // tail.
                                       EXPECT_GT (p.getLatencySamples(), 0);
                                   } },
                             Row { "a block processed", [] (QuillmontAudioProcessor& p)
                                   {
                                       juce::AudioBuffer<float> buffer (2, 256);
                                       buffer.clear();
                                       juce::MidiBuffer midi;
                                       p.processBlock (buffer, midi);
                                   } },
                             Row { "a saved state restored", [&savedState] (QuillmontAudioProcessor& p)
                                   { p.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize())); } } })
    {
        SCOPED_TRACE (row.name);
        // The rows run in order on one processor, so each row is checked on top of every call made
        // before it.
        row.hostCall (processor);

        EXPECT_EQ (processor.getName(), "Quillmont");
        EXPECT_EQ (processor.getNumPrograms(), 1);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_EQ (processor.getProgramName (0), "Default");
        EXPECT_FALSE (processor.acceptsMidi());
        EXPECT_FALSE (processor.producesMidi());
        EXPECT_FALSE (processor.isMidiEffect());
        EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    }
}
