#pragma once

#include "QuillCrossover.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <fstream>
#include <vector>

namespace qm::testing
{
using BandSignals = std::array<std::vector<float>, QuillCrossover::numBands>;

/** The host's values of the three crossover frequency parameters, as the processor reads them: its
    poll hands them to the crossover, and its state restore has the crossover design them. */
class FrequencyParameters
{
public:
    explicit FrequencyParameters (const std::array<float, 3>& initial) { set (initial); }

    /** The host writes them (automation, or a state it restores). */
    void set (const std::array<float, 3>& hz)
    {
        for (size_t i = 0; i < hz.size(); ++i)
            values[i].store (hz[i]);
    }

    /** The processor's poll. */
    void poll (QuillCrossover& crossover) const { crossover.setFrequencies (values[0].load(), values[1].load(), values[2].load()); }

    /** The processor's state restore, once the host's state is in the parameters. */
    void restore (QuillCrossover& crossover) const { crossover.designRestoredFrequencies (values[0], values[1], values[2]); }

private:
    std::array<std::atomic<float>, 3> values;
};

/** A state restore of these frequencies. */
inline void restoreFrequencies (QuillCrossover& crossover, float f1, float f2, float f3)
{
    FrequencyParameters ({ f1, f2, f3 }).restore (crossover);
}

/** Runs a stereo signal (the same on both channels) through the crossover in calls of
    callLength samples and returns channel 0 of every band; checks that channel 1 matches. */
inline BandSignals runCrossover (QuillCrossover& crossover, const std::vector<float>& signal, int callLength)
{
    const auto length = static_cast<int> (signal.size());
    std::array<juce::AudioBuffer<float>, QuillCrossover::numBands> bands;

    for (auto& band : bands)
        band.setSize (2, callLength);

    BandSignals result;

    for (auto& band : result)
        band.resize (signal.size());

    for (int start = 0; start < length; start += callLength)
    {
        const auto n = std::min (callLength, length - start);
        const float* input[2] { signal.data() + start, signal.data() + start };
        crossover.process (input, bands.data(), n);

        for (size_t b = 0; b < result.size(); ++b)
        {
            std::copy (bands[b].getReadPointer (0), bands[b].getReadPointer (0) + n, result[b].data() + start);

            for (int i = 0; i < n; ++i)
                if (bands[b].getSample (1, i) != bands[b].getSample (0, i))
                {
                    ADD_FAILURE() << "channels differ in band " << b + 1 << " at sample " << start + i;
                    return result;
                }
        }
    }

    return result;
}

inline std::vector<float> impulse (int length, int position = 0)
{
    std::vector<float> signal (static_cast<size_t> (length), 0.0f);
    signal[static_cast<size_t> (position)] = 1.0f;
    return signal;
}

/** Complex spectrum (bins 0 .. n/2) of a real signal of power-of-two length, in double. */
inline std::vector<std::complex<double>> spectrum (const std::vector<float>& signal)
{
    const auto n = signal.size();
    std::vector<std::complex<double>> data (n);

    for (size_t i = 0; i < n; ++i)
        data[i] = signal[i];

    // Iterative radix-2 transform: double precision, independent of the engine under test.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t len = 2; len <= n; len <<= 1)
    {
        const auto angle = -2.0 * juce::MathConstants<double>::pi / static_cast<double> (len);
        const std::complex<double> step (std::cos (angle), std::sin (angle));

        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0, 0.0);

            for (size_t k = 0; k < len / 2; ++k)
            {
                const auto u = data[i + k];
                const auto v = data[i + k + len / 2] * w;
                data[i + k] = u + v;
                data[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }

    data.resize (n / 2 + 1);
    return data;
}

/** Writes columns of a failed response next to the test output, so the failure explains itself. */
inline void writeCsv (const std::string& name,
                      const std::vector<std::string>& headers,
                      const std::vector<std::vector<double>>& columns)
{
    std::ofstream file (name + ".csv");

    for (size_t c = 0; c < headers.size(); ++c)
        file << (c > 0 ? "," : "") << headers[c];

    file << "\n";

    for (size_t row = 0; ! columns.empty() && row < columns.front().size(); ++row)
    {
        for (size_t c = 0; c < columns.size(); ++c)
            file << (c > 0 ? "," : "") << columns[c][row];

        file << "\n";
    }
}

/** The LR4 low-pass magnitude curve at bin j of an n-point transform. */
inline double lr4 (size_t bin, size_t n, double fc, double fs)
{
    const auto w = 2.0 * juce::MathConstants<double>::pi * static_cast<double> (bin) / static_cast<double> (n);
    return QuillCrossover::lr4Magnitude (w, fc, fs);
}

/** Expected band magnitudes for splits f1 < f2 < f3. */
inline std::array<double, 4> bandMagnitudes (size_t bin, size_t n, const std::array<float, 3>& f, double fs)
{
    const auto m1 = lr4 (bin, n, f[0], fs), m2 = lr4 (bin, n, f[1], fs), m3 = lr4 (bin, n, f[2], fs);
    return { m1 * m2, (1.0 - m1) * m2, (1.0 - m2) * m3, (1.0 - m2) * (1.0 - m3) };
}
} // namespace qm::testing
