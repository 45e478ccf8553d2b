// How the host reads "Name=value" settings against the parameters of the built plug-in.
#include "HostTestSupport.h"
#include "host/ParameterValues.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    struct ValueCase
    {
        const char* label;
        const char* setting;
        const char* readBack; // the parameter's text afterwards; nullptr when the setting must fail
    };

    void PrintTo (const ValueCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const ValueCase valueCases[] {
        // Value texts, as the parameters show them or close to it.
        { "PercentText", "Band 2 Spread=15 %", "15 %" },
        { "PercentTextWithoutBlank", "Band 3 Width=40%", "40 %" },
        { "KilohertzText", "Crossover 2=1.2 kHz", "1.20 kHz" },
        // 1234.5 Hz, which the frequency's steps of 1 Hz take to 1235 Hz, as they take "1234.5".
        { "KilohertzTextWithMoreDecimals", "Crossover 2=1.2345 kHz", "1.24 kHz" },
        { "HalfAKilohertzShownInHertz", "Crossover 2=0.5 kHz", "500 Hz" },
        { "HertzTextShownAsKilohertz", "Crossover 1=1200 Hz", "1.20 kHz" },
        { "HertzText", "Crossover 1=999 Hz", "999 Hz" },
        { "GainTextWithFewerDecimals", "Input=+3 dB", "+3.0 dB" },
        { "SwitchWord", "Output Limiter=Off", "Off" },
        { "SwitchWordInOtherCase", "Band 1 Solo=on", "On" },
        { "BypassWord", "Bypass=Bypassed", "Bypassed" },
        { "MinusInfinityLevel", "Band 1 Level=-inf dB", "\xe2\x88\x92\xe2\x88\x9e dB" },
        { "OffBelowTwentyHertz", "Source Mono Below=Off", "Off" },
        // Numbers without a unit, in the unit the parameter's text shows (percent, dB, Hz, 0 and 1
        // for a switch), as the editor's text boxes read them, up to and including the ends of the
        // range.
        { "BareNumberInPercent", "Band 2 Width=50", "50 %" },
        { "BareNumberWithDecimalsInPercent", "Band 2 Spread=15.0", "15 %" },
        { "BareNumberBelowOneIsUnderOnePercent", "Band 2 Spread=0.6", "1 %" },
        { "BareNumberAtTopOfPercentRange", "Master Width=100", "100 %" },
        { "BareNumberAtBottomOfPercentRange", "Spread Amount=0", "0 %" },
        { "BareNumberInDecibels", "Input=-6", "-6.0 dB" },
        { "PlainFrequency", "Crossover 3=8000", "8.00 kHz" },
        { "PlainSwitchOn", "Output Limiter=1", "On" },
        { "PlainSwitchOff", "Output Limiter=0", "Off" },
        { "TopOfSnappedRange", "Crossover 1=22000", "22.0 kHz" },
        { "BottomOfSnappedRange", "Crossover 1=25", "25 Hz" },
        { "TopOfGainRange", "Output=20", "+20.0 dB" },
        { "TopOfLevelRange", "Band 4 Level=24", "+24.0 dB" },
        { "BottomOfLevelRange", "Band 4 Level=-120", "\xe2\x88\x92\xe2\x88\x9e dB" },
        // Parameter IDs work as names.
        { "IdInsteadOfName", "Freq 3=2000", "2.00 kHz" },
        { "IdOfTheSpreadMonoBelow", "Mono Below=150", "150 Hz" },
        // Out of range or unreadable: the setting fails and nothing changes.
        { "PercentAboveRange", "Band 2 Width=150", nullptr },
        { "PercentJustAboveRange", "Master Width=100.6", nullptr },
        { "PercentBelowRange", "Band 2 Spread=-1", nullptr },
        { "AboveTopOfSnappedRange", "Crossover 1=22001", nullptr },
        { "BelowBottomOfSnappedRange", "Crossover 1=24", nullptr },
        { "SwitchAboveOne", "Output Limiter=2", nullptr },
        { "SwitchBelowZero", "Output Limiter=-0.1", nullptr },
        { "LevelBelowMinusInfinity", "Band 4 Level=-200", nullptr },
        { "LevelAboveTop", "Band 4 Level=24.5", nullptr },
        // However far outside: the range's ends are found at any distance.
        { "GainATrillionAboveRange", "Input=1e12", nullptr },
        { "GainFarAboveRange", "Input=1e17", nullptr },
        { "GainFarBelowRange", "Input=-1e39", nullptr },
        { "PercentFarAboveRange", "Band 2 Width=1e14", nullptr },
        { "FrequencyFarAboveRange", "Crossover 1=1e38", nullptr },
        { "FrequencyWithItsUnitFarAboveRange", "Crossover 3=1e19 Hz", nullptr },
        // Beyond the largest double: infinity, which no range holds.
        { "NumberBeyondTheLargestDouble", "Band 2 Width=1e99999999999999999999", nullptr },
        { "NegativeNumberBeyondTheLargestDouble", "Input=-1e400 dB", nullptr },
        // A long exponent of zero is still zero.
        { "ZeroWithALongExponent", "Band 2 Width=0e99999999999999999999", "0 %" },
        // A switch takes 0 or 1 and nothing between.
        { "SwitchHalfway", "Bypass=0.5", nullptr },
        { "SwitchNearlyOff", "Output Limiter=0.4", nullptr },
        { "SwitchOneWithDecimals", "Output Limiter=1.0", "On" },
        { "SwitchOneWithAnExponent", "Band 1 Solo=1e0", "On" },
        { "TextAboveRange", "Input=+30 dB", nullptr },
        { "TextInWrongUnit", "Crossover 1=200 %", nullptr },
        { "Word", "Input=loud", nullptr },
        // A text that is not wholly a number and a unit: its start is no value of its own.
        { "HexadecimalNumber", "Input=0x10", nullptr },
        { "NumberAndAWord", "Input=3 loud", nullptr },
        // Digits after a word: a level's own parser drops "dB" and would read the number after it.
        { "WordBeforeALongExponent", "Band 1 Level=dB1e99999999999999999999", nullptr },
        // Exponents, with and without the unit.
        { "NumberWithAnExponent", "Crossover 2=1e3", "1.00 kHz" },
        { "NumberWithAnExponentAndItsUnit", "Crossover 2=1e3 Hz", "1.00 kHz" },
        { "NumberWithANegativeExponentAndItsUnit", "Input=-25e-1 dB", "-2.5 dB" },
        { "Empty", "Input=", nullptr },
        { "UnknownName", "Band 5 Width=50 %", nullptr },
    };

    struct SettingsFromText : public ::testing::TestWithParam<ValueCase>
    {
    };

    TEST_P (SettingsFromText, ReadBackOrFailWithoutChange)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto& testCase = GetParam();
        const auto before = currentValueTexts (*instance);
        juce::String error;
        const auto applied = applySettings (*instance, { testCase.setting }, error);

        if (testCase.readBack == nullptr)
        {
            EXPECT_FALSE (applied.has_value());
            EXPECT_TRUE (error.isNotEmpty());
            EXPECT_EQ (error.indexOfChar ('\n'), -1);
            EXPECT_EQ (currentValueTexts (*instance), before);
            return;
        }

        ASSERT_TRUE (applied.has_value()) << error;
        const auto name = juce::String (testCase.setting).upToFirstOccurrenceOf ("=", false, false);
        auto* parameter = findParameter (*instance, name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String::fromUTF8 (testCase.readBack));
    }

    INSTANTIATE_TEST_SUITE_P (HostedParameters, SettingsFromText, ::testing::ValuesIn (valueCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST (SettingsFromBareNumbers, APercentParameterTakesTheNumberInPercentAtFullPrecision)
    {
        // The value lands where the number says, not on the middle of the values its text shows.
        struct Case
        {
            const char* name;
            const char* number;
            float value;
        };

        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        for (const auto& [name, number, value] : { Case { "Band 2 Spread", "12.3", 0.123f },
                                                   Case { "Spread Amount", "99.9", 0.999f },
                                                   Case { "Band 4 Width", "37", 0.37f },
                                                   Case { "Master Width", "0", 0.0f } })
        {
            juce::String error;
            const auto setting = juce::String (name) + "=" + number;
            ASSERT_TRUE (applySettings (*instance, { setting }, error).has_value()) << setting << ": " << error;
            EXPECT_NEAR (parameterNamed (*instance, name).getValue(), value, 1.0e-6f) << setting;
        }
    }

    TEST (SettingsFromKilohertz, AWholeNumberOfKilohertzLandsOnThatFrequency)
    {
        // "5 kHz" names 5000 Hz, although the parameter shows it with two decimals.
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        auto& crossover = parameterNamed (*instance, "Crossover 3");

        for (int kilohertz = 1; kilohertz <= 22; ++kilohertz)
        {
            juce::String error;
            const auto setting = "Crossover 3=" + juce::String (kilohertz) + " kHz";
            ASSERT_TRUE (applySettings (*instance, { setting }, error).has_value()) << setting << ": " << error;
            EXPECT_EQ (crossover.getCurrentValueAsText(), juce::String (static_cast<double> (kilohertz), kilohertz < 10 ? 2 : 1) + " kHz") << setting;
        }
    }

    //==============================================================================
    struct NumberWithUnit
    {
        const char* label;
        const char* parameter;
        /** The number as typed, and the same number with a unit the parameter shows. */
        const char* number;
        const char* withUnit;
    };

    void PrintTo (const NumberWithUnit& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    // Each kind of parameter, at numbers with more decimals than its text shows, where rounding to
    // the text would land elsewhere.
    const NumberWithUnit numbersWithUnits[] {
        { "Spread", "Band 1 Spread", "5.7", "5.7 %" },
        { "SpreadWithoutBlank", "Band 3 Spread", "0.4", "0.4%" },
        { "SpreadAmount", "Spread Amount", "33.3", "33.3 %" },
        { "Width", "Band 2 Width", "37.6", "37.6 %" },
        { "MasterWidth", "Master Width", "99.4", "99.4 %" },
        { "Gain", "Input", "-3.27", "-3.27 dB" },
        { "GainWithPlus", "Output", "1.55", "+1.55 dB" },
        { "LevelBelowUnity", "Band 2 Level", "-7.34", "-7.34 dB" },
        { "LevelAboveUnity", "Band 3 Level", "12.345", "+12.345 dB" },
        { "FrequencyInHertz", "Crossover 1", "137.4", "137.4 Hz" },
        { "FrequencyInKilohertz", "Crossover 2", "1234.6", "1.2346 kHz" },
        { "HighFrequencyInKilohertz", "Crossover 3", "6251", "6.251 kHz" },
        { "FrequencyShownInKilohertzTypedInHertz", "Crossover 3", "6251", "6251 Hz" },
        { "MonoBelow", "Spread Mono Below", "87.6", "87.6 Hz" },
        { "SourceMonoBelow", "Source Mono Below", "45.5", "45.5 Hz" },
        { "SourceMonoBelowWhereItShowsOff", "Source Mono Below", "10", "10 Hz" },
        { "FrequencyWithAnExponent", "Crossover 2", "1.2346e3", "1.2346e3 Hz" },
    };

    struct SameNumberWithOrWithoutUnit : public ::testing::TestWithParam<NumberWithUnit>
    {
        /** The state file that `state save` writes with the one setting. */
        juce::MemoryBlock savedState (const juce::String& setting)
        {
            const auto file = scratch.file ("state.vstpreset");
            const auto result = runQuillhost ({ "state", "save", QUILLMONT_VST3_BUNDLE, file.getFullPathName(), "--set", setting }, Stream::standardError);
            EXPECT_EQ (result.exitCode, 0) << setting << ": " << result.text;

            juce::MemoryBlock data;
            EXPECT_TRUE (file.loadFileAsData (data));
            file.deleteFile();
            return data;
        }

        ScratchFolder scratch;
    };

    TEST_P (SameNumberWithOrWithoutUnit, SavesTheSameState)
    {
        // The state holds each value at full precision: a value rounded to what its text shows
        // would save other bytes.
        const auto& testCase = GetParam();
        const auto name = juce::String (testCase.parameter) + "=";
        const auto withoutUnit = savedState (name + testCase.number);
        const auto withUnit = savedState (name + testCase.withUnit);

        EXPECT_EQ (withUnit, withoutUnit);
        EXPECT_GT (withUnit.getSize(), 0u);

        // And the number moved the parameter from its default.
        EXPECT_NE (withUnit, savedState ("Bypass=Enabled"));
    }

    INSTANTIATE_TEST_SUITE_P (HostedParameters, SameNumberWithOrWithoutUnit, ::testing::ValuesIn (numbersWithUnits), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    TEST (SettingsFromNumbersWithUnits, EveryParameterTakesANumberWithItsUnitAsTheNumberAlone)
    {
        // Across the range of every parameter whose texts show numbers, at numbers with one to
        // three decimals more than the text shows, and in kHz where a frequency shows it.
        constexpr int numbersPerParameter = 97;
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);
        int compared = 0;

        for (auto* parameter : instance->getParameters())
        {
            // The unit and the numbers at the ends of the range as its texts show them; a level
            // shows minus infinity at the bottom, so its numbers start where a number shows.
            juce::String unit;
            std::optional<double> bottom, top;

            constexpr int steps = 1000;

            for (int i = 0; i <= steps; ++i)
            {
                const auto text = parameter->getText (static_cast<float> (i) / steps, 64).replace (juce::String::charToString (0x2212), "-");
                const auto number = text.initialSectionContainingOnly ("+-.0123456789");

                if (! number.containsAnyOf ("0123456789"))
                    continue;

                const auto shownUnit = text.substring (number.length()).trim();
                const auto isKilohertz = shownUnit == "kHz";
                unit = isKilohertz ? juce::String ("Hz") : shownUnit;
                bottom = bottom.value_or (number.getDoubleValue() * (isKilohertz ? 1000.0 : 1.0));
                top = number.getDoubleValue() * (isKilohertz ? 1000.0 : 1.0);
            }

            if (! bottom.has_value())
                continue; // a switch: its texts are words

            const auto name = parameter->getName (1024);

            for (int i = 0; i < numbersPerParameter; ++i)
            {
                const auto decimals = 1 + i % 3;
                const auto number = juce::String (*bottom + (*top - *bottom) * (i + 0.37) / numbersPerParameter, decimals);
                juce::StringArray withUnits { number + " " + unit, number + unit };

                if (unit == "Hz")
                    withUnits.add (juce::String (number.getDoubleValue() / 1000.0, decimals + 3) + " kHz");

                juce::String plainError;
                const auto plain = normalisedValueForText (*parameter, number, plainError);

                for (const auto& text : withUnits)
                {
                    juce::String error;
                    const auto value = normalisedValueForText (*parameter, text, error);
                    EXPECT_EQ (value, plain) << name << ": \"" << text << "\" (" << error << ") against \"" << number << "\" (" << plainError << ")";
                    ++compared;
                }
            }
        }

        EXPECT_GT (compared, 0);
    }

    TEST (SettingsFromPrintedTexts, EveryValueTextThePlugInPrintsIsTakenBackThroughTheCommandLine)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        // Each parameter's text as describe prints it, and every text it shows at a thousand steps
        // across its range (narrow runs such as "10.0 kHz" included), each set back by --set in one
        // command, which prints every setting as it lands.
        constexpr int steps = 1000;
        const ScratchFolder scratch;
        juce::StringArray arguments { "state", "save", QUILLMONT_VST3_BUNDLE, scratch.file ("state.vstpreset").getFullPathName() };
        juce::StringArray expected;

        for (auto* parameter : instance->getParameters())
        {
            juce::StringArray texts { parameter->getCurrentValueAsText() };

            for (int step = 0; step <= steps; ++step)
                texts.addIfNotAlreadyThere (parameter->getText (static_cast<float> (step) / steps, 1024));

            const auto name = parameter->getName (1024);

            for (const auto& text : texts)
            {
                arguments.addArray ({ "--set", name + "=" + text });
                expected.add (name + " = " + text);
            }
        }

        const auto result = runQuillhost (arguments, Stream::standardOutput);

        if (result.exitCode != 0)
            FAIL() << runQuillhost (arguments, Stream::standardError).text;

        const auto lines = juce::StringArray::fromLines (result.text.trimEnd());
        ASSERT_EQ (lines.size(), expected.size() + 1) << result.text; // and "Saved ... bytes"

        constexpr int mismatchesShown = 20;
        int mismatches = 0;

        for (int i = 0; i < expected.size() && mismatches < mismatchesShown; ++i)
            if (lines[i] != expected[i])
                ADD_FAILURE() << "set \"" << expected[i] << "\", got \"" << lines[i] << "\" (" << ++mismatches << ")";
    }

} // namespace
} // namespace qm::host::test
