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
    // The bundle path comes from a build-time define, so every test here runs the plug-in bundle
    // that was just built. The trailing-slash test appends "/" and "//" to it, so it must not
    // already end in one.
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    /** A scratch folder holding a short stereo test signal, a file that is not audio and a
        file that is not a preset. */
    struct CommandLineFiles : public ::testing::Test
    {
        // Runs before each test, so every test and every error case starts from a new scratch
        // folder that holds only the two files written here.
        void SetUp() override
        {
            // writeWavFile fills this on failure, and the ASSERT below streams it, so a failed
            // setup says why.
            juce::String error;
            // 0.25 s at 48000 Hz is 12000 frames. The render test expects exactly that count back.
            // An ASSERT in SetUp stops the test before its body runs.
            ASSERT_TRUE (writeWavFile (input, makeTestSignal (48000.0, 0.25), 48000.0, error)) << error;
            // "not audio" is 9 bytes. The StateFileThatIsNoPreset case expects the message to
            // report that size, so changing this text changes that expectation.
            ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
        }

        // Declared before the File members because members are built in declaration order, and
        // scratch.file() needs the folder to exist already.
        ScratchFolder scratch;
        // SetUp writes only input and notAudio. Output and state stay bare paths, which lets the
        // error test require that only in.wav and junk.wav remain.
        const juce::File input = scratch.file ("in.wav");
        const juce::File output = scratch.file ("out.wav");
        const juce::File notAudio = scratch.file ("junk.wav");
        const juce::File state = scratch.file ("state.vstpreset");
    };

    // Checks the describe report line by line. The padding after each label is part of the match,
    // so changing the column width breaks these checks.
    TEST_F (CommandLineFiles, DescribePrintsIdentityBypassLatencyAndParameters)
    {
        // The chosen stream is the one whose text comes back in result.text. Describe's report
        // goes to standard output.
        const auto result = runQuillhost ({ "describe", bundlePath }, Stream::standardOutput);
        ASSERT_EQ (result.exitCode, 0);

        // Each line is checked on its own. A miss prints the missing line and then the whole
        // report, so several misses show up in one run.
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

        // The two category words are checked separately, which leaves the separator between them
        // unpinned.
        EXPECT_TRUE (result.text.contains ("Fx") && result.text.contains ("Spatial"));
    }

    TEST_F (CommandLineFiles, ABundlePathThatEndsInASlashNamesTheBundle)
    {
        // As shell completion gives a bundle, which is a folder.
        for (const auto& bundle : { bundlePath + "/", bundlePath + "//" })
        {
            // Save runs before load within each pass, so load reads the preset that save wrote
            // with the same bundle spelling. The second pass overwrites out.wav and
            // state.vstpreset.
            const juce::StringArray commands[] { { "describe", bundle },
                                                 { "render", bundle, input.getFullPathName(), output.getFullPathName() },
                                                 { "state", "save", bundle, state.getFullPathName() },
                                                 { "state", "load", bundle, state.getFullPathName() } };

            for (const auto& command : commands)
            {
                // Standard error is captured so that a failing command's message shows up in the
                // failure output.
                const auto result = runQuillhost (command, Stream::standardError);
                EXPECT_EQ (result.exitCode, 0) << command.joinIntoString (" ") << ": " << result.text;
            }
        }
    }

    // One render with an odd block size and a setting whose name and value both contain spaces.
    // The report and the written file are both checked.
    TEST_F (CommandLineFiles, RenderWritesTheOutputAndReportsLatencyAndPeaks)
    {
        // --block 100 splits the 12000 input frames into exactly 120 blocks. The --set value keeps
        // its unit text "50 %".
        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), output.getFullPathName(), "--block", "100", "--set", "Band 2 Width=50 %" },
                                          Stream::standardOutput);
        // ASSERT rather than EXPECT, because the file checks below would only repeat the failure.
        ASSERT_EQ (result.exitCode, 0) << result.text;

        EXPECT_TRUE (result.text.contains ("Latency:     0 samples")) << result.text;
        EXPECT_TRUE (result.text.contains ("Input peak:")) << result.text;
        EXPECT_TRUE (result.text.contains ("Output peak:")) << result.text;
        EXPECT_TRUE (result.text.contains ("Parameter:   Band 2 Width = 50 %")) << result.text;
        // The report names the output by its full path, not the name given on the command line.
        EXPECT_TRUE (result.text.contains (output.getFullPathName())) << result.text;

        juce::String error;
        const auto written = readAudioFile (output, error);
        ASSERT_TRUE (written.has_value()) << error;
        EXPECT_EQ (written->samples.getNumChannels(), 2);
        // 12000 = 0.25 s × 48000, so the render keeps the input's length exactly. This agrees with
        // the zero latency reported above.
        EXPECT_EQ (written->samples.getNumSamples(), 12000);
        EXPECT_EQ (written->sampleRate, 48000.0);
    }

    // Save and load run as separate processes, so the preset file is the only thing carrying the
    // settings across.
    TEST_F (CommandLineFiles, StateSavedWithSettingsLoadsBackIntoANewInstance)
    {
        // "Limiter" is accepted for the parameter that load later reports as "Output Limiter". The
        // UnreadableValue case's message shows the same mapping.
        const auto saved = runQuillhost ({ "state", "save", bundlePath, state.getFullPathName(), "--set", "Crossover 2=1.5 kHz", "--set", "Limiter=Off" },
                                         Stream::standardOutput);
        ASSERT_EQ (saved.exitCode, 0) << saved.text;
        EXPECT_TRUE (state.existsAsFile());

        // A new process, so a fresh instance: anything it reports as set can only have come from
        // the file.
        const auto loaded = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardOutput);
        ASSERT_EQ (loaded.exitCode, 0) << loaded.text;
        // The value given as "1.5 kHz" is reported as "1.50 kHz". The check matches the plug-in's
        // own formatting and column padding, not the text that was typed.
        EXPECT_TRUE (loaded.text.contains ("Crossover 2                 1.50 kHz")) << loaded.text;
        EXPECT_TRUE (loaded.text.contains ("Output Limiter              Off")) << loaded.text;
    }

    /** A preset file saved by quillhost with 35 bytes of its component state overwritten, starting
        with the size byte of the root's property count, which the plug-in's checks refuse. */
    juce::MemoryBlock damageComponentState (const juce::MemoryBlock& presetFile)
    {
        // sizeof counts the terminating zero (10 letters + 1 = 11 bytes), so a match also needs a
        // zero byte right after the name.
        constexpr const char rootType[] = "Parameters";
        // The run of 0xff bytes starts at the byte after that zero.
        constexpr size_t damagedBytes = 35;
        // The damage is done to a copy; the caller's block is left untouched.
        auto damaged = presetFile;
        // A read-only view used for searching. The write below goes through getData() again, which
        // is the non-const pointer.
        const auto* bytes = static_cast<const char*> (damaged.getData());

        // The bound keeps both the comparison and the 35-byte overwrite inside the block. For a
        // 100-byte file the last i tried is 54, since 54 + 11 + 35 = 100.
        for (size_t i = 0; i + sizeof (rootType) + damagedBytes <= damaged.getSize(); ++i)
        {
            // Only the first occurrence is damaged.
            if (memcmp (bytes + i, rootType, sizeof (rootType)) == 0)
            {
                // Writes through the copy's non-const data, so the damage lands in the block that
                // is returned.
                memset (static_cast<char*> (damaged.getData()) + i + sizeof (rootType), 0xff, damagedBytes);
                return damaged;
            }
        }

        // A non-fatal failure. The undamaged copy is returned, so the caller's load then passes
        // where it expects a refusal, and that adds a second failure.
        ADD_FAILURE() << "no component state in the preset file";
        return damaged;
    }

    // The refusal must surface as exit code 1 with a single message line naming the preset's path.
    TEST_F (CommandLineFiles, StateLoadReportsAStateThePlugInRefused)
    {
        // Saving with a non-default width gives the damaged file real settings that the plug-in
        // would otherwise have taken.
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, state.getFullPathName(), "--set", "Band 2 Width=40 %" }, Stream::standardError).exitCode, 0);
        juce::MemoryBlock saved;
        ASSERT_TRUE (state.loadFileAsData (saved));
        const auto damaged = damageComponentState (saved);
        // The file is overwritten in place, so load reads the same path that save wrote.
        ASSERT_TRUE (state.replaceWithData (damaged.getData(), damaged.getSize()));

        const auto result = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardError);

        EXPECT_EQ (result.exitCode, 1);
        EXPECT_TRUE (result.text.startsWith ("quillhost: Quillmont refused the state in " + state.getFullPathName())) << result.text;
        // After trailing whitespace is trimmed, no newline may remain, meaning the error is
        // exactly one line.
        EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << result.text;
    }

    // Saving with no --set stores the state a new instance already has, so load has to take the
    // plug-in's answer itself rather than infer acceptance from a change.
    TEST_F (CommandLineFiles, StateLoadTakesAStateThatEqualsTheOneAnInstanceStartsWith)
    {
        // Loading changes nothing here, as a refused state would not: the host must still tell that
        // the plug-in took it.
        ASSERT_EQ (runQuillhost ({ "state", "save", bundlePath, state.getFullPathName() }, Stream::standardError).exitCode, 0);

        // Standard output is captured because success is reported there.
        const auto result = runQuillhost ({ "state", "load", bundlePath, state.getFullPathName() }, Stream::standardOutput);

        EXPECT_EQ (result.exitCode, 0) << result.text;
        EXPECT_TRUE (result.text.startsWith ("Loaded state from ")) << result.text;
    }

    TEST_F (CommandLineFiles, ToneWritesAStereoTestSignal)
    {
        // 0.5 s at 44100 Hz gives the 22050 frames expected below.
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

        // Sums |left − right| over every frame. The total is zero only when the two channels are
        // identical throughout.
        for (int i = 0; i < written->samples.getNumSamples(); ++i)
            sideEnergy += std::abs (written->samples.getSample (0, i) - written->samples.getSample (1, i));

        EXPECT_GT (sideEnergy, 0.0f);
        // The magnitude is taken over all channels from frame 0, so both channels must peak below
        // full scale (1.0).
        EXPECT_LT (written->samples.getMagnitude (0, written->samples.getNumSamples()), 1.0f);
    }

    //==============================================================================
    struct ErrorCase
    {
        // Printed by PrintTo and used as the generated test's name, so each label must be unique
        // and may hold only letters, digits and underscores.
        const char* label;
        /** 2 for a wrong command line, 1 for bad input or a failure of the plug-in. */
        int exitCode;
        // Paths depend on each test's scratch folder, which exists only once the fixture is built.
        // A function of the fixture defers building the arguments until then.
        std::function<juce::StringArray (const CommandLineFiles&)> arguments;
        // Matched as a substring anywhere in the one-line message.
        const char* expectedText;
    };

    // Lets googletest show a failing case by its label instead of dumping the struct's bytes,
    // which include a std::function.
    void PrintTo (const ErrorCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    // Each row runs as its own test in a fresh fixture. Exit 2 covers command lines that fail to
    // parse: bad or non-whole numbers, unknown commands or options, wrong extensions, a zero or
    // out-of-range rate. Exit 1 covers inputs that parse but fail when opened or applied. A rate
    // such as "48000-1" is refused whole, so trailing text is never dropped.
    const ErrorCase errorCases[] {
        { "MissingInput", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.scratch.file ("missing.wav").getFullPathName(), f.output.getFullPathName() }; },
          "no such input file" },
        // A path that ends in a slash names a folder, which the input file is not.
        { "InputFileWithATrailingSlash", 1, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName() + "/", f.output.getFullPathName() }; },
          "in.wav/: Not a directory" },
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
        // Numbers are read whole: a number followed by more text is no number.
        { "RateOfADifference", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--rate", "48000-1" }; },
          "--rate needs a number, got \"48000-1\"" },
        { "BlockOfADifference", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--block", "512-1" }; },
          "--block needs a number, got \"512-1\"" },
        { "SecondsWithTwoPoints", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "tone", f.output.getFullPathName(), "--seconds", "1.2.3" }; },
          "--seconds needs a number, got \"1.2.3\"" },
        { "RateWithAnExponentWithoutDigits", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "tone", f.output.getFullPathName(), "--rate", "48e" }; },
          "--rate needs a number, got \"48e\"" },
        { "WidthOfADifference", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "editor", bundlePath, "--screenshot", f.scratch.file ("shot.png").getFullPathName(), "--width", "800-1" }; },
          "--width needs a number, got \"800-1\"" },
        { "ToneSecondsOfASum", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "editor", bundlePath, "--screenshot", f.scratch.file ("shot.png").getFullPathName(), "--tone", "1+1" }; },
          "--tone needs a number, got \"1+1\"" },
        { "RateBeyondTheLargestDouble", 2, [] (const CommandLineFiles& f)
          { return juce::StringArray { "render", bundlePath, f.input.getFullPathName(), f.output.getFullPathName(), "--rate", "1e99999999999999999999" }; },
          "sample rate inf Hz is outside" },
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

    // Inherits SetUp from CommandLineFiles, so every error case starts with in.wav and junk.wav
    // and nothing else.
    struct CommandLineErrors : public CommandLineFiles, public ::testing::WithParamInterface<ErrorCase>
    {
    };

    TEST_P (CommandLineErrors, PrintOneLineAndExitNonZero)
    {
        // Passing the fixture makes the case's paths point into this test's own scratch folder.
        const auto result = runQuillhost (GetParam().arguments (*this), Stream::standardError);

        // The exit code must match the case's class exactly, not just be non-zero.
        EXPECT_EQ (result.exitCode, GetParam().exitCode);
        EXPECT_TRUE (result.text.startsWith ("quillhost: ")) << result.text;
        EXPECT_TRUE (result.text.contains (GetParam().expectedText)) << result.text;
        // The whole error must fit on one line, even for failures raised deep inside loading.
        EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n"
                                                                 << result.text;
        // Also checked for cases that never mention out.wav, so no failure path may create it
        // early.
        EXPECT_FALSE (output.existsAsFile()) << "a failed render left an output file";

        // Hidden files too: a temporary file beside the output would be one.
        juce::StringArray files;

        // Not recursive. Directories are listed too, so the folders named in the UnwritableOutput
        // case must not appear.
        for (const auto& entry : juce::RangedDirectoryIterator (scratch.folder, false, "*", juce::File::findFilesAndDirectories))
            files.add (entry.getFile().getFileName());

        // A case-sensitive sort, which makes the joined list's order fixed before comparing.
        files.sort (false);
        // Exactly the two files SetUp wrote. Any partial output, preset or leftover under any name
        // fails here.
        EXPECT_EQ (files.joinIntoString (", "), "in.wav, junk.wav") << "a failed command left a file";
    }

    // Names each instance by its label, so a failure reads as
    // BadInput/CommandLineErrors.PrintOneLineAndExitNonZero/<label>.
    INSTANTIATE_TEST_SUITE_P (BadInput, CommandLineErrors, ::testing::ValuesIn (errorCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    /** A command line with bytes that are not well-formed UTF-8, as bash's $'...' writes them. */
    struct RawArgumentCase
    {
        // Also the generated test's name; the same identifier rules apply.
        const char* label;
        /** Run by bash with $0 the quillhost executable, $1 the bundle and $2 the scratch folder. */
        const char* script;
        // A substring of the single error line. Bytes that are not valid UTF-8 appear in it as \x
        // escapes.
        const char* expectedText;
    };

    void PrintTo (const RawArgumentCase& testCase, std::ostream* stream)
    {
        *stream << testCase.label;
    }

    // Arguments are counted from the command word as 1. In "state save bundle path --set setting",
    // the setting is argument 6; in "render bundle input", the input is argument 3. exec hands
    // bash's process over to quillhost, so the exit code and standard error are quillhost's own.
    const RawArgumentCase argumentsThatAreNotUtf8[] {
        { "SettingValue", R"(exec "$0" state save "$1" "$2/state.vstpreset" --set $'Band 2 Width=\xff')", "argument 6 is not valid UTF-8: \"Band 2 Width=\\xff\"" },
        { "SettingName", R"(exec "$0" state save "$1" "$2/state.vstpreset" --set $'Band\xc3 2 Width=50')", "argument 6 is not valid UTF-8: \"Band\\xc3 2 Width=50\"" },
        { "SequenceCutShortAtTheEnd", R"(exec "$0" state save "$1" "$2/state.vstpreset" --set $'Input=1\xe2\x88')", "argument 6 is not valid UTF-8: \"Input=1\\xe2\\x88\"" },
        { "OverlongSlashInAnInput", R"(exec "$0" render "$1" "$2"/$'in\xc0\xaf.wav' "$2/out.wav")", "argument 3 is not valid UTF-8" },
        { "SurrogateInAnOutput", R"(exec "$0" tone "$2"/$'tone\xed\xa0\x80.wav')", "argument 2 is not valid UTF-8" },
        { "BeyondTheLastCodePointInABundle", R"(exec "$0" describe $'\xf4\x90\x80\x80.vst3')", "argument 2 is not valid UTF-8" },
        { "ControlCharactersShownEscaped", R"(exec "$0" tone $'\x1b[2J\xfe.wav')", "argument 2 is not valid UTF-8: \"\\x1b[2J\\xfe.wav\"" },
        { "OptionName", R"(exec "$0" tone "$2/tone.wav" $'--rate\x80' 48000)", "argument 3 is not valid UTF-8" },
    };

    // Has no SetUp, so the scratch folder starts empty and must stay empty.
    struct ArgumentNotUtf8 : public ::testing::TestWithParam<RawArgumentCase>
    {
        // Gives the scripts a real folder to name in "$2", so only the bad bytes can cause a
        // refusal.
        ScratchFolder scratch;
    };

    TEST_P (ArgumentNotUtf8, IsAWrongCommandLineBeforeAnythingReadsIt)
    {
        const auto& testCase = GetParam();
        // With bash -c, the first argument after the script becomes $0, then $1 and $2. That is
        // how the executable, bundle and folder reach the scripts.
        const auto result = runProcess ({ "bash", "-c", testCase.script, QUILLHOST_EXECUTABLE, bundlePath, scratch.folder.getFullPathName() }, Stream::standardError);

        // Exit 2 classes bad bytes as a wrong command line, ahead of any file or bundle check.
        EXPECT_EQ (result.exitCode, 2) << result.text;
        EXPECT_TRUE (result.text.startsWith ("quillhost: ")) << result.text;
        EXPECT_TRUE (result.text.contains (testCase.expectedText)) << result.text;
        EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n"
                                                                 << result.text;
        // An empty list means nothing was written, not even the preset that the SettingValue
        // script's command names.
        EXPECT_EQ (namesIn (scratch.folder), juce::String());
    }

    INSTANTIATE_TEST_SUITE_P (BadInput, ArgumentNotUtf8, ::testing::ValuesIn (argumentsThatAreNotUtf8), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    // exec -a sets only the program name that quillhost receives. The describe must still succeed
    // and report the plug-in's name.
    TEST (CommandLineText, AProgramNameThatIsNotUtf8IsNotThePlugInsHostName)
    {
        // The plug-in asks for the host's name; the framework would give it the program's.
        const auto result = runProcess ({ "bash", "-c", R"(exec -a $'a\x80' "$0" describe "$1")", QUILLHOST_EXECUTABLE, bundlePath }, Stream::standardOutput);

        // Exit 0: an unreadable program name is not an error, unlike an unreadable argument.
        EXPECT_EQ (result.exitCode, 0) << result.text;
        EXPECT_TRUE (result.text.contains ("Name:       Quillmont")) << result.text;
    }

    // The bytes are built with fromUTF8, so they reach quillhost as well-formed UTF-8 rather than
    // being read byte by byte.
    TEST (CommandLineText, ArgumentsInAnyScriptAreTaken)
    {
        // Well-formed UTF-8 of two, three and four bytes, in a setting and in the output's name.
        ScratchFolder scratch;
        // The output name mixes multi-byte characters with a space; only its existence after the
        // save is checked.
        const auto output = scratch.file (juce::String::fromUTF8 ("t\xc3\xb6n \xe2\x82\xac \xf0\x9d\x84\x9e.vstpreset"));
        // The setting value is given in non-ASCII text and must still parse as a value of the
        // parameter.
        const auto result = runQuillhost ({ "state", "save", bundlePath, output.getFullPathName(), "--set", juce::String::fromUTF8 ("Band 1 Level=\xe2\x88\x92\xe2\x88\x9e dB") }, Stream::standardOutput);

        // Exit 0 shows that both the setting and the path were accepted.
        EXPECT_EQ (result.exitCode, 0) << result.text;
        EXPECT_TRUE (output.existsAsFile());
    }

    // Uses its own scratch folder, since the script creates and removes a subfolder inside it.
    TEST (CommandLineText, AWorkingFolderWhosePathIsNotUtf8IsRefused)
    {
        // Relative paths are joined to it, and the framework reads it when it names the host. The
        // script removes the folder itself (the framework cannot name it) and adds a line when
        // quillhost left a file there.
        ScratchFolder scratch;
        // Exit 99 marks a setup failure, kept apart from quillhost's 1 and 2. The script saves
        // quillhost's status, cleans up and then exits with that status. Its "left:" report goes
        // to standard error, the stream being captured.
        const auto result = runProcess ({ "bash", "-c", R"script(mkdir "$1"/$'\xff' && cd "$1"/$'\xff' || exit 99
"$0" tone tone.wav --seconds 0.1
status=$?
[ -z "$(ls -A)" ] || echo "left: $(ls -A)" >&2
cd / && rm -r "$1"/$'\xff'
exit $status)script",
                                          QUILLHOST_EXECUTABLE,
                                          scratch.folder.getFullPathName() },
                                        Stream::standardError);

        // A leftover file adds the script's "left:" line to the captured text, so that case cannot
        // pass as a single-line error.
        expectOneLineError (result, "the working folder's path is not valid UTF-8");
    }
} // namespace
} // namespace qm::host::test
