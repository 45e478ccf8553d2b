// The processed signal comes out exactly the latency that the processor reports, whatever the host
// did before: a host compensates by the reported latency, and any difference shifts a whole export.
#include "AudioTestHelpers.h"
#include "QuillCrossoverTestAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using Access = QuillmontAudioProcessorTestAccess;
using CrossoverAccess = qm::QuillCrossoverTestAccess;
using namespace qm::testing;
namespace ids = qm::ParameterIds;

// After design swaps, restores, quality switches, resets and a second preparation, at host block
// sizes below, at and above the prepared one.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

struct HostHistory
{
    const char* name;
    bool crossoverHQ, spreadHQ;
    /** What the host does after preparing the processor, with the means to render silence. */
    std::function<void (QuillmontAudioProcessor&, const std::function<void (int)>& renderSilence)> events;
};

void PrintTo (const HostHistory& history, std::ostream* stream)
{
    *stream << history.name;
}

void restoreLinearPhaseState (QuillmontAudioProcessor& processor, float crossover2Hz)
{
    const auto state = linearPhaseState (crossover2Hz);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

const HostHistory hostHistories[] {
    { "Prepared", true, false, [] (auto&, auto&) {} },
    { "PreparedBothModes", true, true, [] (auto&, auto&) {} },
    { "RestoredBeforeAudio", false, false, [] (auto& p, auto&)
      { restoreLinearPhaseState (p, 1500.0f); } },
    { "RestoredWhilePlaying", false, false, [] (auto& p, auto& renderSilence)
      {
          // Rendering first means audio has run since preparation, so the restore that follows is
          // handled as a live quality switch rather than applied at once.
          renderSilence (4800);
          restoreLinearPhaseState (p, 1500.0f);
      } },
    { "FrequenciesRestoredWhilePlaying", true, false, [] (auto& p, auto& renderSilence)
      {
          renderSilence (4800);
          restoreLinearPhaseState (p, 700.0f);
          // Only 100 samples separate the two restores, so the second arrives while the processor
          // may still be handling the first.
          renderSilence (100);
          restoreLinearPhaseState (p, 1500.0f);
      } },
    { "DesignSwapsWhilePlaying", true, false, [] (auto& p, auto& renderSilence)
      {
          // Each new second crossover frequency is set and then waited on: the loop polls every
          // millisecond, for up to five seconds, until the crossover's designed frequency matches.
          // It does not fail at the deadline; only the final latency check judges the result.
          for (const auto hz : { 700.0f, 1500.0f, 900.0f })
          {
              setParameter (p, ids::crossover[1], hz);
              renderSilence (100);
              const auto& crossover = Access::crossover (p);
              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);

              while (CrossoverAccess::designedHz (crossover)[1] != hz && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for (std::chrono::milliseconds (1));

              renderSilence (1000);
          }
      } },
    { "SwitchedOffAndOnWhilePlaying", true, false, [] (auto& p, auto& renderSilence)
      {
          renderSilence (4800);
          // Linear phase goes off and, 4800 samples later, back on.
          setParameter (p, ids::crossoverHQ, 0.0f);
          renderSilence (4800);
          setParameter (p, ids::crossoverHQ, 1.0f);
      } },
    { "ResetByTheHost", true, true, [] (auto& p, auto& renderSilence)
      {
          renderSilence (3000);
          // A reset after audio has run; the final render then starts from the reset state.
          p.reset();
      } },
    { "PreparedAgain", true, false, [] (auto& p, auto& renderSilence)
      {
          renderSilence (3000);
          // A second prepareToPlay with the same rate and block size, after 3000 samples of audio.
          p.prepareToPlay (sampleRate, blockSize);
      } },
};

// Each case pairs one host history with one host block size: 16, 100 and 4096 lie below and above
// the prepared 512.
class LatencyAfterHostHistory : public ::testing::TestWithParam<std::tuple<HostHistory, int>>
{
};
} // namespace

TEST_P (LatencyAfterHostHistory, TheProcessedSignalComesOutAfterTheReportedLatency)
{
    const auto& [history, hostBlockSize] = GetParam();
    auto processor = makePrepared (history.crossoverHQ, history.spreadHQ, sampleRate, blockSize);

    // Each history event and the settling render go through the host block size, so the processor
    // sees the same block pattern throughout a case.
    const auto renderSilence = [&processor, block = hostBlockSize] (int numSamples)
    {
        juce::AudioBuffer<float> silence (2, numSamples);
        silence.clear();
        render (*processor, silence, block);
    };

    history.events (*processor, renderSilence);
    // Long enough for any faded switch to end.
    renderSilence (24000);
    // The audio thread only records a new latency, and the timer reports it; running the timer
    // makes getLatencySamples current before it is read.
    Access::runTimer (*processor);
    const auto latency = processor->getLatencySamples();
    // A latency of zero would make the check trivial, and every history ends with at least one
    // latency-adding mode active.
    ASSERT_GT (latency, 0);

    // With the default widths, spreads and levels the bands add up to the input itself.
    constexpr int impulseAt = 1000;
    // The buffer holds the 1000-sample lead, the latency and a 3000-sample tail, so the delayed
    // peak always lands inside it.
    juce::AudioBuffer<float> impulse (2, impulseAt + latency + 3000);
    impulse.clear();
    impulse.setSample (0, impulseAt, 1.0f);
    impulse.setSample (1, impulseAt, 1.0f);
    const auto output = render (*processor, impulse, hostBlockSize);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = output.getReadPointer (channel);
        // The peak is found by magnitude, so an inverted impulse would still be located and then
        // caught by the value check.
        const auto peak = std::max_element (samples, samples + output.getNumSamples(), [] (float a, float b)
                                            { return std::abs (a) < std::abs (b); });
        // For example, with a reported latency of 2304 the peak must sit at index 3304; any offset
        // would shift a host-compensated export.
        EXPECT_EQ (peak - samples, impulseAt + latency) << "channel " << channel;
        // The summed bands only approximate the input, so the tolerance is 0.05.
        EXPECT_NEAR (*peak, 1.0f, 0.05f) << "channel " << channel;
    }
}

// Case names combine the history name with the host block size, such as Prepared_Blocks16.
INSTANTIATE_TEST_SUITE_P (Events,
                          LatencyAfterHostHistory,
                          ::testing::Combine (::testing::ValuesIn (hostHistories), ::testing::Values (16, 100, 512, 4096)),
                          [] (const auto& caseInfo)
                          { return std::string (std::get<0> (caseInfo.param).name) + "_Blocks" + std::to_string (std::get<1> (caseInfo.param)); });
