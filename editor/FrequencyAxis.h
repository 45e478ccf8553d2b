#pragma once

#include <algorithm>
#include <cmath>

namespace qm::ui
{
/** The crossover strip's logarithmic frequency axis: 20 Hz at x = 0, 22 kHz at x = width (a ratio
    of 1100). Frequencies below 20 Hz lie at the left edge. The strip, its split lines and its
    mono-below lines each place values on it with their own width.
*/
namespace FrequencyAxis
{
    inline constexpr float lowestHz = 20.0f;
    inline constexpr float highestHz = 22000.0f;

    inline float logRatio() noexcept
    {
        return std::log (highestHz / lowestHz);
    }

    inline float frequencyToX (float hz, float width) noexcept
    {
        return std::log (std::max (hz, lowestHz) / lowestHz) * width / logRatio();
    }

    /** The inverse, with x limited to the axis. `width` must be above 0. */
    inline float xToFrequency (float x, float width) noexcept
    {
        return lowestHz * std::exp (logRatio() * std::clamp (x / width, 0.0f, 1.0f));
    }
} // namespace FrequencyAxis
} // namespace qm::ui
