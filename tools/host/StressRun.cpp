/*
 * Runs a fixed list of stress checks against a plug-in loaded through PluginModule and reports the
 * first fault as a juce::Result. Every check gets the same juce::Random from runStress in list
 * order, so each check's random draws depend on how many the checks before it took. A run replays
 * exactly only when the same checks run in the same order. The shared helpers do the per-block
 * work: fillInput chooses the input material, setRandomParameters moves parameters, processBlock
 * runs the plug-in and findBadSample inspects its output. The allocation check joins the list only
 * when ScopedAllocationCounter reports that it can count malloc.
 */
#include "StressRun.h"

#include "AllocationCounter.h"
#include "ParameterValues.h"
#include "PluginState.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace qm::host
{
namespace
{
    // Used by checkAutomation, and by checkInstances indexed with i % 3, so a fourth instance runs
    // at 44.1 kHz again.
    constexpr double sampleRates[] { 44100.0, 48000.0, 96000.0 };

    /** Powers of two and sizes that are not, from a single sample to 4096. */
    constexpr int blockSizes[] { 1, 2, 3, 7, 16, 31, 64, 100, 127, 128, 255, 256, 441, 480, 500, 512, 513, 1000, 1024, 1536, 2047, 2048, 3000, 4095, 4096 };

    // Each rate's instance is prepared once at this size, the largest in blockSizes, and then
    // processes every smaller size without a new preparation.
    constexpr int largestBlockSize = 4096;

    /** Where a buffer holds its first NaN, infinity or denormal; empty when it holds none. */
    juce::String findBadSample (const juce::AudioBuffer<float>& buffer, int numChannels)
    {
        // Only the first numChannels channels are scanned, which callers set to the output channel
        // count, so extra input-only channels in the buffer are ignored. The scan goes channel by
        // channel, so the report names the lowest channel that holds a bad sample.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);

                if (std::isnan (sample))
                    return "NaN at channel " + juce::String (channel) + ", sample " + juce::String (i);

                if (std::isinf (sample))
                    return "infinity at channel " + juce::String (channel) + ", sample " + juce::String (i);

                // Tested after NaN and infinity, so a sample is reported under exactly one kind.
                if (sample != 0.0f && std::fpclassify (sample) == FP_SUBNORMAL)
                    return "denormal at channel " + juce::String (channel) + ", sample " + juce::String (i);
            }

        return {};
    }

    /** Input material that finds faults: noise, a full-scale square, near-silence just above the
        denormal range, and silence that lets filter tails decay into it. The input itself holds
        no denormal: a bypassed plug-in may pass its input on untouched. */
    void fillInput (juce::AudioBuffer<float>& buffer, int kind, juce::Random& random)
    {
        // About a thousand times the smallest normal float (1.2e-38).
        constexpr float nearSilence = 1.0e-35f;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                float sample = 0.0f;

                // Callers pass a block counter divided by 4 (or 8 in checkThreads), so each kind
                // lasts that many blocks. Blocks 0 to 3 get noise, 4 to 7 the square, 8 to 11
                // near-silence and 12 to 15 silence, and then the cycle repeats.
                switch (kind % 4)
                {
                    case 0:
                        // Uniform noise in [-0.5, 0.5).
                        sample = random.nextFloat() - 0.5f;
                        break;
                    case 1:
                        // i is the index within this block, so the square restarts at every block
                        // start with a half period of 37 samples. A block of 100 samples holds +1
                        // for samples 0 to 36, -1 for 37 to 73, and +1 from 74 on.
                        sample = ((i / 37) % 2 == 0) ? 1.0f : -1.0f;
                        break;
                    case 2:
                        // Magnitude between 1e-35 and 2e-35 with a random sign, so every value
                        // stays a normal float.
                        sample = (random.nextBool() ? nearSilence : -nearSilence) * (1.0f + random.nextFloat());
                        break;
                    // Kind 3 leaves the zero written above: silence.
                    default:
                        break;
                }

                buffer.setSample (channel, i, sample);
            }
    }

    // Draws count parameter indices with repetition, so one parameter may be set twice. Each gets
    // a normalised value in [0, 1).
    void setRandomParameters (juce::AudioProcessor& instance, juce::Random& random, int count)
    {
        const auto& parameters = instance.getParameters();

        for (int i = 0; i < count; ++i)
            parameters[random.nextInt (parameters.size())]->setValueNotifyingHost (random.nextFloat());
    }

    juce::String describeSetting (double sampleRate, int blockSize)
    {
        return juce::String (sampleRate) + " Hz, block " + juce::String (blockSize);
    }

    // On failure createInstance fills error and nothing is prepared. On success the instance is
    // prepared at the same rate and block size it was created with.
    std::unique_ptr<juce::AudioPluginInstance> makeInstance (PluginModule& module, double sampleRate, int blockSize, juce::String& error)
    {
        auto instance = module.createInstance (sampleRate, blockSize, error);

        if (instance != nullptr)
            instance->prepareToPlay (sampleRate, blockSize);

        return instance;
    }

    /** Processes blocks of the given size with random automation before each; checks every output. */
    juce::Result processWithAutomation (juce::AudioPluginInstance& instance, double sampleRate, int blockSize, int numBlocks, juce::Random& random)
    {
        // The plug-in processes in place, so one buffer must hold every input and every output
        // channel, and at least two channels. Its length fixes the block size of every call.
        juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (int block = 0; block < numBlocks; ++block)
        {
            // Three random parameters per block; the quality switches among them start fades and mutes.
            setRandomParameters (instance, random, 3);
            // All channels are refilled before each block, so an output never feeds the next
            // block's input.
            fillInput (buffer, block / 4, random);
            instance.processBlock (buffer, midi);

            // Only output channels are checked, so input channels beyond them are not inspected.
            const auto bad = findBadSample (buffer, instance.getTotalNumOutputChannels());

            if (bad.isNotEmpty())
                return juce::Result::fail (bad + " in block " + juce::String (block) + " (" + describeSetting (sampleRate, blockSize) + ")");
        }

        return juce::Result::ok();
    }

    //==============================================================================
    juce::Result checkAutomation (PluginModule& module, juce::Random& random)
    {
        // For each rate, one fresh instance processes all 25 block sizes, and a failure returns at
        // once.
        for (const auto rate : sampleRates)
        {
            juce::String error;
            auto instance = makeInstance (module, rate, largestBlockSize, error);

            if (instance == nullptr)
                return juce::Result::fail (error);

            for (const auto blockSize : blockSizes)
            {
                // At least 16 blocks and a few thousand samples per size, so that fades and mutes run.
                const auto numBlocks = juce::jmax (16, 6000 / blockSize);
                const auto result = processWithAutomation (*instance, rate, blockSize, numBlocks, random);

                if (result.failed())
                    return result;
            }

            // Reached only when every size passed; after a failure the instance is destroyed
            // without this call.
            instance->releaseResources();
        }

        return juce::Result::ok();
    }

    // The instance is created but never prepared, since only parameter values and texts are
    // exercised; the shared random is left untouched.
    juce::Result checkSweep (PluginModule& module, juce::Random&)
    {
        juce::String error;
        auto instance = module.createInstance (48000.0, 512, error);

        if (instance == nullptr)
            return juce::Result::fail (error);

        // 201 points: every whole percent of a range and the halves between them.
        constexpr int points = 200;
        // The five normalised values at which the plug-in's parser is probed before the sweep.
        constexpr float probePoints[] { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

        for (auto* parameter : instance->getParameters())
        {
            // The name, up to 1024 characters, is used only in failure messages.
            const auto name = parameter->getName (1024);
            // The plug-in's parser counts as reading this parameter's texts when it reads back the
            // texts at both ends and three points between; then it must read back every text.
            const auto hasOwnParser = std::all_of (std::begin (probePoints), std::end (probePoints), [parameter] (float point)
                                                   {
                                                       const auto text = parameter->getText (point, 1024);
                                                       return parameter->getText (parameter->getValueForText (text), 1024) == text; });

            for (int k = 0; k <= points; ++k)
            {
                // Steps of 0.005 from 0 to 1; k = 3 gives 0.015.
                const auto value = static_cast<float> (k) / points;
                parameter->setValueNotifyingHost (value);
                // The text is read from the parameter's current value after setting it, not
                // computed from value directly.
                const auto text = parameter->getCurrentValueAsText();

                if (text.isEmpty())
                    return juce::Result::fail ("\"" + name + "\" shows no text at " + juce::String (value));

                if (hasOwnParser)
                {
                    const auto parsed = parameter->getValueForText (text);

                    // A NaN or infinite parse fails before its text is compared.
                    if (! std::isfinite (parsed) || parameter->getText (parsed, 1024) != text)
                        return juce::Result::fail ("\"" + name + "\" parses its text \"" + text + "\" to " + juce::String (parsed) + ", which shows \"" + parameter->getText (parsed, 1024) + "\"");
                }

                // The host's own reading searches the range: every fourth point keeps the run short.
                if (k % 4 != 0)
                    continue;

                juce::String readError;
                // The host's own reading returns no value and fills readError when it cannot map
                // the text.
                const auto read = normalisedValueForText (*parameter, text, readError);

                if (! read.has_value())
                    return juce::Result::fail ("the host cannot read back the text of \"" + name + "\": " + readError);

                // The comparison is on shown text, not on the value, so any value that displays
                // the same text passes.
                if (parameter->getText (*read, 1024) != text)
                    return juce::Result::fail ("the host reads \"" + text + "\" of \"" + name + "\" as a value that shows \"" + parameter->getText (*read, 1024) + "\"");
            }
        }

        return juce::Result::ok();
    }

    // Each round builds two fresh instances, moves 60 random parameters on the first and compares
    // only the component chunk of the preset data. The first state is checked by a round trip
    // through the same instance and by a transfer into the untouched second one.
    juce::Result checkState (PluginModule& module, juce::Random& random)
    {
        // A few random parameter sets, each saved, restored into the same and into a new instance.
        constexpr int rounds = 6;

        for (int round = 0; round < rounds; ++round)
        {
            juce::String error;
            auto instance = module.createInstance (48000.0, 512, error);
            auto other = module.createInstance (48000.0, 512, error);

            if (instance == nullptr || other == nullptr)
                return juce::Result::fail (error);

            setRandomParameters (*instance, random, 60);

            const auto first = getPresetFileData (*instance);

            // Both an empty preset and a preset without a component chunk count as no state.
            if (first.isEmpty() || getComponentChunk (first).isEmpty())
                return juce::Result::fail ("the plug-in gave no state");

            if (! setPresetFileData (*instance, first))
                return juce::Result::fail ("the plug-in refused its own state");

            const auto second = getPresetFileData (*instance);

            // The sizes in the message show whether the chunks differ in length or only in
            // content.
            if (getComponentChunk (second) != getComponentChunk (first))
                return juce::Result::fail ("state get, set, get gave different bytes (" + juce::String (static_cast<int> (getComponentChunk (first).getSize())) + " and " + juce::String (static_cast<int> (getComponentChunk (second).getSize())) + " bytes)");

            // If the new instance refuses the state, the comparison is skipped by short-circuit
            // and the same failure is reported.
            if (! setPresetFileData (*other, first) || getComponentChunk (getPresetFileData (*other)) != getComponentChunk (first))
                return juce::Result::fail ("state restored into a new instance gave different bytes");
        }

        return juce::Result::ok();
    }

    // Two threads share one prepared instance. The audio thread processes a fixed number of blocks
    // while the automation thread sets one random parameter at a time until audioDone turns true.
    // audioFault is written only by the audio thread and read only after both joins.
    juce::Result checkThreads (PluginModule& module, juce::Random& random)
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 256;
        // About 8 seconds of audio, processed as fast as the machine allows.
        constexpr int numBlocks = 1500;

        juce::String error;
        auto instance = makeInstance (module, sampleRate, blockSize, error);

        if (instance == nullptr)
            return juce::Result::fail (error);

        std::atomic<bool> audioDone { false };
        juce::String audioFault;
        // Drawn from the shared random so the automation sequence is replayable; the interleaving
        // of the two threads is not.
        const auto automationSeed = random.nextInt64();

        std::thread audioThread ([&]
                                 {
                                     juce::AudioBuffer<float> buffer (2, blockSize);
                                     juce::MidiBuffer midi;
                                     // A fixed seed of its own keeps the audio input independent
                                     // of the shared random and of the automation thread.
                                     juce::Random noise (1);

                                     // The loop ends early on the first fault that findBadSample
                                     // reports.
                                     for (int block = 0; block < numBlocks && audioFault.isEmpty(); ++block)
                                     {
                                         fillInput (buffer, block / 8, noise);
                                         instance->processBlock (buffer, midi);
                                         audioFault = findBadSample (buffer, 2);
                                     }

                                     // Set whether the loop finished or stopped on a fault, so the
                                     // automation thread always ends.
                                     audioDone = true; });

        std::thread automationThread ([&]
                                      {
                                          juce::Random automation (automationSeed);

                                          // Bounded: the audio thread ends after its fixed number of blocks.
                                          while (! audioDone)
                                          {
                                              setRandomParameters (*instance, automation, 1);
                                              std::this_thread::yield();
                                          } });

        // The audio thread is joined first; the automation thread leaves its loop once it sees
        // audioDone.
        audioThread.join();
        automationThread.join();
        // Called only after both threads have stopped touching the instance.
        instance->releaseResources();

        return audioFault.isEmpty() ? juce::Result::ok() : juce::Result::fail (audioFault + " while another thread set parameters");
    }

    // First five instances live one after another, each destroyed at the end of its iteration
    // before the next is made. Then four live together at 44.1, 48, 96 and 44.1 kHz.
    juce::Result checkInstances (PluginModule& module, juce::Random& random)
    {
        constexpr int inARow = 5, atOnce = 4, blocksEach = 20;

        for (int i = 0; i < inARow; ++i)
        {
            juce::String error;
            auto instance = makeInstance (module, 48000.0, 512, error);

            if (instance == nullptr)
                return juce::Result::fail ("instance " + juce::String (i + 1) + " in a row: " + error);

            const auto result = processWithAutomation (*instance, 48000.0, 512, blocksEach, random);

            if (result.failed())
                return result;
        }

        std::vector<std::unique_ptr<juce::AudioPluginInstance>> alive;

        for (int i = 0; i < atOnce; ++i)
        {
            juce::String error;
            // The pointer is stored before the null test so the failure message can name its
            // position; a null entry stays in the vector until it is destroyed on return.
            alive.push_back (makeInstance (module, sampleRates[i % 3], 512, error));

            if (alive.back() == nullptr)
                return juce::Result::fail ("instance " + juce::String (i + 1) + " of " + juce::String (atOnce) + " at once: " + error);
        }

        // Interleaved processing: instances share the process-wide parts of the plug-in.
        for (int block = 0; block < blocksEach; ++block)
            for (size_t i = 0; i < alive.size(); ++i)
            {
                // One block per call means processWithAutomation's block index is always 0, so the
                // input is always noise. Across 20 rounds each instance gets 20 blocks,
                // interleaved with the others.
                const auto result = processWithAutomation (*alive[i], sampleRates[i % 3], 512, 1, random);

                if (result.failed())
                    return result;
            }

        // Destroyed in another order than created.
        alive.erase (alive.begin() + 1);
        // After the first erase, the original first instance sits at index 0. Destruction goes
        // second, then first, then the remaining two.
        alive.erase (alive.begin());
        alive.clear();
        return juce::Result::ok();
    }

    // One instance goes through the list of preparations twice, so the second pass starts right
    // after the last, smallest preparation. Every preparation processes at its own size and at
    // smaller ones, is then released and processes a block while released.
    juce::Result checkPrepare (PluginModule& module, juce::Random& random)
    {
        struct Preparation
        {
            double sampleRate;
            int blockSize;
        };

        // Growing and shrinking block sizes and rates, with blocks larger than every earlier preparation.
        constexpr Preparation preparations[] { { 44100.0, 64 }, { 96000.0, 4096 }, { 48000.0, 1 }, { 22050.0, 333 }, { 192000.0, 512 }, { 44100.0, 4096 }, { 48000.0, 100 } };

        juce::String error;
        auto instance = module.createInstance (44100.0, 64, error);

        if (instance == nullptr)
            return juce::Result::fail (error);

        for (int round = 0; round < 2; ++round)
            for (const auto& preparation : preparations)
            {
                instance->prepareToPlay (preparation.sampleRate, preparation.blockSize);

                // The prepared size, a third of it (at least 1), and a single sample. For example,
                // 333 gives 333, 111 and 1, and 64 gives 64, 21 and 1.
                for (const auto blockSize : { preparation.blockSize, juce::jmax (1, preparation.blockSize / 3), 1 })
                {
                    // Eight blocks cover the first two input kinds, noise and the square.
                    const auto result = processWithAutomation (*instance, preparation.sampleRate, blockSize, 8, random);

                    if (result.failed())
                        return result;
                }

                // releaseResources, a block that the host must not pass on while released, then
                // a new preparation and processing again.
                instance->releaseResources();
                // The buffer is sized by the released preparation and always holds two channels.
                // The output of this released call is not inspected.
                juce::AudioBuffer<float> buffer (2, preparation.blockSize);
                juce::MidiBuffer midi;
                fillInput (buffer, 0, random);
                instance->processBlock (buffer, midi);
            }

        // The final preparation and its 16 checked blocks give the function's result.
        instance->prepareToPlay (48000.0, 512);
        return processWithAutomation (*instance, 48000.0, 512, 16, random);
    }
    // For each of the five modes, a fresh instance gets its mode switches set before
    // prepareToPlay. It then processes 400 blocks with other parameters moving, and only
    // processBlock calls after the warm-up are held to the allowance.
    juce::Result checkAllocations (PluginModule& module, juce::Random& random)
    {
        struct Mode
        {
            const char* name;
            float spreadHQ, crossoverHQ, bypass;
        };

        // Normalised values of the Spread HQ, Crossover HQ and bypass parameters for each mode.
        constexpr Mode modes[] { { "standard", 0, 0, 0 }, { "Spread HQ", 1, 0, 0 }, { "Crossover HQ", 0, 1, 0 }, { "both HQ modes", 1, 1, 0 }, { "bypassed", 0, 0, 1 } };
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;
        // Warm-up blocks let the first poll, the quality fades and the crossover design settle;
        // about two seconds of audio at 48 kHz.
        constexpr int warmUpBlocks = 200, countedBlocks = 200;

        for (const auto& mode : modes)
        {
            juce::String error;
            auto instance = module.createInstance (sampleRate, blockSize, error);

            if (instance == nullptr)
                return juce::Result::fail (error);

            auto* spreadHQ = findParameter (*instance, "Spread HQ");
            auto* crossoverHQ = findParameter (*instance, "Crossover HQ");
            auto* bypass = instance->getBypassParameter();

            // One missing parameter fails the whole check at the first mode.
            if (spreadHQ == nullptr || crossoverHQ == nullptr || bypass == nullptr)
                return juce::Result::fail ("the quality and bypass parameters are missing");

            spreadHQ->setValueNotifyingHost (mode.spreadHQ);
            crossoverHQ->setValueNotifyingHost (mode.crossoverHQ);
            bypass->setValueNotifyingHost (mode.bypass);
            instance->prepareToPlay (sampleRate, blockSize);

            // JUCE 7.0.5's VST3 client itself allocates once per input bus in every processing
            // call (it copies each input bus's channel mapping); anything beyond that is the plug-in's.
            const auto frameworkAllocations = static_cast<long> (instance->getBusCount (true));

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            for (int block = 0; block < warmUpBlocks + countedBlocks; ++block)
            {
                // Automation of every parameter but the mode switches, set outside the count.
                for (int i = 0; i < 2; ++i)
                {
                    // A pick that lands on a mode switch is skipped, so a block sees zero, one or
                    // two parameter changes.
                    auto* parameter = instance->getParameters()[random.nextInt (instance->getParameters().size())];

                    if (parameter != spreadHQ && parameter != crossoverHQ && parameter != bypass)
                        parameter->setValueNotifyingHost (random.nextFloat());
                }

                // Input filling and the parameter changes above happen before the counter exists,
                // so they are not counted.
                fillInput (buffer, 0, random);
                // Constructed right before processBlock, so counting starts with the processing
                // call.
                ScopedAllocationCounter allocations;
                instance->processBlock (buffer, midi);

                // Warm-up blocks are processed and counted but never compared.
                if (block >= warmUpBlocks && allocations.count() > frameworkAllocations)
                    return juce::Result::fail (juce::String (allocations.count() - frameworkAllocations) + " heap allocations in one processing call beyond the framework's own (" + mode.name + ", block " + juce::String (block) + ")");
            }
        }

        return juce::Result::ok();
    }
} // namespace

// Both lists are function-local statics built once on first call. Callers always get the list that
// includes or leaves out the allocation check, decided once by countsMalloc.
const std::vector<StressCheck>& getStressChecks()
{
    static const std::vector<StressCheck> checks {
        { "automation", false, checkAutomation },
        { "sweep", false, checkSweep },
        { "state", false, checkState },
        { "threads", true, checkThreads },
        { "instances", false, checkInstances },
        { "prepare", false, checkPrepare },
    };

    // Counting needs the host's own allocator, which sanitizer builds replace.
    static const std::vector<StressCheck> withAllocations = []
    {
        auto all = checks;

        if (ScopedAllocationCounter::countsMalloc())
            all.push_back ({ "allocations", false, checkAllocations });

        return all;
    }();

    return withAllocations;
}

// Logs a header with the plug-in, its bundle and the seed, then runs each check in order. Each
// check is timed with the high-resolution millisecond counter, and the first failure returns
// prefixed with the check's name.
juce::Result runStress (PluginModule& module, const std::function<void (const juce::String&)>& log)
{
    // A fixed seed: a failure can be replayed exactly.
    constexpr juce::int64 seed = 20261212;
    log ("Stress run of " + module.getDescription().name + " " + module.getDescription().version + " (" + module.getBundle().getFullPathName() + "), seed " + juce::String (seed));

    // One generator serves all checks, so a failure replays only when every check before it has
    // also run.
    juce::Random random (seed);

    for (const auto& check : getStressChecks())
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto result = check.run (module, random);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        if (result.failed())
            return juce::Result::fail (juce::String (check.name) + ": " + result.getErrorMessage());

        // Names are padded to 11 characters, the length of "allocations", so the results line up.
        // For example, "automation" becomes "automation " followed by "ok (1.23 s)".
        log (juce::String (check.name).paddedRight (' ', 11) + " ok (" + juce::String (seconds, 2) + " s)");
    }

    return juce::Result::ok();
}

} // namespace qm::host
