#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <vector>

using Access = QuillmontAudioProcessorTestAccess;
using namespace qm::testing;
namespace ids = qm::ParameterIds;

// The switch is observed through a fully bypassed processor fed with DC: the output is then the
// delayed dry signal (the same DC, whatever the latency) times the quality gains, exactly.
namespace
{
constexpr float dcLevel = 0.5f;

struct SwitchCase
{
    const char* name;
    double sampleRate;
    bool crossoverBefore, spreadBefore;
    bool crossoverAfter, spreadAfter;
    int expectedMute;
    int expectedLatency;
};

std::ostream& operator<< (std::ostream& stream, const SwitchCase& value)
{
    return stream << value.name;
}

std::unique_ptr<QuillmontAudioProcessor> makeBypassedWithDc (double sampleRate, bool crossoverHQ, bool spreadHQ, int blockSize)
{
    auto processor = std::make_unique<QuillmontAudioProcessor>();
    setParameter (*processor, ids::crossoverHQ, crossoverHQ ? 1.0f : 0.0f);
    setParameter (*processor, ids::spreadHQ, spreadHQ ? 1.0f : 0.0f);
    setParameter (*processor, ids::bypass, 1.0f);
    processor->prepareToPlay (sampleRate, blockSize);

    // Fill the dry rings, whatever their size, with the DC level.
    juce::AudioBuffer<float> dc (2, 32768);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (dc.getWritePointer (channel), dcLevel, dc.getNumSamples());

    render (*processor, dc, blockSize);
    return processor;
}

/** The quality gain of each output sample, read back from the DC level. */
std::vector<float> renderGains (QuillmontAudioProcessor& processor, int numSamples, int blockSize)
{
    juce::AudioBuffer<float> dc (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (dc.getWritePointer (channel), dcLevel, numSamples);

    const auto output = render (processor, dc, blockSize);
    std::vector<float> gains (static_cast<size_t> (numSamples));

    for (int i = 0; i < numSamples; ++i)
    {
        EXPECT_EQ (output.getSample (0, i), output.getSample (1, i));
        gains[static_cast<size_t> (i)] = output.getSample (0, i) / dcLevel;
    }

    return gains;
}

/** Fade-out from the first sample, silence to the end of the chunk in which it ends, `mute`
    silent samples from the next chunk on, fade-in, then full level. */
std::vector<float> expectedGains (int numSamples, int chunk, int fadeLength, int mute)
{
    std::vector<float> gains (static_cast<size_t> (numSamples), 1.0f);
    size_t i = 0;

    for (int k = 1; k <= fadeLength; ++k)
        gains[i++] = 1.0f - static_cast<float> (k) / static_cast<float> (fadeLength);

    const auto fadeEndChunk = static_cast<size_t> ((fadeLength + chunk - 1) / chunk * chunk);

    while (i < fadeEndChunk)
        gains[i++] = 0.0f;

    for (int k = 0; k < mute; ++k)
        gains[i++] = 0.0f;

    for (int k = 1; k <= fadeLength; ++k)
        gains[i++] = static_cast<float> (k) / static_cast<float> (fadeLength);

    return gains;
}

void expectGains (const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    int mismatches = 0;

    for (size_t i = 0; i < actual.size() && mismatches < 5; ++i)
    {
        // The fade accumulates its step in single precision.
        if (std::abs (actual[i] - expected[i]) > 1.0e-4f)
        {
            ADD_FAILURE() << "sample " << i << ": gain " << actual[i] << ", expected " << expected[i];
            ++mismatches;
        }
    }
}

class QualitySwitch : public ::testing::TestWithParam<SwitchCase>
{
};
} // namespace

TEST_P (QualitySwitch, FadesOutMutesWhileTheNewModeFillsAndFadesIn)
{
    const auto switchCase = GetParam();
    constexpr int blockSize = 512;
    const auto fadeLength = static_cast<int> (std::floor (0.01 * switchCase.sampleRate));

    auto processor = makeBypassedWithDc (switchCase.sampleRate, switchCase.crossoverBefore, switchCase.spreadBefore, blockSize);
    setParameter (*processor, ids::crossoverHQ, switchCase.crossoverAfter ? 1.0f : 0.0f);
    setParameter (*processor, ids::spreadHQ, switchCase.spreadAfter ? 1.0f : 0.0f);

    const auto numSamples = 2 * blockSize + switchCase.expectedMute + 2 * fadeLength + blockSize;
    expectGains (renderGains (*processor, numSamples, blockSize), expectedGains (numSamples, blockSize, fadeLength, switchCase.expectedMute));

    EXPECT_EQ (Access::qualityState (*processor), Access::State::Idle);
    EXPECT_EQ (Access::crossover (*processor).linearPhase(), switchCase.crossoverAfter);
    EXPECT_EQ (Access::bandStereo (*processor).highQuality, switchCase.spreadAfter);

    // The audio thread only records the new latency; the message thread's timer reports it.
    EXPECT_EQ (Access::pendingLatency (*processor), switchCase.expectedLatency);
    EXPECT_TRUE (processor->isTimerRunning());
    EXPECT_EQ (processor->getTimerInterval(), 20);
    Access::runTimer (*processor);
    EXPECT_EQ (processor->getLatencySamples(), switchCase.expectedLatency);
}

INSTANTIATE_TEST_SUITE_P (
    Cases,
    QualitySwitch,
    ::testing::Values (
        // mute = (linear phase on ? 2L + B : 0) + (spread HQ on ? 2A : 0)
        SwitchCase { "CrossoverOnAt48k", 48000.0, false, false, true, false, 4352, 2304 },
        SwitchCase { "CrossoverOffAt48k", 48000.0, true, false, false, false, 0, 0 },
        SwitchCase { "SpreadOnAt48k", 48000.0, false, false, false, true, 480, 240 },
        SwitchCase { "BothOnAt48k", 48000.0, false, false, true, true, 4832, 2544 },
        SwitchCase { "SpreadOffWhileCrossoverStaysOn", 48000.0, true, true, true, false, 4352, 2304 },
        SwitchCase { "BothOnAt44k1", 44100.0, false, false, true, true, 4352 + 442, 2525 },
        SwitchCase { "BothOnAt88k2", 88200.0, false, false, true, true, 8704 + 882, 5049 },
        SwitchCase { "BothOnAt96k", 96000.0, false, false, true, true, 8704 + 960, 5088 },
        SwitchCase { "BothOnAt176k4", 176400.0, false, false, true, true, 17408 + 1764, 10098 },
        SwitchCase { "BothOnAt192k", 192000.0, false, false, true, true, 17408 + 1920, 10176 }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

TEST (QualitySwitch, RequestWithdrawnDuringTheFadeOutFadesBackWithoutSwitching)
{
    constexpr int blockSize = 128; // the 480-sample fade spans four blocks
    auto processor = makeBypassedWithDc (48000.0, false, false, blockSize);

    setParameter (*processor, ids::spreadHQ, 1.0f);
    auto gains = renderGains (*processor, blockSize, blockSize);
    setParameter (*processor, ids::spreadHQ, 0.0f);
    const auto rest = renderGains (*processor, 8 * blockSize, blockSize);
    gains.insert (gains.end(), rest.begin(), rest.end());

    // The fade-out completes, the rest of its chunk is silent, then it fades straight back in.
    expectGains (gains, expectedGains (9 * blockSize, blockSize, 480, 0));
    EXPECT_FALSE (Access::bandStereo (*processor).highQuality);
    EXPECT_EQ (Access::pendingLatency (*processor), 0);
}

TEST (QualitySwitch, RequestDuringTheMuteStartsANewCycleOnceIdle)
{
    constexpr int blockSize = 512;
    auto processor = makeBypassedWithDc (48000.0, false, false, blockSize);

    setParameter (*processor, ids::crossoverHQ, 1.0f);
    renderGains (*processor, 2 * blockSize, blockSize); // fade-out, then the switch and 4352 muted samples
    ASSERT_EQ (Access::qualityState (*processor), Access::State::Muted);

    setParameter (*processor, ids::crossoverHQ, 0.0f);
    renderGains (*processor, 2 * blockSize, blockSize);
    EXPECT_TRUE (Access::crossover (*processor).linearPhase()); // not examined while muted

    // The mute ends at 4864 and the fade-in at 5344; the new cycle fades out from 5632, switches
    // at 6144 with nothing to wait for and is back at full level at 6624.
    renderGains (*processor, 10 * blockSize, blockSize);
    EXPECT_FALSE (Access::crossover (*processor).linearPhase());
    EXPECT_EQ (Access::qualityState (*processor), Access::State::Idle);
    EXPECT_EQ (Access::pendingLatency (*processor), 0);
}

// While the bypass crossfades, the quality fade acts once, on the mix of wet and dry.
TEST (QualitySwitch, FadeActsOnceOnTheBypassMix)
{
    auto processor = makePrepared (false, false);
    const auto bandGain = std::pow (10.0f, -6.0f / 20.0f);

    for (int band = 0; band < qm::numBands; ++band)
        setParameter (*processor, ids::bandLevel[band], -6.0f);

    // Settled DC: the wet signal is the DC times the band gain (the crossover's all-passes pass
    // 0 Hz unchanged), the dry signal the DC itself.
    renderGains (*processor, 8192, 512);

    setParameter (*processor, ids::bypass, 1.0f);
    setParameter (*processor, ids::spreadHQ, 1.0f);
    const auto gains = renderGains (*processor, 512, 512);

    for (size_t i = 0; i < gains.size(); ++i)
    {
        const auto mix = 1.0f - static_cast<float> (i + 1) / 1440.0f; // 30 ms bypass ramp
        const auto fade = std::max (0.0f, 1.0f - static_cast<float> (i + 1) / 480.0f); // 10 ms fade
        const auto expected = (bandGain * mix + (1.0f - mix)) * fade;
        ASSERT_NEAR (gains[i], expected, 1.0e-4f) << "sample " << i;
    }
}

TEST (QualitySwitch, ModesChangedWhileStoppedApplyAtPrepareWithoutAFade)
{
    auto processor = makeBypassedWithDc (48000.0, false, false, 512);
    setParameter (*processor, ids::crossoverHQ, 1.0f);
    setParameter (*processor, ids::spreadHQ, 1.0f);

    processor->prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor->getLatencySamples(), 2544);
    EXPECT_TRUE (Access::crossover (*processor).linearPhase());
    EXPECT_TRUE (Access::bandStereo (*processor).highQuality);

    // The dry ring was cleared: 2544 samples of silence, then the DC at full level, no fade.
    const auto gains = renderGains (*processor, 8192, 512);
    std::vector<float> expected (8192, 1.0f);
    std::fill (expected.begin(), expected.begin() + 2544, 0.0f);
    expectGains (gains, expected);
    EXPECT_EQ (Access::qualityState (*processor), Access::State::Idle);
}

// Hosts prepare, then restore a project's state, then play: until audio has run since the last
// prepareToPlay or reset, a changed request takes effect at once, with no fade and no mute.
namespace
{
struct BeforeAudioCase
{
    const char* name;
    bool resetInsteadOfPrepare;
    bool crossoverHQ, spreadHQ;
    int expectedLatency;
};

std::ostream& operator<< (std::ostream& stream, const BeforeAudioCase& value)
{
    return stream << value.name;
}

class QualityRequestBeforeAudio : public ::testing::TestWithParam<BeforeAudioCase>
{
};
} // namespace

TEST_P (QualityRequestBeforeAudio, AppliesAtOnceWithItsLatency)
{
    const auto& c = GetParam();
    auto processor = makeBypassedWithDc (48000.0, false, false, 512);

    if (c.resetInsteadOfPrepare)
        processor->reset();
    else
        processor->prepareToPlay (48000.0, 512);

    setParameter (*processor, ids::crossoverHQ, c.crossoverHQ ? 1.0f : 0.0f);
    setParameter (*processor, ids::spreadHQ, c.spreadHQ ? 1.0f : 0.0f);

    // Silence while the cleared dry ring fills up to the new latency, then the DC at full level.
    const auto gains = renderGains (*processor, 8192, 512);
    std::vector<float> expected (8192, 1.0f);
    std::fill (expected.begin(), expected.begin() + c.expectedLatency, 0.0f);
    expectGains (gains, expected);

    EXPECT_EQ (Access::qualityState (*processor), Access::State::Idle);
    EXPECT_EQ (Access::crossover (*processor).linearPhase(), c.crossoverHQ);
    EXPECT_EQ (Access::bandStereo (*processor).highQuality, c.spreadHQ);
    EXPECT_EQ (Access::pendingLatency (*processor), c.expectedLatency);
}

INSTANTIATE_TEST_SUITE_P (Cases,
                          QualityRequestBeforeAudio,
                          ::testing::Values (BeforeAudioCase { "CrossoverAfterPrepare", false, true, false, 2304 },
                                             BeforeAudioCase { "SpreadAfterPrepare", false, false, true, 240 },
                                             BeforeAudioCase { "BothAfterReset", true, true, true, 2544 }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (QualitySwitch, RestoreBeforeAudioReportsTheRestoredLatencyAtOnce)
{
    auto source = makePrepared (true, true);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto processor = makePrepared (false, false);
    ASSERT_EQ (processor->getLatencySamples(), 0);
    processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (processor->getLatencySamples(), 2544);

    // Once audio runs, a restore is a live switch: it fades, and the timer reports the latency.
    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);

    auto standard = makePrepared (false, false);
    juce::MemoryBlock standardState;
    standard->getStateInformation (standardState);
    processor->setStateInformation (standardState.getData(), static_cast<int> (standardState.getSize()));
    EXPECT_EQ (processor->getLatencySamples(), 2544);
    processor->processBlock (block, midi);
    EXPECT_EQ (Access::qualityState (*processor), Access::State::FadingOut);
}

TEST (QualitySwitch, RequestAloneChangesNothingUntilBlockProcessing)
{
    auto processor = makePrepared (false, false);
    setParameter (*processor, ids::crossoverHQ, 1.0f);
    Access::poll (*processor);

    EXPECT_TRUE (Access::requestedCrossoverHQ (*processor));
    EXPECT_FALSE (Access::crossover (*processor).linearPhase());
    EXPECT_EQ (Access::qualityState (*processor), Access::State::Idle);
    EXPECT_EQ (Access::pendingLatency (*processor), 0);
}

//==============================================================================
namespace
{
struct RateCase
{
    double sampleRate;
    int bothModesLatency;
};

std::ostream& operator<< (std::ostream& stream, const RateCase& value)
{
    return stream << value.sampleRate << " Hz";
}

class LatencyByRate : public ::testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (LatencyByRate, PrepareReportsTheActiveModesLatency)
{
    const auto rateCase = GetParam();
    auto processor = makePrepared (true, true, rateCase.sampleRate);

    EXPECT_EQ (processor->getLatencySamples(), rateCase.bothModesLatency);

    // The delayed dry signal lines up with the processed one: a fully bypassed impulse comes out
    // exactly the reported latency later.
    setParameter (*processor, ids::bypass, 1.0f);
    processor->prepareToPlay (rateCase.sampleRate, 512);
    juce::AudioBuffer<float> impulse (2, rateCase.bothModesLatency + 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, -1.0f);

    const auto output = render (*processor, impulse, 512);
    EXPECT_EQ (output.getSample (0, rateCase.bothModesLatency), 1.0f);
    EXPECT_EQ (output.getSample (1, rateCase.bothModesLatency), -1.0f);
    EXPECT_EQ (output.getMagnitude (0, 0, rateCase.bothModesLatency), 0.0f);
}

// The dry delay is sized once, at preparation, for both modes: modes switched on while playing
// must fit it as well, without the resize that the audio thread may not do.
TEST_P (LatencyByRate, ModesSwitchedOnWhilePlayingLineUpTheDrySignal)
{
    const auto rateCase = GetParam();
    const auto rate = juce::roundToInt (rateCase.sampleRate);
    auto processor = makePrepared (false, false, rateCase.sampleRate);
    render (*processor, makeNoise (rate / 10, 5), 512);

    setParameter (*processor, ids::crossoverHQ, 1.0f);
    setParameter (*processor, ids::spreadHQ, 1.0f);
    setParameter (*processor, ids::bypass, 1.0f);
    // A second covers the faded switch with its mute and the bypass crossfade at every rate.
    juce::AudioBuffer<float> silence (2, rate);
    silence.clear();
    render (*processor, silence, 512);
    ASSERT_EQ (Access::qualityState (*processor), Access::State::Idle);
    ASSERT_EQ (Access::pendingLatency (*processor), rateCase.bothModesLatency);

    juce::AudioBuffer<float> impulse (2, rateCase.bothModesLatency + 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, -1.0f);

    const auto output = render (*processor, impulse, 512);
    EXPECT_EQ (output.getSample (0, rateCase.bothModesLatency), 1.0f);
    EXPECT_EQ (output.getSample (1, rateCase.bothModesLatency), -1.0f);
    EXPECT_EQ (output.getMagnitude (0, 0, rateCase.bothModesLatency), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates,
                          LatencyByRate,
                          ::testing::Values (RateCase { 44100.0, 2525 },
                                             RateCase { 48000.0, 2544 },
                                             RateCase { 88200.0, 5049 },
                                             RateCase { 96000.0, 5088 },
                                             RateCase { 176400.0, 10098 },
                                             RateCase { 192000.0, 10176 }),
                          [] (const auto& testCase)
                          { return std::to_string (static_cast<int> (testCase.param.sampleRate)); });
