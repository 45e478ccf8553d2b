// The quillhost executable as a user runs it: its outputs, and a one-line error and a non-zero exit
// for every kind of bad input.
#include "HostTestSupport.h"
#include "host/AudioFileReader.h"
#include "host/FloatWavWriter.h"
#include "host/TestSignal.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    /** A scratch folder holding a short stereo test signal, a file that is not audio and a
        file that is not a preset. */
    struct CommandLineFiles : public ::testing::Test
    {
        void SetUp() override
        {
            juce::String error;
            ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.25), 48000.0, error)) << error;
            ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
        }

        ScratchFolder scratch;
        const juce::File input = scratch.file ("in.wav");
        const juce::File output = scratch.file ("out.wav");
        const juce::File notAudio = scratch.file ("junk.wav");
        const juce::File state = scratch.file ("state.vstpreset");
    };

    TEST_F (CommandLineFiles, DescribePrintsIdentityBypassLatencyAndParameters)
    {
        const auto result = runQuillhost ({ "describe", bundlePath }, Stream::standardOutput);
        ASSERT_EQ (result.exitCode, 0);

        for (const auto* expected : { "Name:       Quillmont",
                                      "Vendor:     Kelo Vanta",
                                      "Version:    " QUILLMONT_VERSION_STRING,
                                      "Bypass:     \"Bypass\"",
                                      "Latency:    0 samples at 48000 Hz",
                                      "Parameters: 38",
                                      "Band 2 Spread",
                                      "Output Limiter" })
            EXPECT_TRUE (result.text.contains (expected)) << expected << "\n"
                                                          << result.text;

        EXPECT_TRUE (result.text.contains ("Fx") && result.text.contains ("Spatial"));
    }

    TEST_F (CommandLineFiles, RenderWritesTheOutputAndReportsLatencyAndPeaks)
    {
        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), output.getFullPathName(), "--block", "100", "--set", "Band 2 Width=50 %" },
                                          Stream::standardOutput);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        EXPECT_TRUE (result.text.contains ("Latency:     0 samples")) << result.text;
        EXPECT_TRUE (result.text.contains ("Input peak:")) << result.text;
        EXPECT_TRUE (result.text.contains ("Output peak:")) << result.text;
        EXPECT_TRUE (result.text.contains ("Parameter:   Band 2 Width = 50 %")) << result.text;
        EXPECT_TRUE (result.text.contains (output.getFullPathName())) << result.text;

        juce::String error;
        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->samples.getNumChannels(), 2);
        EXPECT_EQ (written->samples.getNumSamples(), 12000);
        EXPECT_EQ (written->sampleRate, 48000.0);
    }

    TEST_F (CommandLineFiles, StateSavedWithSettingsLoadsBackIntoANewInstance)
    {
        const auto saved = runQuillhost ({ "state", "save", bundlePath, state.getFullPathName(), "--set", "Crossover 2=1.5 kHz", "--set", "Limiter=Off" },
                                         Stream::standardOutput);
        ASSERT_EQ (saved.exitCode, 0) << saved.text;
        EXPECT_TRUE (state.existsAsFile());

        const auto loaded = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardOutput);
        ASSERT_EQ (loaded.exitCode, 0) << loaded.text;
        EXPECT_TRUE (loaded.text.contains ("Crossover 2                 1.50 kHz")) << loaded.text;
        EXPECT_TRUE (loaded.text.contains ("Output Limiter              Off")) << loaded.text;
    }

    /** A preset file saved by quillhost with 35 bytes of its component state overwritten, starting
        with the size byte of the root's property count, which the plug-in's checks refuse. */
    juce::MemoryBlock damageComponentState (const juce::MemoryBlock& presetFile)
    {
        constexpr const char rootType[] = "Parameters";
        constexpr size_t damagedBytes = 35;
        auto damaged = presetFile;
        const auto* bytes = static_cast<const char*> (damaged.getData());

        for (size_t i = 0; i + sizeof (rootType) + damagedBytes <= damaged.getSize(); ++i)
        {
            if (memcmp (bytes + i, rootType, sizeof (rootType)) == 0)
            {
                memset (static_cast<char*> (damaged.getData()) + i + sizeof (rootType), 0xff, damagedBytes);
                return damaged;
            }
        }

        ADD_FAILURE() << "no component state in the preset file";
        return damaged;
    }

    TEST_F (CommandLineFiles, StateLoadReportsAStateThePlugInRefused)
    {
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, state.getFullPathName(), "--set", "Band 2 Width=40 %" }, Stream::standardError).exitCode, 0);
        juce::MemoryBlock saved;
        ASSERT_TRUE (state.loadFileAsData (saved));
        const auto damaged = damageComponentState (saved);
        ASSERT_TRUE (state.replaceWithData (damaged.getData(), damaged.getSize()));

        const auto result = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardError);

        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.text.startsWith ("quillhost: Quillmont refused the state in " + state.getFullPathName())) << result.text;
        EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << result.text;
    }

    TEST_F (CommandLineFiles, StateLoadTakesAStateThatEqualsTheOneAnInstanceStartsWith)
    {
        // Loading changes nothing here, as a refused state would not: the host must still tell that
        // the plug-in took it.
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, state.getFullPathName() }, Stream::standardError).exitCode, 0);

        const auto result = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardOutput);

        EXPECT_EQ (result.exitCode, 0) << result.text;
        EXPECT_TRUE (result.text.startsWith ("Loaded state from ")) << result.text;
    }

    TEST_F (CommandLineFiles, ToneWritesAStereoTestSignal)
    {
        const auto result = runQuillhost ({ "tone", output.getFullPathName(), "--rate", "44100", "--seconds", "0.5" }, Stream::standardOutput);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        juce::String error;
        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->samples.getNumChannels(), 2);
        EXPECT_EQ (written->samples.getNumSamples(), 22050);
        EXPECT_EQ (written->sampleRate, 44100.0);

        // Some side content for the plug-in to work on, at a level that leaves headroom.
        float sideEnergy = 0.0f;

        for (int i = 0; i < written->samples.getNumSamples(); ++i)
            sideEnergy += std::abs (written->samples.getSample (0, i) - written->samples.getSample (1, i));

        EXPECT_GT (sideEnergy, 0.0f);
        EXPECT_LT (written->samples.getMagnitude (0, written->samples.getNumSamples()), 1.0f);
    }

    //==============================================================================
    struct ErrorCase
    {
        const char* label;
        /** 2 for a wrong command line, 1 for bad input or a failure of the plug-in. */
        int exitCode;
        std::function<juce::StringArray (const CommandLineFiles&)> arguments;
        const char* expectedText;
    };

    void PrintTo (const ErrorCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    const ErrorCase errorCases[] {
        { "MissingInput", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.scratch.file ("missing.wav").getFullPathName(), f.output.getFullPathName() }; },
          "no such input file" },
        { "UnreadableInput", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.notAudio.getFullPathName(), f.output.getFullPathName() }; },
          "as a WAV or AIFF file" },
        { "UnknownParameter", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--set", "Band 5 Width=50 %" }; },
          "unknown parameter \"Band 5 Width\"" },
        { "ValueAboveRange", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--set", "Input=+30 dB" }; },
          "value +30 dB is out of range for \"Input\" (-20.0 dB .. +20.0 dB)" },
        { "PlainNumberOutOfRange", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--set", "Band 2 Spread=150" }; },
          "value 150 is out of range for \"Band 2 Spread\" (0 % .. 100 %)" },
        { "UnreadableValue", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "state", "save", bundlePath, f.state.getFullPathName(), "--set", "Limiter=maybe" }; },
          "\"maybe\" is not a value of \"Output Limiter\"" },
        { "SettingWithoutValue", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "state", "save", bundlePath, f.state.getFullPathName(), "--set", "Limiter" }; },
          "expected Name=value" },
        { "MissingBundle", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "describe", f.scratch.file ("None.vst3").getFullPathName() }; },
          "no such VST3 bundle" },
        { "BundleThatIsNoModule", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "describe", f.notAudio.getFullPathName() }; },
          "not a loadable VST3 module" },
        { "MissingStateFile", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "state", "load", bundlePath, f.scratch.file ("missing.vstpreset").getFullPathName() }; },
          "no such state file" },
        { "StateFileThatIsNoPreset", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "state", "load", bundlePath, f.notAudio.getFullPathName() }; },
          "junk.wav is not a well-formed VST3 preset: it holds 9 bytes" },
        { "UnwritableOutput", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.scratch.file ("no/such/folder/out.wav").getFullPathName() }; },
          "no such folder" },
        { "BlockSizeZero", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--block", "0" }; },
          "--block needs a whole number" },
        { "RateNotANumber", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--rate", "fast" }; },
          "--rate needs a number" },
        { "RateTooLow", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--rate", "100" }; },
          "sample rate 100 Hz is outside" },
        { "RateZero", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--rate", "0" }; },
          "sample rate 0 Hz is outside" },
        { "MissingArguments", 2, [] (const CommandLineFiles&)
          { return juce::StringArray { "render", bundlePath }; },
          "usage: quillhost render" },
        { "StressWithoutBundle", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "stress", f.scratch.file ("None.vst3").getFullPathName() }; },
          "no such VST3 bundle" },
        { "NoCommand", 2, [] (const CommandLineFiles&)
          { return juce::StringArray {}; },
          "no command given" },
        { "ToneOfZeroSeconds", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "tone", f.output.getFullPathName(), "--seconds", "0" }; },
          "--seconds must lie above 0" },
        { "UnknownCommand", 2, [] (const CommandLineFiles&)
          { return juce::StringArray { "play", bundlePath }; },
          "unknown command \"play\"" },
        { "UnknownOption", 2, [] (const CommandLineFiles&)
          { return juce::StringArray { "describe", bundlePath, "--fast", "1" }; },
          "unknown option --fast" },
        { "RenderOutputOfAnotherFormat", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.scratch.file ("out.mp3").getFullPathName() }; },
          "out.mp3\" would be written as a WAV file: give it the extension .wav" },
        { "ToneOutputOfAnotherFormat", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "tone", f.scratch.file ("tone.flac").getFullPathName() }; },
          "give it the extension .wav" },
        { "StateFileOfAnotherFormat", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "state", "save", bundlePath, f.scratch.file ("state.json").getFullPathName() }; },
          "would be written as a VST3 preset: give it the extension .vstpreset" },
        { "ScreenshotOfAnotherFormat", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "editor", bundlePath, "--screenshot", f.scratch.file ("shot.jpg").getFullPathName() }; },
          "would be written as a PNG image: give it the extension .png" },
    };

    struct CommandLineErrors : public CommandLineFiles, public ::testing::WithParamInterface<ErrorCase>
    {
    };

    TEST_P (CommandLineErrors, PrintOneLineAndExitNonZero)
    {
        const auto result = runQuillhost (GetParam().arguments (*this), Stream::standardError);

        EXPECT_EQ (result.exitCode, GetParam().exitCode);
        EXPECT_TRUE (result.text.startsWith ("quillhost: ")) << result.text;
        EXPECT_TRUE (result.text.contains (GetParam().expectedText)) << result.text;
        EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n"
                                                                 << result.text;
        EXPECT_FALSE (output.existsAsFile()) << "a failed render left an output file";

        // Hidden files too: a temporary file beside the output would be one.
        juce::StringArray files;

        for (const auto& entry : juce::RangedDirectoryIterator (scratch.folder, false, "*", juce::File::findFilesAndDirectories))
            files.add (entry.getFile().getFileName());

        files.sort (false);
        EXPECT_EQ (files.joinIntoString (", "), "in.wav, junk.wav") << "a failed command left a file";
    }

    INSTANTIATE_TEST_SUITE_P (BadInput, CommandLineErrors, ::testing::ValuesIn (errorCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
