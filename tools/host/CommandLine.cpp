/*
 * Reads a quillhost command line and runs the command named by its first argument: describe,
 * render, state, tone, stress or editor, or prints the usage. Each command parses its own
 * arguments with parseArguments against the options it allows, checks the count of positional
 * arguments, the output's extension and whether the output can be written, and only then loads the
 * plug-in module and calls the helper that does the work, printing that helper's report to out.
 * Any failure along the way is thrown as a CommandError. runCommandLine catches it, writes one
 * line to err and returns the error's exit code; running out of memory is caught separately and
 * ends in exitFailure.
 */
#include "CommandLine.h"

#include "EditorScreenshot.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "ParameterValues.h"
#include "PluginLatency.h"
#include "PluginModule.h"
#include "PluginState.h"
#include "Render.h"
#include "StressRun.h"
#include "TestSignal.h"
#include "Utf8Text.h"

#include <cstdlib>

namespace qm::host
{
namespace
{
    // The rate at which describe and state make their instance; describe also prepares the
    // instance at this rate and reports its latency at it.
    constexpr double describeSampleRate = 48000.0;
    /** The editor's sizes: 75 % to 150 % of its 1040 pixels. A display too small for 150 % narrows
        the largest further; the report gives the size the editor took. */
    constexpr int minimumEditorWidth = 780, maximumEditorWidth = 1560;
    // The upper bound for editor's --tone; 0, the value used when the option is absent, is
    // allowed.
    constexpr double maximumToneSeconds = 60.0;
    // Used both to make the instance and to prepare it in describe, so the latency is read at the
    // same block size the instance was made with.
    constexpr int describeBlockSize = 512;

    /** A failure that ends a command: its exit code and one line for stderr. */
    struct CommandError
    {
        // Returned from runCommandLine as the process's exit code.
        ExitCode code;
        // Printed after "quillhost: " with each CR and LF turned into a space, so it stays on one
        // line even when it quotes a multi-line text.
        juce::String message;
    };

    /** Positional arguments and the options of a command line. */
    struct Arguments
    {
        // Every argument that does not start with "--", in order. A value that follows an option
        // is consumed with that option and never lands here.
        juce::StringArray positional;
        // Each --set adds another entry, in order. Every other option keeps only its last value
        // when it is given more than once.
        juce::StringArray settings;
        // Empty when --rate is absent, so that render can keep the file's own rate rather than
        // apply a default.
        std::optional<double> sampleRate;
        std::optional<int> blockSize;
        std::optional<double> seconds;
        // Kept as text; editor checks its extension and whether it can be written.
        std::optional<juce::String> screenshot;
        std::optional<int> width;
        std::optional<double> tone;
    };

    /** An option's number, read whole (see readWholeNumber). */
    double readNumber (const juce::String& option, const juce::String& text)
    {
        const auto number = readWholeNumber (text.toStdString());

        // Any text that readWholeNumber refuses becomes a usage error, and the error quotes the
        // text exactly as it was given.
        if (! number.has_value())
            throw CommandError { exitUsage, option + " needs a number, got \"" + text + "\"" };

        return *number;
    }

    /** The processor time that opening an input may take before quillhost gives up on it: a real
        header takes microseconds, so two seconds are far beyond any. The environment variable
        QUILLHOST_OPEN_CPU_SECONDS gives another (the tests lower it). */
    double inputOpeningSeconds()
    {
        constexpr double defaultSeconds = 2.0;
        const auto* variable = "QUILLHOST_OPEN_CPU_SECONDS";
        // A null result means the variable is unset, and in that case the default is used.
        const auto* text = std::getenv (variable);

        if (text == nullptr)
            return defaultSeconds;

        // The environment's bytes are read as they are: shown in a message, they are escaped.
        const auto seconds = readWholeNumber (text);
        // The number is parsed from the raw bytes; only the copy shown in an error message is
        // escaped.
        const auto shown = juce::String::fromUTF8 (escapedForMessage (text).c_str());

        if (! seconds.has_value())
            throw CommandError { exitUsage, juce::String (variable) + " needs a number, got \"" + shown + "\"" };

        // Written as a negation so that a NaN, which fails every comparison, is refused as well as
        // 0 and negative values.
        if (! (*seconds > 0.0))
            throw CommandError { exitUsage, juce::String (variable) + " needs a number of seconds above 0, got \"" + shown + "\"" };

        return *seconds;
    }

    // first is the index of the first argument after the command word or words. Every allowed
    // option takes exactly one value. An option that this command does not allow is unknown here
    // even if another command accepts it.
    Arguments parseArguments (const juce::StringArray& arguments, int first, const juce::StringArray& allowedOptions)
    {
        Arguments parsed;

        for (int i = first; i < arguments.size(); ++i)
        {
            const auto& argument = arguments[i];

            if (! argument.startsWith ("--"))
            {
                parsed.positional.add (argument);
                continue;
            }

            if (! allowedOptions.contains (argument))
                throw CommandError { exitUsage, "unknown option " + argument };

            // An option given as the last argument has no value to take.
            if (i + 1 >= arguments.size())
                throw CommandError { exitUsage, argument + " needs a value" };

            // Pre-incrementing consumes the value, so the loop does not read it again as an
            // argument. The value is taken even if it starts with "--": "--set --rate" adds
            // "--rate" as a setting.
            const auto value = arguments[++i];

            if (argument == "--set")
                parsed.settings.add (value);
            else if (argument == "--rate")
                parsed.sampleRate = readNumber (argument, value);
            else if (argument == "--block")
            {
                const auto number = readNumber (argument, value);

                // Refuses fractions and values out of range. "512.5" differs from its floor, "0"
                // is below 1, and a NaN also differs from its floor, so it is refused too.
                if (number != std::floor (number) || number < 1.0 || number > maximumBlockSize)
                    throw CommandError { exitUsage, "--block needs a whole number from 1 to " + juce::String (maximumBlockSize) + ", got \"" + value + "\"" };

                // The number is whole and lies from 1 to maximumBlockSize, so the conversion to
                // int is exact.
                parsed.blockSize = static_cast<int> (number);
            }
            else if (argument == "--seconds")
                parsed.seconds = readNumber (argument, value);
            else if (argument == "--screenshot")
                parsed.screenshot = value;
            else if (argument == "--width")
            {
                const auto number = readNumber (argument, value);

                // The same check as for --block: "1040" passes, while "1600" and "900.5" are
                // refused. The numeric options --rate, --seconds and --tone are not range-checked
                // here; each command checks its own.
                if (number != std::floor (number) || number < minimumEditorWidth || number > maximumEditorWidth)
                    throw CommandError { exitUsage, "--width needs a whole number from " + juce::String (minimumEditorWidth) + " to " + juce::String (maximumEditorWidth) + ", got \"" + value + "\"" };

                parsed.width = static_cast<int> (number);
            }
            else if (argument == "--tone")
                parsed.tone = readNumber (argument, value);
        }

        return parsed;
    }

    void expectPositional (const Arguments& arguments, int count, const juce::String& usage)
    {
        // The count must match exactly, so one argument too many or too few prints the command's
        // usage line.
        if (arguments.positional.size() != count)
            throw CommandError { exitUsage, "usage: quillhost " + usage };
    }

    /** A path from the command line, as the kernel resolves it: relative to the working folder, with
        every ".." kept for the walk that follows the links (see writeOutputFile), or for the kernel,
        so that "a/link/../b" leaves the folder that the link leads to. The framework's files take
        ".." away as text, before any link is followed. */
    juce::File fileFromArgument (const juce::String& path)
    {
        // The path is built as text, so its ".." parts are kept.
        if (path.startsWithChar ('/'))
            return juce::File::createFileWithoutCheckingPath (path);

        const auto folder = juce::File::getCurrentWorkingDirectory().getFullPathName();
        // With the working folder "/home/x", the argument "a/../b" gives "/home/x/a/../b". When
        // the folder is the root "/", it already ends in a slash and the result is "/b".
        return juce::File::createFileWithoutCheckingPath (folder.endsWithChar ('/') ? folder + path : folder + "/" + path);
    }

    /** A bundle is a folder: a path to it that ends in slashes, as shell completion gives it, names
        the bundle itself. */
    juce::File bundleFromArgument (const juce::String& path)
    {
        auto bundle = path;

        // "Plug.vst3//" becomes "Plug.vst3". The length test keeps a lone "/" as it is, rather
        // than emptying it.
        while (bundle.length() > 1 && bundle.endsWithChar ('/'))
            bundle = bundle.dropLastCharacters (1);

        return fileFromArgument (bundle);
    }

    /** An output name whose extension promises another format than the one written is a wrong
        command line. A name without one is written as it is: a device such as /dev/null has none. */
    void expectExtension (const juce::String& path, const juce::String& extension, const juce::String& format)
    {
        // The extension is compared without regard to case, so "OUT.WAV" passes for ".wav", while
        // "out.txt" is refused.
        const auto given = fileFromArgument (path).getFileExtension();

        if (given.isNotEmpty() && ! given.equalsIgnoreCase (extension))
            throw CommandError { exitUsage, "\"" + path + "\" would be written as " + format + ": give it the extension " + extension };
    }

    /** An output that cannot be written is reported before anything is loaded or computed. */
    void expectWritableOutput (const juce::String& path)
    {
        juce::String error;

        // An output that cannot be written is reported as a failure, not a usage error, and only
        // after the usage checks have passed.
        if (! checkOutputFile (fileFromArgument (path), error))
            throw CommandError { exitFailure, error };
    }

    /** Loads the module and makes an instance, or throws the one-line reason. */
    std::unique_ptr<juce::AudioPluginInstance> loadInstance (PluginModule& module, double sampleRate, int blockSize)
    {
        // A module that failed to load carries its reason, and that reason becomes the command's
        // error.
        if (! module.isLoaded())
            throw CommandError { exitFailure, module.getError() };

        juce::String error;
        auto instance = module.createInstance (sampleRate, blockSize, error);

        if (instance == nullptr)
            throw CommandError { exitFailure, error };

        return instance;
    }

    void print (std::ostream& out, const juce::String& text)
    {
        // toStdString gives the text's UTF-8 bytes; each text is printed as one line.
        out << text.toStdString() << '\n';
    }

    void print (std::ostream& out, const juce::StringArray& lines)
    {
        for (const auto& line : lines)
            print (out, line);
    }

    //==============================================================================
    void describe (const juce::StringArray& commandLine, std::ostream& out)
    {
        // An empty list of allowed options means describe accepts none: any "--x" argument is an
        // unknown option.
        const auto arguments = parseArguments (commandLine, 1, {});
        expectPositional (arguments, 1, "describe BUNDLE");

        PluginModule module (bundleFromArgument (arguments.positional[0]));
        auto instance = loadInstance (module, describeSampleRate, describeBlockSize);
        const auto& description = module.getDescription();

        print (out, "Module:     " + module.getBundle().getFullPathName());

        for (const auto& factoryClass : module.getFactoryClasses())
        {
            juce::StringArray details;

            // Empty vendor, version or subcategory fields are left out; the parentheses appear
            // only when at least one field is present.
            for (const auto& detail : { factoryClass.vendor, factoryClass.version, factoryClass.subCategories })
                if (detail.isNotEmpty())
                    details.add (detail);

            print (out, "Class:      " + factoryClass.category + " \"" + factoryClass.name + "\"" + (details.isEmpty() ? juce::String() : " (" + details.joinIntoString (", ") + ")"));
        }

        print (out, "Name:       " + description.name);
        print (out, "Vendor:     " + description.manufacturerName);
        print (out, "Version:    " + description.version);
        print (out, "Category:   " + description.category);
        print (out, "Buses:      input " + juce::String (instance->getTotalNumInputChannels()) + " channels, output " + juce::String (instance->getTotalNumOutputChannels()) + " channels");

        // The latency is read while the instance is prepared at describeSampleRate and
        // describeBlockSize, and its resources are released before the bypass and parameter
        // listing.
        instance->prepareToPlay (describeSampleRate, describeBlockSize);
        print (out, "Latency:    " + juce::String (queryLatencySamples (*instance)) + " samples at " + juce::String (describeSampleRate) + " Hz");
        instance->releaseResources();

        auto* bypass = instance->getBypassParameter();
        print (out, "Bypass:     " + (bypass != nullptr ? "\"" + bypass->getName (1024) + "\"" : juce::String ("none")));

        const auto& parameters = instance->getParameters();
        print (out, "Parameters: " + juce::String (parameters.size()));

        for (auto* parameter : parameters)
            print (out, juce::String (parameter->getParameterIndex()).paddedLeft (' ', 4) + "  " + parameter->getName (1024).paddedRight (' ', 26) + "  " + parameter->getCurrentValueAsText());
    }

    void render (const juce::StringArray& commandLine, std::ostream& out)
    {
        const auto arguments = parseArguments (commandLine, 1, { "--rate", "--block", "--set" });
        expectPositional (arguments, 3, "render BUNDLE IN.wav OUT.wav [--rate R] [--block N] [--set \"Name=value\"...]");
        expectExtension (arguments.positional[2], ".wav", "a WAV file");

        // A rate outside the range, 0 included, is a wrong command line, as for every other option;
        // without the option the file's own rate is kept (0 for the renderer).
        const auto rate = arguments.sampleRate.value_or (0.0);

        if (arguments.sampleRate.has_value() && ! (rate >= minimumSampleRate && rate <= maximumSampleRate))
            throw CommandError { exitUsage, "sample rate " + juce::String (rate) + " Hz is outside " + juce::String (minimumSampleRate) + " to " + juce::String (maximumSampleRate) + " Hz" };

        // The environment variable is read before the output is checked or the module is loaded,
        // so a bad value fails as a usage error before any file is touched.
        const auto openingSeconds = inputOpeningSeconds();
        expectWritableOutput (arguments.positional[2]);

        PluginModule module (bundleFromArgument (arguments.positional[0]));

        // No instance is made here; renderFile receives the module and the options.
        if (! module.isLoaded())
            throw CommandError { exitFailure, module.getError() };

        RenderOptions options;
        options.sampleRate = rate;
        // Without --block, the default block size in RenderOptions stays.
        options.blockSize = arguments.blockSize.value_or (options.blockSize);
        options.settings = arguments.settings;
        options.inputOpeningSeconds = openingSeconds;

        juce::String error;
        const auto report = renderFile (module, fileFromArgument (arguments.positional[1]), fileFromArgument (arguments.positional[2]), options, error);

        if (! report.has_value())
            throw CommandError { exitFailure, error };

        print (out, *report);
    }

    void state (const juce::StringArray& commandLine, std::ostream& out)
    {
        // juce::StringArray returns an empty string for an index past its end, so "quillhost
        // state" alone falls into the usage error below.
        const auto action = commandLine[1];

        if (action != "save" && action != "load")
            throw CommandError { exitUsage, "usage: quillhost state save BUNDLE FILE [--set \"Name=value\"...] | state load BUNDLE FILE" };

        // Parsing starts after "state ACTION". Only save takes --set; load with --set fails as an
        // unknown option.
        const auto arguments = parseArguments (commandLine, 2, action == "save" ? juce::StringArray { "--set" } : juce::StringArray {});
        expectPositional (arguments, 2, "state " + action + " BUNDLE FILE" + (action == "save" ? " [--set \"Name=value\"...]" : ""));

        // For save, the output's extension and whether it can be written are checked before the
        // module is loaded.
        if (action == "save")
        {
            expectExtension (arguments.positional[1], ".vstpreset", "a VST3 preset");
            expectWritableOutput (arguments.positional[1]);
        }

        PluginModule module (bundleFromArgument (arguments.positional[0]));
        auto instance = loadInstance (module, describeSampleRate, describeBlockSize);
        const auto file = fileFromArgument (arguments.positional[1]);
        juce::String error;

        if (action == "save")
        {
            // applySettings returns the report that is printed after the state is saved, or
            // nothing with its reason in error.
            const auto applied = applySettings (*instance, arguments.settings, error);

            if (! applied.has_value())
                throw CommandError { exitFailure, error };

            const auto data = getPresetFileData (*instance);

            // An empty preset is refused rather than written as an empty file.
            if (data.isEmpty())
                throw CommandError { exitFailure, "the plug-in gave no state" };

            // The content writer returns an empty string on success and a reason otherwise;
            // writeOutputFile passes that reason on through error.
            const auto written = writeOutputFile (
                file,
                [&data] (juce::OutputStream& stream)
                { return stream.write (data.getData(), data.getSize()) ? juce::String() : juce::String ("the state could not be written"); },
                error);

            if (! written)
                throw CommandError { exitFailure, error };

            print (out, *applied);
            print (out, "Saved " + juce::String (static_cast<juce::int64> (data.getSize())) + " bytes of state to " + file.getFullPathName());
            return;
        }

        // For load, the preset file is read only after the instance exists, so a module that fails
        // to load is reported first.
        const auto data = readPresetFile (file, error);

        if (! data.has_value())
            throw CommandError { exitFailure, error };

        const auto pluginName = module.getDescription().name;

        // Every result other than loaded ends the command, with a message that tells a preset of
        // another plug-in apart from one this plug-in refused.
        switch (loadPresetFile (*instance, *data))
        {
            case PresetLoad::loaded:
                break;
            case PresetLoad::notAPresetOfThisPlugin:
                throw CommandError { exitFailure, "not a VST3 preset of " + pluginName + ": " + file.getFullPathName() };
            case PresetLoad::refused:
                throw CommandError { exitFailure, pluginName + " refused the state in " + file.getFullPathName() + " as damaged and kept its previous state" };
        }

        print (out, "Loaded state from " + file.getFullPathName());

        // The listing is made after the load, so it shows the values taken from the preset.
        for (auto* parameter : instance->getParameters())
            print (out, juce::String (parameter->getParameterIndex()).paddedLeft (' ', 4) + "  " + parameter->getName (1024).paddedRight (' ', 26) + "  " + parameter->getCurrentValueAsText());
    }

    void tone (const juce::StringArray& commandLine, std::ostream& out)
    {
        const auto arguments = parseArguments (commandLine, 1, { "--rate", "--seconds" });
        expectPositional (arguments, 1, "tone OUT.wav [--rate R] [--seconds S]");
        expectExtension (arguments.positional[0], ".wav", "a WAV file");

        // The defaults apply only when an option is absent; a given value is checked against the
        // ranges below.
        constexpr double defaultRate = 48000.0, defaultSeconds = 2.0, maximumSeconds = 600.0;
        const auto rate = arguments.sampleRate.value_or (defaultRate);
        const auto seconds = arguments.seconds.value_or (defaultSeconds);

        // Negated so that a NaN rate is refused as well as values outside the range.
        if (! (rate >= minimumSampleRate && rate <= maximumSampleRate))
            throw CommandError { exitUsage, "--rate must lie from " + juce::String (minimumSampleRate) + " to " + juce::String (maximumSampleRate) + " Hz" };

        // seconds must be above 0 and at most 600: 0 is refused, 600 is accepted.
        if (! (seconds > 0.0 && seconds <= maximumSeconds))
            throw CommandError { exitUsage, "--seconds must lie above 0 and at most " + juce::String (maximumSeconds) };

        expectWritableOutput (arguments.positional[0]);

        const auto file = fileFromArgument (arguments.positional[0]);
        juce::String error;
        // Returns the peak magnitude of the left and right channels, which are then printed as
        // dBFS text.
        const auto peaks = writeTestSignalFile (file, rate, seconds, error);

        if (! peaks.has_value())
            throw CommandError { exitFailure, error };

        print (out, "Test signal: " + file.getFullPathName() + " (stereo, " + juce::String (rate) + " Hz, " + juce::String (seconds) + " s, peak L " + peakText ((*peaks)[0]) + ", R " + peakText ((*peaks)[1]) + ")");
    }

    void editor (const juce::StringArray& commandLine, std::ostream& out)
    {
        const juce::String usage = "editor BUNDLE --screenshot OUT.png [--width W] [--set \"Name=value\"...] [--tone SECONDS]";
        const auto arguments = parseArguments (commandLine, 1, { "--screenshot", "--width", "--set", "--tone" });
        expectPositional (arguments, 1, usage);

        // --screenshot is written as an option but is required, and an empty value counts as
        // missing.
        if (! arguments.screenshot.has_value() || arguments.screenshot->isEmpty())
            throw CommandError { exitUsage, "usage: quillhost " + usage };

        expectExtension (*arguments.screenshot, ".png", "a PNG image");

        EditorOptions options;
        // Without --width, 0 is passed as the width.
        options.width = arguments.width.value_or (0);
        options.settings = arguments.settings;
        // Without --tone, 0 is passed, which the range below accepts; a negative value is refused.
        options.toneSeconds = arguments.tone.value_or (0.0);

        if (! (options.toneSeconds >= 0.0 && options.toneSeconds <= maximumToneSeconds))
            throw CommandError { exitUsage, "--tone must lie from 0 to " + juce::String (maximumToneSeconds) + " seconds" };

        expectWritableOutput (*arguments.screenshot);

        PluginModule module (bundleFromArgument (arguments.positional[0]));

        if (! module.isLoaded())
            throw CommandError { exitFailure, module.getError() };

        juce::String error;
        const auto report = writeEditorScreenshot (module, fileFromArgument (*arguments.screenshot), options, error);

        if (! report.has_value())
            throw CommandError { exitFailure, error };

        print (out, *report);
    }

    void stress (const juce::StringArray& commandLine, std::ostream& out)
    {
        // stress accepts no options.
        const auto arguments = parseArguments (commandLine, 1, {});
        expectPositional (arguments, 1, "stress BUNDLE");

        PluginModule module (bundleFromArgument (arguments.positional[0]));

        if (! module.isLoaded())
            throw CommandError { exitFailure, module.getError() };

        // Each line runStress reports is printed as it arrives, so the lines before a failure are
        // already on out when the error is thrown.
        const auto result = runStress (module, [&] (const juce::String& line)
                                       { print (out, line); });

        if (result.failed())
            throw CommandError { exitFailure, result.getErrorMessage() };
    }
} // namespace

juce::String getUsageText()
{
    return "usage:\n"
           "  quillhost describe BUNDLE\n"
           "  quillhost render BUNDLE IN.wav OUT.wav [--rate R] [--block N] [--set \"Name=value\"...]\n"
           "  quillhost state save BUNDLE FILE [--set \"Name=value\"...]\n"
           "  quillhost state load BUNDLE FILE\n"
           "  quillhost tone OUT.wav [--rate R] [--seconds S]\n"
           "  quillhost stress BUNDLE\n"
           "  quillhost editor BUNDLE --screenshot OUT.png [--width W] [--set \"Name=value\"...] [--tone SECONDS]\n"
           "Names in --set are the parameters' names or IDs; values are value texts such as \"15 %\" or \"1.2 kHz\", or numbers in the unit the parameter shows (15 for 15 %).";
}

int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err)
{
    // For an empty argument list, arguments[0] is an empty string, which leads to "no command
    // given".
    const auto command = arguments[0];

    try
    {
        if (command == "describe")
            describe (arguments, out);
        else if (command == "render")
            render (arguments, out);
        else if (command == "state")
            state (arguments, out);
        else if (command == "tone")
            tone (arguments, out);
        else if (command == "stress")
            stress (arguments, out);
        else if (command == "editor")
            editor (arguments, out);
        else if (command == "help" || command == "--help" || command == "-h")
            print (out, getUsageText());
        else
            throw CommandError { exitUsage, command.isEmpty() ? juce::String ("no command given; try quillhost help") : "unknown command \"" + command + "\"; try quillhost help" };
    }
    catch (const CommandError& error)
    {
        // replaceCharacters maps CR and LF each to a space; std::endl flushes err before the code
        // is returned.
        err << "quillhost: " << error.message.replaceCharacters ("\r\n", "  ").toStdString() << std::endl;
        return error.code;
    }
    catch (const std::bad_alloc&)
    {
        // Anything the command allocates, in the host, the framework or the plug-in; the objects it
        // made are gone by now, and with them the memory.
        err << "quillhost: out of memory" << std::endl;
        // Out of memory is not a usage error, so it ends with exitFailure.
        return exitFailure;
    }

    // Reached only when the command returned without throwing.
    return exitSuccess;
}

} // namespace qm::host
