#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace qm
{
/** Measurement records that the audio thread writes and the editor reads.

    Each record has one writer (the audio thread, once per processed chunk) and one reader (the
    message thread). Nothing here locks or allocates. Every shared value is an atomic accessed with
    relaxed or release/acquire ordering: a reader may see a ring position a little ahead of the
    samples it covers, or copy samples that are being overwritten, which the displays accept.

    A record is written only while its `active` flag is set, so a closed editor costs one flag test
    per chunk. Switching a feed off keeps its contents; switching it on again continues from the
    stored positions.
*/

/** A ring of the mono signal (left + right) / 2, read by the spectrum analyser. */
struct ScopeBuffer
{
    static constexpr int size = 8192;
    static constexpr int mask = size - 1;

    std::array<std::atomic<float>, size> samples {};

    /** Samples written since construction, wrapping as a 32-bit integer; the next sample goes to
        index writePos & mask. It moves once per chunk, after that chunk's samples are stored. */
    std::atomic<int> writePos { 0 };

    /** The writePos that the reader used at its last read. Owned by the reader. */
    int readerPos = 0;

    std::atomic<bool> active { false };

    /** Appends n mono samples built from the two channels; does nothing while inactive. */
    void write (const float* left, const float* right, int n) noexcept;
};

/** The largest magnitude per channel since the reader last took it (by exchanging with 0). */
struct PeakMeter
{
    std::atomic<bool> active { false };
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };

    /** Raises each stored peak to the chunk's peak; does nothing while inactive. */
    void write (const float* left, const float* right, int n) noexcept;
};

/** Running sums of left x right, left x left and right x right of the output since the reader last
    took them. The three sums are taken one after another, so one chunk may be split across two
    takes; the correlation LR / sqrt (LL x RR) tolerates that. */
struct CorrelationAccumulator
{
    std::atomic<bool> active { false };
    std::atomic<float> sumLR { 0.0f };
    std::atomic<float> sumLL { 0.0f };
    std::atomic<float> sumRR { 0.0f };
};

/** Rings of output sample pairs for the stereo scope, fed with every second sample. */
struct StereoScopeBuffer
{
    static constexpr int size = 1024;
    static constexpr int mask = size - 1;

    std::array<std::atomic<float>, size> left {};
    std::array<std::atomic<float>, size> right {};

    /** Pairs written since construction; the next pair goes to index writeCount & mask. 1024
        divides 65536, so a reader may also read it as a 16-bit counter. */
    std::atomic<int> writeCount { 0 };

    /** Offset within the next chunk of the first sample to take: carries the every-second-sample
        rhythm across chunk boundaries. Audio thread only. */
    int parity = 0;

    std::atomic<bool> active { false };

    /** Appends every second pair of the chunk; does nothing while inactive. */
    void write (const float* leftIn, const float* rightIn, int n) noexcept;
};

/** The largest magnitude of n samples; 0 when that is not finite, so one bad sample cannot pin a
    meter at infinity. */
float computeBlockPeak (const float* samples, int n) noexcept;

/** Adds one chunk's correlation sums, computed in double precision. A chunk whose sums are not
    finite (or would not be as floats) adds nothing. Does nothing while the accumulator is inactive. */
void accumulateCorrelation (CorrelationAccumulator& accumulator, const float* left, const float* right, int n) noexcept;

/** Raises an atomic peak to `value` when it is larger; retries only when the reader took the value
    at the same moment. */
void raisePeak (std::atomic<float>& peak, float value) noexcept;

/** Adds `value` to an atomic sum with a compare-exchange loop. */
void addToSum (std::atomic<float>& sum, float value) noexcept;

/** Advances a 32-bit ring counter by n with wrap-around, free of signed overflow: the sum is taken
    in unsigned arithmetic and converted back modulo 2^32 (defined from C++20, and what every
    supported compiler does before). */
inline int advanceRingCounter (int counter, int n) noexcept
{
    return static_cast<int> (static_cast<std::uint32_t> (counter) + static_cast<std::uint32_t> (n));
}
} // namespace qm
