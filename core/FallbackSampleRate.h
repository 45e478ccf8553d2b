#pragma once

namespace qm
{
/** The sample rate assumed wherever no usable one is known: by the processor and its crossover
    until a host prepares them with a positive, finite rate, and by the displays while the
    processor reports none (0 before the host prepared it). */
inline constexpr double fallbackSampleRate = 48000.0;
} // namespace qm
