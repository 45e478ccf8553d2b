// `render` and `tone` stream their files in blocks. The output must be byte for byte what the whole-file
// code that came before wrote (kept here as the reference: the input read whole, resampled whole with
// one Lagrange interpolator per channel, processed, the latency dropped, and written whole), and the
// peak memory of a command must not grow with the length of its file.
#include "AudioFileBytes.h"
#include "HostTestSupport.h"
#include "host/ParameterValues.h"
#include "host/PluginLatency.h"
#include "host/Render.h"
#include "host/TestSignal.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// The spawned commands in runMeasured receive this process's environment through this pointer,
// which POSIX declares but no standard header is required to.
extern char** environ;

namespace qm::host::test
{
namespace
{
    // This comes from a compile definition and is passed to the `render` command in the memory
    // test.
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    //==============================================================================
    // The whole-file render, as the host did it before it streamed.

    juce::AudioBuffer<float> resampleWhole (const juce::AudioBuffer<float>& input, double fromRate, double toRate)
    {
        // The ratio is input frames per output frame. For example, 5000 frames at 44100 Hz
        // resampled to 48000 Hz gives a ratio of 0.91875 and 5000 / 0.91875 ≈ 5442.18, which
        // rounds up to 5443 output frames. The jmax keeps at least one frame even for a one-frame
        // file.
        const auto ratio = fromRate / toRate;
        const auto outputLength = juce::jmax (1, static_cast<int> (std::ceil (input.getNumSamples() / ratio)));
        juce::AudioBuffer<float> output (input.getNumChannels(), outputLength);

        // The interpolator reads ahead of its last output: pad the input so that it never reads past the end.
        constexpr int padding = 8;
        // The padding adds eight frames plus ceil(ratio). Going from 96000 to 44100 Hz, the ratio
        // of about 2.18 gives three, so padding is n + 11 zeroed frames. A wider step reads
        // further ahead.
        juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + padding + static_cast<int> (std::ceil (ratio)));
        padded.clear();

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
        {
            padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
            // A fresh interpolator for each channel means no history from the previous channel
            // leaks into the next one.
            juce::LagrangeInterpolator interpolator;
            interpolator.process (ratio, padded.getReadPointer (channel), output.getWritePointer (channel), outputLength);
        }

        return output;
    }

    // This writes the buffer as a 32-bit float WAV held in memory. Both the reference render and
    // the expected tone use it, so the streamed commands must produce this exact header and sample
    // format.
    juce::MemoryBlock encodeFloatWav (const juce::AudioBuffer<float>& samples, double sampleRate)
    {
        juce::MemoryBlock bytes;
        juce::WavAudioFormat wav;
        constexpr int floatBits = 32;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (bytes, false), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), floatBits, {}, 0));
        // EXPECT rather than ASSERT is used here because gtest's ASSERT macros can only return
        // from functions returning void.
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());

        writer.reset(); // completes the header
        return bytes;
    }

    // This reads the whole file, optionally resamples it, runs it through a plugin instance block
    // by block and returns the encoded WAV. A processingRate of 0 keeps the file's own rate.
    juce::MemoryBlock renderWholeFile (const juce::File& input, double processingRate, int blockSize, const juce::StringArray& settings)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

        if (reader == nullptr)
        {
            ADD_FAILURE() << "cannot read " << input.getFullPathName();
            return {};
        }

        juce::AudioBuffer<float> samples (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        // Passing true for both channel flags makes the reader fill the left and right channels.
        reader->read (&samples, 0, samples.getNumSamples(), 0, true, true);

        const auto rate = processingRate > 0.0 ? processingRate : reader->sampleRate;
        const auto inputChannels = samples.getNumChannels();
        // The source is only resampled when the rates differ. Otherwise the samples are used as
        // they are.
        auto source = juce::approximatelyEqual (rate, reader->sampleRate) ? samples : resampleWhole (samples, reader->sampleRate, rate);
        const auto length = source.getNumSamples();

        juce::String error;
        auto instance = getModule().createInstance (rate, blockSize, error);

        if (instance == nullptr || ! applySettings (*instance, settings, error).has_value())
        {
            ADD_FAILURE() << error;
            return {};
        }

        instance->prepareToPlay (rate, blockSize);
        // The latency is queried only after prepareToPlay, since it is measured at the rate and
        // block size just prepared.
        const auto latency = queryLatencySamples (*instance);

        // The result is always stereo and exactly as long as the source, because the latency is
        // cut off below.
        juce::AudioBuffer<float> result (2, length);
        // The block has at least two channels and as many as the plugin's larger bus count. Any
        // channels past the first two are only ever fed silence.
        juce::AudioBuffer<float> block (juce::jmax (2, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        // Processing continues for latency frames past the end of the input so that the delayed
        // tail comes out. For example, 1000 frames with a latency of 2304 and blocks of 512 gives
        // 3304 positions: six full blocks and a last block of 232 frames.
        for (juce::int64 position = 0; position < static_cast<juce::int64> (length) + latency; position += blockSize)
        {
            const auto count = static_cast<int> (juce::jmin<juce::int64> (blockSize, length + latency - position));
            // This shrinks or regrows the block to count frames without reallocating. The buffer
            // is then cleared because its contents are not kept.
            block.setSize (block.getNumChannels(), count, false, false, true);
            block.clear();

            for (int channel = 0; channel < 2; ++channel)
            {
                // Once position passes the end of the input, from is clamped to length and
                // available drops to zero or below. The block then stays silent while the latency
                // tail drains.
                const auto from = static_cast<int> (juce::jmin<juce::int64> (position, length));
                const auto available = juce::jmin (count, length - from);

                if (available > 0)
                    block.copyFrom (channel, 0, source, juce::jmin (channel, inputChannels - 1), from, available);
            }

            instance->processBlock (block, midi);
            // The MIDI buffer is emptied after every block so that nothing the plugin left in it
            // is fed into the next one.
            midi.clear();

            for (int i = 0; i < count; ++i)
            {
                // Shifting back by latency drops the first latency output frames. Output that
                // lands past the source length is also discarded.
                const auto target = position + i - latency;

                if (target >= 0 && target < length)
                    for (int channel = 0; channel < 2; ++channel)
                        result.setSample (channel, static_cast<int> (target), block.getSample (channel, i));
            }
        }

        instance->releaseResources();
        return encodeFloatWav (result, rate);
    }

    /** The test signal as the host made it whole. */
    juce::AudioBuffer<float> makeWholeTestSignal (double sampleRate, double seconds)
    {
        struct Partial
        {
            double frequency, level, rightPhase;
        };

        constexpr Partial partials[] { { 110.0, 0.18, 0.0 }, { 440.0, 0.14, 0.8 }, { 2200.0, 0.1, 1.9 }, { 8800.0, 0.08, 2.7 } };

        // Both the length and the fade length are rounded and held to at least one sample. At
        // 48000 Hz the fade is 480 samples, so sample 240 is scaled by 0.5.
        const auto length = juce::jmax (1, juce::roundToInt (seconds * sampleRate));
        juce::AudioBuffer<float> buffer (2, length);
        const auto fadeLength = juce::jmax (1, juce::roundToInt (0.01 * sampleRate));

        for (int i = 0; i < length; ++i)
        {
            // Time is recomputed from the index for every sample. Because the tests compare bytes,
            // the streamed command must arrive at the same floats.
            const auto t = i / sampleRate;
            double left = 0.0, right = 0.0;

            for (const auto& partial : partials)
            {
                const auto phase = juce::MathConstants<double>::twoPi * partial.frequency * t;
                left += partial.level * std::sin (phase);
                right += partial.level * std::sin (phase + partial.rightPhase);
            }

            // Each sample's gain is its distance to the nearer end over the fade length, capped at
            // 1. With 573 samples at 44100 Hz the fade is 441 samples, so the middle sample only
            // reaches 286 / 441 ≈ 0.65. A single sample gets a gain of 0 and is silent.
            const auto fade = juce::jmin (1.0, juce::jmin (i, length - 1 - i) / static_cast<double> (fadeLength));
            buffer.setSample (0, i, static_cast<float> (left * fade));
            buffer.setSample (1, i, static_cast<float> (right * fade));
        }

        return buffer;
    }

    /** Where two byte strings first differ, for the failure message. */
    std::string firstDifference (const juce::MemoryBlock& actual, const juce::MemoryBlock& expected)
    {
        // Only the common prefix is scanned. If it matches, the message reports the two sizes
        // instead, or "none" when the blocks are equal.
        const auto common = juce::jmin (actual.getSize(), expected.getSize());

        for (size_t i = 0; i < common; ++i)
            if (actual[i] != expected[i])
                return "first difference at byte " + std::to_string (i) + " of " + std::to_string (expected.getSize());

        return actual.getSize() == expected.getSize() ? std::string ("none") : "sizes " + std::to_string (actual.getSize()) + " and " + std::to_string (expected.getSize());
    }

    //==============================================================================
    struct RenderCase
    {
        const char* label;
        double fileRate;
        int channels;
        int frames;
        /** 0 keeps the file's rate. */
        double processingRate;
        int blockSize;
        juce::StringArray settings;
    };

    // This lets gtest print a case by its label instead of dumping the struct's bytes.
    void PrintTo (const RenderCase& c, std::ostream* stream)
    {
        *stream << c.label;
    }

    // The linear-phase crossover has a latency of 2304 samples at 48 kHz and 4608 at 96 kHz, the
    // high-quality spread 240 at 48 kHz.
    const RenderCase renderCases[] {
        { "SameRateStereo", 48000.0, 2, 10000, 0.0, 512, {} },
        { "SameRateMonoInOddBlocks", 48000.0, 1, 7777, 0.0, 100, { "Spread HQ=On" } },
        { "LatencyRemoved", 48000.0, 2, 6000, 0.0, 512, { "Crossover HQ=On" } },
        { "ShorterThanTheLatency", 48000.0, 2, 1000, 0.0, 512, { "Crossover HQ=On" } },
        { "ShorterThanTheLatencyInOneBlock", 48000.0, 1, 1000, 0.0, 4096, { "Crossover HQ=On" } },
        { "OneFrameInBlocksOfOne", 48000.0, 2, 1, 0.0, 1, { "Spread HQ=On" } },
        { "UpsampledMono", 44100.0, 1, 5000, 48000.0, 256, { "Spread HQ=On" } },
        { "DownsampledStereo", 96000.0, 2, 9000, 44100.0, 1024, {} },
        { "FromTheLowestToTheHighestRate", 8000.0, 1, 300, 768000.0, 4096, {} },
        { "FromTheHighestToTheLowestRate", 768000.0, 2, 40000, 8000.0, 64, {} },
        { "ResampledShorterThanTheLatency", 44100.0, 2, 2000, 96000.0, 512, { "Crossover HQ=On" } },
        { "OneFrameResampled", 48000.0, 1, 1, 44100.0, 512, {} },
    };

    struct StreamedRender : public ::testing::TestWithParam<RenderCase>
    {
        // Each test gets its own scratch folder for its input and output files.
        ScratchFolder scratch;
    };

    TEST_P (StreamedRender, WritesWhatTheWholeFileRenderWrote)
    {
        const auto& c = GetParam();
        const auto input = scratch.file ("in.wav");
        const auto output = scratch.file ("out.wav");

        // A signal with content in every band and noise, as 24-bit integers.
        juce::AudioBuffer<float> signal (c.channels, c.frames);
        // Seeding with the frame count makes the noise repeatable for each case. Both renders also
        // read the same file, so they see identical input.
        juce::Random random (c.frames);
        // The tone is stereo and frames / fileRate seconds long, which rounds back to frames
        // samples. Mono cases take only its left channel.
        const auto tone = makeWholeTestSignal (c.fileRate, c.frames / c.fileRate);

        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < c.frames; ++i)
                signal.setSample (channel, i, tone.getSample (channel, i) + 0.1f * (random.nextFloat() - 0.5f));

        {
            // The braces around the writer destroy it before renderWholeFile opens the file, so
            // the WAV is complete on disk by then.
            juce::WavAudioFormat wav;
            constexpr int bits = 24;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (input), c.fileRate, static_cast<unsigned int> (c.channels), bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, c.frames));
        }

        // The reference is computed from the same quantized 24-bit file that the streamed render
        // reads.
        const auto expected = renderWholeFile (input, c.processingRate, c.blockSize, c.settings);
        ASSERT_GT (expected.getSize(), 0u);

        RenderOptions options;
        options.sampleRate = c.processingRate;
        options.blockSize = c.blockSize;
        options.settings = c.settings;
        juce::String error;
        // renderFile is the streamed path under test. Its options carry the same rate, block size
        // and settings as the reference render.
        ASSERT_TRUE (renderFile (getModule(), input, output, options, error).has_value()) << error;

        juce::MemoryBlock written;
        ASSERT_TRUE (output.loadFileAsData (written));
        EXPECT_TRUE (written == expected) << firstDifference (written, expected);
    }

    INSTANTIATE_TEST_SUITE_P (HostedPluginRender, StreamedRender, ::testing::ValuesIn (renderCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    struct ToneCase
    {
        const char* label;
        double sampleRate;
        double seconds;
    };

    void PrintTo (const ToneCase& c, std::ostream* stream)
    {
        *stream << c.label;
    }

    const ToneCase toneCases[] {
        { "Default", 48000.0, 2.0 },
        { "ShorterThanItsFades", 44100.0, 0.013 },
        { "OneSample", 8000.0, 0.0001 },
        { "HighestRate", 768000.0, 0.2 },
    };

    struct StreamedTone : public ::testing::TestWithParam<ToneCase>
    {
        ScratchFolder scratch;
    };

    TEST_P (StreamedTone, WritesWhatTheWholeSignalWrote)
    {
        const auto& c = GetParam();
        const auto output = scratch.file ("tone.wav");

        // The seconds are formatted with six decimals, so a value like 0.0001 still reaches the
        // command as a nonzero duration. Output on standard error is collected for the failure
        // message.
        const auto result = runQuillhost ({ "tone", output.getFullPathName(), "--rate", juce::String (c.sampleRate), "--seconds", juce::String (c.seconds, 6) }, Stream::standardError);
        ASSERT_EQ (result.exitCode, 0) << result.text;

        // The expected file is the whole signal encoded with encodeFloatWav at the requested rate.
        const auto expected = encodeFloatWav (makeWholeTestSignal (c.sampleRate, c.seconds), c.sampleRate);
        juce::MemoryBlock written;
        ASSERT_TRUE (output.loadFileAsData (written));
        EXPECT_TRUE (written == expected) << firstDifference (written, expected);
    }

    INSTANTIATE_TEST_SUITE_P (CommandLineOutput, StreamedTone, ::testing::ValuesIn (toneCases), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });

    //==============================================================================
    /** A command's exit code and its peak resident memory, which the parent learns as it reaps it. */
    struct MeasuredRun
    {
        int exitCode = -1;
        long peakKilobytes = 0;
    };

    // This runs the command with its output discarded and waits for it. The exit code and peak
    // memory come back together from the same wait.
    MeasuredRun runMeasured (const juce::StringArray& arguments)
    {
        std::vector<std::string> strings { QUILLHOST_EXECUTABLE };

        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());

        std::vector<char*> argv;

        // data() gives writable pointers into strings, which must stay alive until posix_spawn has
        // copied the arguments.
        for (auto& text : strings)
            argv.push_back (text.data());

        // posix_spawn requires argv to end with a null pointer.
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        MeasuredRun run;
        pid_t child = 0;
        // posix_spawn returns an error number rather than setting errno, so any nonzero value is a
        // failure.
        const auto spawned = posix_spawn (&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        if (spawned != 0)
        {
            ADD_FAILURE() << "cannot start " << argv[0];
            return run;
        }

        int status = 0;
        rusage usage {};

        // wait4 both reaps this specific child and fills in its resource usage, including
        // ru_maxrss.
        if (::wait4 (child, &status, 0, &usage) != child)
        {
            ADD_FAILURE() << "lost the child process";
            return run;
        }

        // A child killed by a signal is reported as 128 plus the signal number, so it never reads
        // as exit code 0.
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        run.peakKilobytes = usage.ru_maxrss;
        return run;
    }

    // A file at least this much longer must not raise the peak by more than the allowance. Held
    // whole, the longer input below would take 32 MB more (8-bit mono input read as 32-bit floats,
    // a copy of it, and the stereo output), the longer tone 15 MB; the allowance leaves room for
    // the noise of the allocator and the kernel's accounting.
    constexpr long allowanceKilobytes = 6 * 1024;

    TEST (StreamedRenderMemory, PeakDoesNotGrowWithTheInput)
    {
        ScratchFolder scratch;
        const auto shortInput = scratch.file ("short.wav");
        const auto longInput = scratch.file ("long.wav");
        // Written in place: the test measures the render, not the disk.
        const auto output = scratch.file ("null-device");
        // The command's output goes through a symbolic link to /dev/null, so nothing is actually
        // written to disk.
        ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (output, false));

        // The long input is 2,097,152 frames, about 43.7 seconds at 48 kHz, against 4800 frames
        // (0.1 s) for the short one.
        constexpr juce::uint32 rate = 48000, shortFrames = 4800, longFrames = 2 * 1024 * 1024;

        for (const auto& [file, frames] : { std::pair { shortInput, shortFrames }, std::pair { longInput, longFrames } })
        {
            const auto bytes = makeEightBitMonoWav (frames, rate);
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        // Both runs use the file's own rate and no settings, so only the input length differs
        // between them.
        const auto shortRun = runMeasured ({ "render", bundlePath, shortInput.getFullPathName(), output.getFullPathName() });
        const auto longRun = runMeasured ({ "render", bundlePath, longInput.getFullPathName(), output.getFullPathName() });

        ASSERT_EQ (shortRun.exitCode, 0);
        ASSERT_EQ (longRun.exitCode, 0);
        // Only the difference between the two peaks is checked. This cancels out the fixed cost of
        // loading the plugin and the runtime.
        EXPECT_LT (longRun.peakKilobytes - shortRun.peakKilobytes, allowanceKilobytes)
            << "peak " << shortRun.peakKilobytes << " kB for " << shortFrames << " frames, " << longRun.peakKilobytes << " kB for " << longFrames;
    }

    TEST (StreamedToneMemory, PeakDoesNotGrowWithTheLength)
    {
        ScratchFolder scratch;
        const auto output = scratch.file ("null-device");
        ASSERT_TRUE (juce::File ("/dev/null").createSymbolicLink (output, false));

        // At 192000 Hz, ten seconds of stereo floats would be 1,920,000 × 2 × 4 bytes ≈ 15 MB if
        // held whole. That is the growth the allowance is meant to rule out.
        const auto shortRun = runMeasured ({ "tone", output.getFullPathName(), "--rate", "192000", "--seconds", "0.01" });
        const auto longRun = runMeasured ({ "tone", output.getFullPathName(), "--rate", "192000", "--seconds", "10" });

        ASSERT_EQ (shortRun.exitCode, 0);
        ASSERT_EQ (longRun.exitCode, 0);
        EXPECT_LT (longRun.peakKilobytes - shortRun.peakKilobytes, allowanceKilobytes)
            << "peak " << shortRun.peakKilobytes << " kB for 0.01 s, " << longRun.peakKilobytes << " kB for 10 s";
    }
} // namespace
} // namespace qm::host::test
