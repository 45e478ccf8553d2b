/*
 * Shared helpers for the host tests: one plug-in module loaded from the built bundle for the whole
 * binary, instances made from it, parameter lookup by name, block-wise processing and sample
 * checks, and runs of the quillhost executable as a child process. The instance, parameter and
 * process helpers report trouble as non-fatal gtest failures and still return something (a null
 * instance, a placeholder parameter, an output whose exit code stays -1), so the caller chooses
 * whether to stop. Both quillhost runners end in runProcess, which wraps the command in a shell;
 * runQuillhostWithLimits puts a second shell in between that sets the ulimits first.
 */
#include "HostTestSupport.h"
#include "host/PluginLatency.h"

#include <gtest/gtest.h>

// A sanitizer's runtime reserves terabytes of address space up front: no address-space limit leaves
// room for it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define QUILLMONT_TEST_UNDER_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define QUILLMONT_TEST_UNDER_SANITIZER 1
    #endif
#endif
#ifndef QUILLMONT_TEST_UNDER_SANITIZER
    // Defined as 0 when no sanitizer is detected, so that runsUnderSanitizer can always use the
    // macro as a value.
    #define QUILLMONT_TEST_UNDER_SANITIZER 0
#endif

namespace qm::host::test
{
PluginModule& getModule()
{
    // A function-local static: built on the first call and kept until the program exits, so every
    // test shares one load, and a failed load is reported again to each caller through getError.
    static PluginModule module { juce::File (QUILLMONT_VST3_BUNDLE) };
    return module;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize)
{
    auto& module = getModule();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the function and so
    // work only in functions returning void.
    EXPECT_TRUE (module.isLoaded()) << module.getError();

    juce::String error;
    auto instance = module.createInstance (sampleRate, blockSize, error);
    // A null instance still goes back to the caller, which is expected to ASSERT_NE on it.
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    // The 1024-character limit keeps names from being shortened before the comparison; when two
    // parameters share a name, the first in host order is returned.
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (1024) == name)
            return *parameter;

    ADD_FAILURE() << "no parameter named " << name;
    // One placeholder kept for the whole run so that the returned reference stays valid; it
    // belongs to no processor, so setting it changes no plug-in.
    static juce::AudioParameterFloat missing { juce::ParameterID { "missing", 1 }, "missing", 0.0f, 1.0f, 0.0f };
    return missing;
}

juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, double sampleRate, int blockSize)
{
    instance.prepareToPlay (sampleRate, blockSize);

    // The output starts as a copy of the input and is processed in place, block by block.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // The block refers to the output's own channel memory from sample start on; for 1000
        // samples in blocks of 512 this makes one block of 512 and one of 488.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, juce::jmin (blockSize, output.getNumSamples() - start));
        instance.processBlock (block, midi);
    }

    return output;
}

bool allFiniteAndNormal (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto sample = buffer.getSample (channel, i);

            // NaN, infinities and subnormal samples fail the check; zeros pass.
            if (! std::isfinite (sample) || (sample != 0.0f && std::fpclassify (sample) == FP_SUBNORMAL))
                return false;
        }

    return true;
}

int waitForHostLatency (juce::AudioPluginInstance& instance, int expected, int blockSizeToProcess)
{
    // At least one sample long, so that a block size of 0 still makes a valid buffer, which is
    // then never processed.
    juce::AudioBuffer<float> block (2, juce::jmax (1, blockSizeToProcess));
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // The latency is checked before anything is processed, so a latency that is already the
    // expected one returns at once.
    while (instance.getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
    {
        if (blockSizeToProcess > 0)
        {
            block.clear();
            instance.processBlock (block, midi);
        }

        dispatchHostMessages (1);
    }

    return instance.getLatencySamples();
}

juce::StringArray currentValueTexts (juce::AudioProcessor& processor)
{
    juce::StringArray texts;

    for (auto* parameter : processor.getParameters())
        texts.add (parameter->getCurrentValueAsText());

    return texts;
}

ProcessOutput runProcess (const juce::StringArray& commandLine, Stream stream)
{
    ProcessOutput output;
    juce::ChildProcess process;

    // Through a shell, which exits with 128 + the signal's number when the command was ended by a
    // signal: the framework reports such an end (a crash, say) as exit code 0. The exit after the
    // command keeps a shell from replacing itself with it.
    juce::StringArray shellCommandLine { "/bin/sh", "-c", "\"$@\"; exit $?", "sh" };
    // The command follows "sh", which becomes $0, so its words become "$@": {"ls", "-l"} runs as
    // sh -c '"$@"; exit $?' sh ls -l.
    shellCommandLine.addArray (commandLine);

    if (! process.start (shellCommandLine, stream == Stream::standardOutput ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << commandLine[0];
        return output;
    }

    // Only the requested stream is captured; the output is read before the wait, so the timeout
    // bounds the wait that follows.
    output.text = process.readAllProcessOutput();
    constexpr int timeoutMs = 60000;

    if (! process.waitForProcessToFinish (timeoutMs))
    {
        // On a timeout the exit code stays -1.
        process.kill();
        ADD_FAILURE() << commandLine[0] << " did not finish within " << timeoutMs << " ms";
        return output;
    }

    output.exitCode = static_cast<int> (process.getExitCode());
    return output;
}

ProcessOutput runQuillhost (const juce::StringArray& arguments, Stream stream)
{
    juce::StringArray commandLine { QUILLHOST_EXECUTABLE };
    commandLine.addArray (arguments);
    return runProcess (commandLine, stream);
}

bool runsUnderSanitizer()
{
    return QUILLMONT_TEST_UNDER_SANITIZER != 0;
}

ProcessOutput runQuillhostWithLimits (juce::int64 addressSpaceMegabytes, int cpuSeconds, const juce::StringArray& arguments, Stream stream)
{
    juce::String limits;

    // ulimit -v counts kilobytes: 512 MB becomes 524288.
    if (! runsUnderSanitizer())
        limits << "ulimit -v " << juce::String (addressSpaceMegabytes * 1024) << "; ";

    if (cpuSeconds > 0)
        limits << "ulimit -t " << juce::String (cpuSeconds) << "; ";

    // exec replaces bash with quillhost, so the limits apply to quillhost itself and its exit
    // status, or its signal, reaches the outer shell.
    juce::StringArray commandLine { "bash", "-c", limits + "exec \"$@\"", "bash", QUILLHOST_EXECUTABLE };
    commandLine.addArray (arguments);
    return runProcess (commandLine, stream);
}

void expectOneLineError (const ProcessOutput& result, const juce::String& expectedText)
{
    EXPECT_EQ (result.exitCode, 1) << result.text;
    EXPECT_TRUE (result.text.startsWith ("quillhost: ")) << result.text;
    EXPECT_TRUE (result.text.contains (expectedText)) << result.text;
    // trimEnd drops a trailing newline, so one line ending in '\n' still counts as a single line.
    EXPECT_EQ (result.text.trimEnd().indexOfChar ('\n'), -1) << "more than one line:\n"
                                                             << result.text;
}

juce::String namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // Sorted so that the joined text does not depend on the order in which the directory lists its
    // entries.
    names.sort (false);
    return names.joinIntoString (", ");
}

ScratchFolder::ScratchFolder() :
    ScratchFolder (juce::File::getSpecialLocation (juce::File::tempDirectory))
{
}

ScratchFolder::ScratchFolder (const juce::File& parent) :
    // A unique name: test processes run in parallel.
    folder (parent.getChildFile ("quillhost-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}

} // namespace qm::host::test
