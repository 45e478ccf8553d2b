#pragma once

#include "host/PluginModule.h"

namespace qm::host::test
{
/** The bundle that the build made, loaded once for the whole test binary. */
PluginModule& getModule();

/** A new instance of the built plug-in; fails the test when the module cannot make one. */
std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512);

/** The parameter with this host-visible name; fails the test when there is none. */
juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& processor, const juce::String& name);

/** Prepares the instance for the rate and block size and processes the signal through it in blocks
    of blockSize samples (the last one shorter); returns the output, as long as the input. */
juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input, double sampleRate, int blockSize);

/** True when every sample is finite and none is denormal. */
bool allFiniteAndNormal (const juce::AudioBuffer<float>& buffer);

/** Runs the host's message loop, processing silent blocks of the given size in between when it is
    not zero, until the host's view of the latency is the expected one or ten seconds have passed;
    returns the host's view then. */
int waitForHostLatency (juce::AudioPluginInstance& instance, int expected, int blockSizeToProcess);

/** The host-visible value texts of every parameter, in host order. */
juce::StringArray currentValueTexts (juce::AudioProcessor& processor);

enum class Stream
{
    standardOutput,
    standardError
};

/** What the quillhost executable printed on one of its streams, and its exit code. */
struct ProcessOutput
{
    int exitCode = -1;
    juce::String text;
};

/** Runs a command line (bounded by a timeout): the program and its arguments. */
ProcessOutput runProcess (const juce::StringArray& commandLine, Stream stream);

/** Runs the built quillhost executable with the given arguments (bounded by a timeout). */
ProcessOutput runQuillhost (const juce::StringArray& arguments, Stream stream);

/** Whether the tests run under a sanitizer, whose runtime reserves terabytes of address space up
    front: no address-space limit leaves room for it. */
bool runsUnderSanitizer();

/** Runs quillhost with at most this much address space, where the build allows a limit (see
    runsUnderSanitizer), and, when cpuSeconds is not 0, at most that much processor time: a command
    that takes more is ended by SIGXCPU (exit code 152). */
ProcessOutput runQuillhostWithLimits (juce::int64 addressSpaceMegabytes, int cpuSeconds, const juce::StringArray& arguments, Stream stream);

/** Expects what a failed command prints: exit code 1 and one line "quillhost: ..." holding the text. */
void expectOneLineError (const ProcessOutput& result, const juce::String& expectedText);

/** The names in a folder, hidden ones included (a temporary file is one), sorted and joined. */
juce::String namesIn (const juce::File& folder);

/** A folder for the files of one test, removed with the object. */
struct ScratchFolder
{
    /** In the system's temporary folder. */
    ScratchFolder();
    /** In the given folder. */
    explicit ScratchFolder (const juce::File& parent);
    ~ScratchFolder();

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

} // namespace qm::host::test
