#pragma once

#include <array>
#include <vector>

namespace qm
{
/** The dry path of the bypass: two channels delayed by a whole number of samples, so that a dry
    copy of the input stays in step with a processed signal that lags it.

    Two power-of-two rings share one write position; each call writes its samples and reads them
    back `delay` samples later. The delay may change from one call to the next: the reads then
    come from the rings' history at the new distance at once, so a caller that changes it hides
    the jump (the processor does so under the silence of its quality switch).

    prepare allocates; process and reset do not. All calls come from one thread at a time.
*/
class DryDelay
{
public:
    /** Sizes both rings for delays up to maximumDelay samples (a power of two at least two
        samples longer), silent, and starts writing at their beginning. */
    void prepare (int maximumDelay);

    /** Silences both rings; the write position stays. */
    void reset() noexcept;

    /** Writes numSamples samples of each of the two input channels and reads each sample back
        `delay` samples later into the output channels: 0 passes the input through, a delay longer
        than the rings hold reads the longest they hold. Needs prepare first. */
    void process (const float* const* input, float* const* output, int numSamples, int delay) noexcept;

private:
    std::array<std::vector<float>, 2> rings;
    int mask = 0;
    /** The position of the newest sample, the same in both rings. */
    int lastWritten = 0;
};
} // namespace qm
