/*
 * Tests the editor's analysis feeds: the mono scope ring, the stereo scope that keeps every second
 * sample, the peak meters, the correlation sums and the block peak. Each feed writes only while
 * its active flag is set, and a reader takes a measurement by exchanging it with zero. The
 * processor tests check where in the chain each feed is written and that the stereo scope's parity
 * carries over from one host block to the next. The threaded tests take measurements on one thread
 * while another writes.
 */
#include "AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <thread>
#include <vector>

using namespace qm::testing;
namespace ids = qm::ParameterIds;

namespace
{
// One empty MIDI buffer shared by every single-threaded processBlock call below.
juce::MidiBuffer noMidi;

// n samples counting up by one from start, so each value tells its position: ramp (5, 100) is 100,
// 101, 102, 103, 104.
std::vector<float> ramp (int n, float start)
{
    std::vector<float> samples (static_cast<size_t> (n));

    for (int i = 0; i < n; ++i)
        samples[static_cast<size_t> (i)] = start + static_cast<float> (i);

    return samples;
}
} // namespace

//==============================================================================
TEST (StereoScope, KeepsEverySecondSampleAcrossChunks)
{
    qm::StereoScopeBuffer scope;
    // Every feed starts switched off and writes nothing until this is set, as
    // NothingIsWrittenWhileOff checks.
    scope.active = true;

    const auto left = ramp (5, 0.0f), right = ramp (5, 100.0f);
    scope.write (left.data(), right.data(), 5); // takes 0, 2, 4
    // The chunk kept stream positions 0, 2 and 4, so the next sample, position 5, is skipped:
    // parity 1 marks that.
    EXPECT_EQ (scope.parity, 1);

    const auto left2 = ramp (4, 10.0f), right2 = ramp (4, 110.0f);
    // Chunk indices 1 and 3 are stream positions 6 and 8, values 11 and 13; the next position, 9,
    // is odd again, so parity stays 1.
    scope.write (left2.data(), right2.data(), 4); // takes 1, 3
    EXPECT_EQ (scope.parity, 1);

    // writeCount counts the kept pairs: 3 from the first chunk and 2 from the second.
    ASSERT_EQ (scope.writeCount.load(), 5);
    const float expectedLeft[] { 0.0f, 2.0f, 4.0f, 11.0f, 13.0f };

    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (scope.left[i].load(), expectedLeft[i]);
        // Each right ramp starts 100 above its left one, so every kept right sample is its left
        // one plus 100.
        EXPECT_EQ (scope.right[i].load(), expectedLeft[i] + 100.0f);
    }
}

TEST (ScopeBuffer, WritesTheMonoSumAndKeepsCountingPastTheRing)
{
    qm::ScopeBuffer scope;
    scope.active = true;

    std::vector<float> left (1000, 0.25f), right (1000, 0.75f);
    // Nine chunks of 1000; writePos counts every sample written, not a ring index.
    for (int chunk = 0; chunk < 9; ++chunk)
        scope.write (left.data(), right.data(), 1000);

    EXPECT_EQ (scope.writePos.load(), 9000);
    // The last sample sits at (writePos - 1) masked, and holds (0.25 + 0.75) / 2 = 0.5.
    EXPECT_EQ (scope.samples[(9000 - 1) & qm::ScopeBuffer::mask].load(), 0.5f);

    // The counter wraps as a 32-bit integer; the ring index stays continuous across the wrap.
    scope.writePos = std::numeric_limits<int>::max() - 1;
    // Four samples from INT_MAX - 1 land at INT_MAX - 1, INT_MAX, INT_MIN and INT_MIN + 1, each
    // 0.5 from (1 + 0) / 2.
    left.assign (4, 1.0f);
    right.assign (4, 0.0f);
    scope.write (left.data(), right.data(), 4);
    // INT_MAX has every bit under the mask set and INT_MIN none, so the masked index runs mask, 0,
    // 1 without a jump.
    EXPECT_EQ (scope.writePos.load(), std::numeric_limits<int>::min() + 2);
    EXPECT_EQ (scope.samples[qm::ScopeBuffer::mask].load(), 0.5f); // index of INT_MAX
    EXPECT_EQ (scope.samples[1].load(), 0.5f); // index of INT_MIN + 1
}

//==============================================================================
namespace
{
struct PeakCase
{
    const char* name;
    std::vector<float> samples;
    float expectedPeak;
};

// Lets gtest name each printed case by its name field.
std::ostream& operator<< (std::ostream& stream, const PeakCase& value)
{
    return stream << value.name;
}

class ComputeBlockPeak : public ::testing::TestWithParam<PeakCase>
{
};
} // namespace

TEST_P (ComputeBlockPeak, GivesTheLargestFiniteMagnitude)
{
    const auto& peakCase = GetParam();
    EXPECT_EQ (qm::computeBlockPeak (peakCase.samples.data(), static_cast<int> (peakCase.samples.size())), peakCase.expectedPeak);
}

// A single infinite or NaN sample, first or last, makes the block's peak 0, as does an empty
// block.
INSTANTIATE_TEST_SUITE_P (Cases,
                          ComputeBlockPeak,
                          ::testing::Values (PeakCase { "FullScale", { 0.5f, 1.0f, -0.25f }, 1.0f },
                                             PeakCase { "Negative", { 0.5f, -0.75f }, 0.75f },
                                             PeakCase { "Infinite", { 0.5f, std::numeric_limits<float>::infinity() }, 0.0f },
                                             PeakCase { "NaNFirst", { std::numeric_limits<float>::quiet_NaN(), 0.5f }, 0.0f },
                                             PeakCase { "NaNLast", { 0.5f, std::numeric_limits<float>::quiet_NaN() }, 0.0f },
                                             PeakCase { "Empty", {}, 0.0f }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (PeakMeter, IsTakenOnce)
{
    qm::PeakMeter meter;
    meter.active = true;
    const std::vector<float> left { 0.5f, -0.8f }, right { 0.1f, 0.2f };

    // The left peak is the magnitude of -0.8, not the signed maximum 0.5.
    meter.write (left.data(), right.data(), 2);
    meter.write (right.data(), right.data(), 2); // smaller peaks do not lower the stored ones

    // exchange takes the stored peak and resets it, so the second take gives 0.
    EXPECT_EQ (meter.peakLeft.exchange (0.0f), 0.8f);
    EXPECT_EQ (meter.peakRight.exchange (0.0f), 0.2f);
    EXPECT_EQ (meter.peakLeft.exchange (0.0f), 0.0f);
}

TEST (Correlation, IdenticalChannelsGiveEqualSums)
{
    qm::CorrelationAccumulator correlation;
    correlation.active = true;
    const auto samples = ramp (7, -3.0f); // 4 at a time, then the rest

    // With the same samples on both channels, LR, LL and RR each add the squares.
    qm::accumulateCorrelation (correlation, samples.data(), samples.data(), 7);

    // (-3)^2 + (-2)^2 + ... + 3^2 = 28
    EXPECT_EQ (correlation.sumLR.load(), 28.0f);
    EXPECT_EQ (correlation.sumLL.load(), 28.0f);
    EXPECT_EQ (correlation.sumRR.load(), 28.0f);
}

TEST (Correlation, ChunkWithoutFiniteSumsAddsNothing)
{
    qm::CorrelationAccumulator correlation;
    correlation.active = true;
    const std::vector<float> ones (4, 1.0f);
    // This chunk of four ones gives each sum 4, the only amount that must remain.
    qm::accumulateCorrelation (correlation, ones.data(), ones.data(), 4);

    // Infinite samples, and finite ones whose squares overflow a float.
    for (const float bad : { std::numeric_limits<float>::infinity(), 1.0e30f })
    {
        const std::vector<float> samples { 0.5f, bad, 0.5f };
        // The bad sample goes on the left and then on the right, so each channel's check is met.
        qm::accumulateCorrelation (correlation, samples.data(), ones.data(), 3);
        qm::accumulateCorrelation (correlation, ones.data(), samples.data(), 3);
    }

    // Both bad chunks, on either channel, added nothing to any sum.
    EXPECT_EQ (correlation.sumLR.load(), 4.0f);
    EXPECT_EQ (correlation.sumLL.load(), 4.0f);
    EXPECT_EQ (correlation.sumRR.load(), 4.0f);
}

TEST (AnalysisFeeds, NothingIsWrittenWhileOff)
{
    qm::ScopeBuffer scope;
    qm::PeakMeter meter;
    qm::CorrelationAccumulator correlation;
    qm::StereoScopeBuffer stereo;
    const std::vector<float> samples (16, 0.5f);

    // None of the four feeds was made active, so each write below must leave its record as
    // constructed.
    scope.write (samples.data(), samples.data(), 16);
    meter.write (samples.data(), samples.data(), 16);
    qm::accumulateCorrelation (correlation, samples.data(), samples.data(), 16);
    stereo.write (samples.data(), samples.data(), 16);

    EXPECT_EQ (scope.writePos.load(), 0);
    EXPECT_EQ (scope.samples[0].load(), 0.0f);
    EXPECT_EQ (meter.peakLeft.load(), 0.0f);
    EXPECT_EQ (correlation.sumLL.load(), 0.0f);
    EXPECT_EQ (stereo.writeCount.load(), 0);
    // Parity does not advance either while the stereo scope is off.
    EXPECT_EQ (stereo.parity, 0);
}

//==============================================================================
TEST (ProcessorAnalysisFeeds, AreFedFromTheRightPointsOfTheChain)
{
    auto processor = makePrepared (false, false);
    // +6 dB at the input and -20 dB at the output, so input-side and output-side readings differ.
    setParameter (*processor, ids::inputGain, 6.0f);
    setParameter (*processor, ids::outputGain, -20.0f);

    // Every feed but the output scope is switched on; the output scope is checked to stay
    // untouched.
    processor->getInputScope().active = true;
    processor->getInputPeakMeter().active = true;
    processor->getOutputPeakMeter().active = true;
    processor->getCorrelation().active = true;
    processor->getStereoScope().active = true;

    // Equal channels: the mono sum is the channel itself and the output stays correlated.
    juce::AudioBuffer<float> buffer (2, 1000);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.1f, 1000);

    // processBlock works in place, so afterwards buffer holds the output.
    processor->processBlock (buffer, noMidi);

    // 6 dB is a factor of 10^(6 / 20), about 1.995.
    const auto inputGain = std::pow (10.0f, 6.0f / 20.0f);
    EXPECT_EQ (processor->getInputScope().writePos.load(), 1000);
    // The input scope and meter read the signal after the input gain: 0.1 times 1.995.
    EXPECT_FLOAT_EQ (processor->getInputScope().samples[999].load(), 0.1f * inputGain);
    EXPECT_FLOAT_EQ (processor->getInputPeakMeter().peakLeft.exchange (0.0f), 0.1f * inputGain);

    const auto outputPeak = processor->getOutputPeakMeter().peakLeft.exchange (0.0f);
    // The output peak matches the processed buffer, so the output meter sits at the end of the
    // chain.
    EXPECT_FLOAT_EQ (outputPeak, buffer.getMagnitude (0, 0, 1000));
    // Below the 0.1 input: the -20 dB output outweighs the +6 dB input.
    EXPECT_LT (outputPeak, 0.1f);

    auto& correlation = processor->getCorrelation();
    EXPECT_FLOAT_EQ (correlation.sumLR.load(), correlation.sumLL.load());
    EXPECT_FLOAT_EQ (correlation.sumLL.load(), correlation.sumRR.load());
    EXPECT_GT (correlation.sumLL.load(), 0.0f);

    // 1000 samples halved give 500 pairs; the 500th pair is output sample 998.
    EXPECT_EQ (processor->getStereoScope().writeCount.load(), 500);
    EXPECT_EQ (processor->getStereoScope().left[499].load(), buffer.getSample (0, 998));

    // Switched off: nothing moves.
    EXPECT_EQ (processor->getOutputScope().writePos.load(), 0);
    // peakRight was never taken, so it still holds the block's peak, the same as the left one on
    // equal channels.
    EXPECT_EQ (processor->getOutputPeakMeter().peakRight.load(), outputPeak);
}

TEST (ProcessorAnalysisFeeds, ClosedEditorLeavesEveryRecordUntouched)
{
    auto processor = makePrepared (false, false);
    auto buffer = makeNoise (4096, 12);
    // With no feed switched on, even a full block of noise must leave every record at zero.
    processor->processBlock (buffer, noMidi);

    EXPECT_EQ (processor->getInputScope().writePos.load(), 0);
    EXPECT_EQ (processor->getOutputScope().writePos.load(), 0);
    EXPECT_EQ (processor->getInputPeakMeter().peakLeft.load(), 0.0f);
    EXPECT_EQ (processor->getOutputPeakMeter().peakRight.load(), 0.0f);
    EXPECT_EQ (processor->getCorrelation().sumLR.load(), 0.0f);
    EXPECT_EQ (processor->getStereoScope().writeCount.load(), 0);
}

TEST (ProcessorAnalysisFeeds, ParityCarriesAcrossHostBlocksAndChunks)
{
    // Host blocks of 5 and 4 samples, and a 1500-sample block cut into chunks of 512 and 476.
    auto processor = makePrepared (false, false);
    processor->getStereoScope().active = true;
    auto& stereo = processor->getStereoScope();

    // 5 + 4 + 1500 = 1509 samples, one per host block below.
    const auto input = makeNoise (1509, 4);
    juce::AudioBuffer<float> output (input);
    int start = 0;

    for (const int n : { 5, 4, 1500 })
    {
        // A view of output at offset start, processed in place, so output ends up holding the
        // whole processed stream.
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, n);
        processor->processBlock (view, noMidi);
        start += n;
    }

    // Every second sample of the whole stream, from the first.
    ASSERT_EQ (stereo.writeCount.load(), 755);

    for (int pair = 0; pair < 755; ++pair)
        ASSERT_EQ (stereo.left[static_cast<size_t> (pair & qm::StereoScopeBuffer::mask)].load(), output.getSample (0, 2 * pair)) << pair;
}

//==============================================================================
// One thread processes while another takes the measurements, as the editor does: nothing may be
// lost or counted twice.
TEST (ThreadedAnalysisFeeds, TakesLoseNothingWhileTheAudioThreadWrites)
{
    qm::PeakMeter meter;
    qm::CorrelationAccumulator correlation;
    meter.active = true;
    correlation.active = true;

    constexpr int chunks = 20000;
    std::atomic<bool> done { false };

    std::thread writer ([&]
                        {
                            // Every chunk adds exactly 4 to each sum (exact in float up to 2^24);
                            // chunk k has a peak of k / chunks.
                            const std::vector<float> ones (4, 1.0f);
                            std::vector<float> peaks (4, 0.0f);

                            for (int k = 1; k <= chunks; ++k)
                            {
                                qm::accumulateCorrelation (correlation, ones.data(), ones.data(), 4);
                                peaks[0] = static_cast<float> (k) / chunks;
                                meter.write (peaks.data(), peaks.data(), 4);
                            }

                            done = true; });

    // A double, so adding up 20000 takes of 4 stays exact on the reader's side.
    double takenLL = 0.0;
    float largestPeak = 0.0f;

    while (! done.load())
    {
        // Each take exchanges with zero while the writer adds; the total matches only if no
        // addition falls between a read and its reset.
        takenLL += correlation.sumLL.exchange (0.0f);
        largestPeak = std::max (largestPeak, meter.peakLeft.exchange (0.0f));
    }

    writer.join();
    // After the join, one last take collects whatever the writer added after the loop's final
    // take.
    takenLL += correlation.sumLL.exchange (0.0f);
    largestPeak = std::max (largestPeak, meter.peakLeft.exchange (0.0f));

    EXPECT_EQ (takenLL, 4.0 * chunks);
    // The last chunk's peak is 20000 / 20000 = 1, the largest written.
    EXPECT_EQ (largestPeak, 1.0f);
}

TEST (ThreadedAnalysisFeeds, EditorReadsWhileTheProcessorRuns)
{
    auto processor = makePrepared (true, true);
    setBusySettings (*processor);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
                           auto input = makeNoise (512, 6);
                           juce::MidiBuffer midi;

                           for (int block = 0; block < 400; ++block)
                           {
                               // A fresh copy of the noise each block, as processBlock overwrites
                               // the buffer in place.
                               auto buffer = input;
                               processor->processBlock (buffer, midi);
                               ++blocks;

                               if (block == 200)
                                   setParameter (*processor, ids::spreadHQ, 0.0f); // a quality switch too
                           }

                           done = true; });

    // The message thread's side: switch feeds, take measurements, copy the rings.
    std::vector<float> copy (4096);
    int reads = 0;

    while (! done.load())
    {
        auto& inputScope = processor->getInputScope();
        inputScope.active = true;
        processor->getOutputPeakMeter().active = true;
        processor->getCorrelation().active = true;
        // The stereo scope is switched on and off on alternate reads while the audio thread
        // writes.
        processor->getStereoScope().active = (reads % 2) == 0;

        const auto position = inputScope.writePos.load();
        // The reader's position is stored before the copy, as a reader of the ring would.
        inputScope.readerPos = position;

        for (size_t i = 0; i < copy.size(); ++i)
            copy[i] = inputScope.samples[(static_cast<size_t> (position) - copy.size() + i) & qm::ScopeBuffer::mask].load (std::memory_order_relaxed);

        processor->getOutputPeakMeter().peakLeft.exchange (0.0f);
        processor->getCorrelation().sumLR.exchange (0.0f);
        processor->takeClipIndicator();
        ++reads;
    }

    audio.join();
    // Every one of the 400 blocks ran to the end with the reads going on.
    EXPECT_EQ (blocks.load(), 400);
    EXPECT_GT (processor->getInputScope().writePos.load(), 0);
}
