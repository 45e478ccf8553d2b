/*
 * Implements the audio-thread writers for the analysis records: a mono scope ring, per-channel
 * peaks, a stereo ring of every second sample pair, and correlation sums. Each writer returns at
 * once while its record's active flag is clear. The ring writers store their samples with relaxed
 * ordering and then publish the advanced counter with release ordering. Peaks and sums change only
 * through compare-exchange loops, so a value the reader exchanges at the same moment is not
 * overwritten by a stale result.
 */
#include "AnalysisFeeds.h"

#include <cmath>

namespace qm
{
namespace
{
    // The addition is done in unsigned 32-bit arithmetic, so a counter near the top of the int
    // range wraps without signed overflow. For example, counter 8190, offset 3 and mask 8191 give
    // 8193 & 8191 = 1.
    size_t ringIndex (int counter, int offset, int mask) noexcept
    {
        return static_cast<size_t> (static_cast<std::uint32_t> (counter) + static_cast<std::uint32_t> (offset))
               & static_cast<size_t> (mask);
    }
} // namespace

void ScopeBuffer::write (const float* left, const float* right, int n) noexcept
{
    if (! active.load (std::memory_order_relaxed) || n <= 0)
        return;

    const auto start = writePos.load (std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
        samples[ringIndex (start, i, mask)].store ((left[i] + right[i]) * 0.5f, std::memory_order_relaxed);

    // This store comes after all sample stores, so a reader that loads writePos with acquire
    // ordering also sees the samples it covers.
    writePos.store (advanceRingCounter (start, n), std::memory_order_release);
}

void PeakMeter::write (const float* left, const float* right, int n) noexcept
{
    if (! active.load (std::memory_order_relaxed))
        return;

    // With n of 0 or less, computeBlockPeak returns 0, which raisePeak never stores over a
    // positive peak.
    raisePeak (peakLeft, computeBlockPeak (left, n));
    raisePeak (peakRight, computeBlockPeak (right, n));
}

void StereoScopeBuffer::write (const float* leftIn, const float* rightIn, int n) noexcept
{
    if (! active.load (std::memory_order_relaxed) || n <= 0)
        return;

    const auto start = writeCount.load (std::memory_order_relaxed);
    int written = 0;

    for (int i = parity; i < n; i += 2)
    {
        const auto index = ringIndex (start, written, mask);
        left[index].store (leftIn[i], std::memory_order_relaxed);
        right[index].store (rightIn[i], std::memory_order_relaxed);
        ++written;
    }

    writeCount.store (advanceRingCounter (start, written), std::memory_order_release);
    // This keeps the every-second-sample rhythm across chunks. With parity 0 and n = 5, indices 0,
    // 2 and 4 are taken. Parity then becomes (0 + 5) & 1 = 1, so the next chunk starts at its
    // index 1.
    parity = (parity + n) & 1;
}

float computeBlockPeak (const float* samples, int n) noexcept
{
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        // A NaN, once taken, is kept: no comparison with it is true.
        if (magnitude > peak || std::isnan (magnitude))
            peak = magnitude;
    }

    // A kept NaN or an infinite magnitude both fail this test and give 0.
    return std::isfinite (peak) ? peak : 0.0f;
}

void accumulateCorrelation (CorrelationAccumulator& accumulator, const float* left, const float* right, int n) noexcept
{
    if (! accumulator.active.load (std::memory_order_relaxed) || n <= 0)
        return;

    // Four independent partial sums per product let the compiler keep the additions in flight.
    double lr[4] {}, ll[4] {}, rr[4] {};
    int i = 0;

    // For n = 10, this loop covers 8 samples and the tail loop below covers the remaining 2.
    for (; i + 4 <= n; i += 4)
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto l = static_cast<double> (left[i + k]);
            const auto r = static_cast<double> (right[i + k]);
            lr[k] += l * r;
            ll[k] += l * l;
            rr[k] += r * r;
        }
    }

    double sumLR = (lr[0] + lr[1]) + (lr[2] + lr[3]);
    double sumLL = (ll[0] + ll[1]) + (ll[2] + ll[3]);
    double sumRR = (rr[0] + rr[1]) + (rr[2] + rr[3]);

    for (; i < n; ++i)
    {
        const auto l = static_cast<double> (left[i]);
        const auto r = static_cast<double> (right[i]);
        sumLR += l * r;
        sumLL += l * l;
        sumRR += r * r;
    }

    // A NaN or infinity in any one sum carries into the total, so this single test rejects the
    // whole chunk.
    if (! std::isfinite (sumLL + sumLR + sumRR))
        return;

    const auto floatLR = static_cast<float> (sumLR);
    const auto floatLL = static_cast<float> (sumLL);
    const auto floatRR = static_cast<float> (sumRR);

    // Sums of huge finite samples fit a double but not a float; they would poison the reader's
    // running sums just as an infinite chunk would.
    if (! std::isfinite (floatLL + floatLR + floatRR))
        return;

    addToSum (accumulator.sumLR, floatLR);
    addToSum (accumulator.sumLL, floatLL);
    addToSum (accumulator.sumRR, floatRR);
}

void raisePeak (std::atomic<float>& peak, float value) noexcept
{
    auto stored = peak.load (std::memory_order_relaxed);

    // The loop ends as soon as the stored value is no longer smaller. A failed exchange reloads
    // `stored`, so if the reader has just reset the peak to 0, the new value is compared against
    // 0.
    while (value > stored && ! peak.compare_exchange_weak (stored, value, std::memory_order_relaxed))
    {
    }
}

void addToSum (std::atomic<float>& sum, float value) noexcept
{
    auto stored = sum.load (std::memory_order_relaxed);

    // A failed exchange reloads `stored`, so the sum is rebuilt from the current value and no
    // concurrent change is lost.
    while (! sum.compare_exchange_weak (stored, stored + value, std::memory_order_relaxed))
    {
    }
}
} // namespace qm
