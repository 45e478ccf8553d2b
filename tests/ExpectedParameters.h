/*
 * Gives each host-visible parameter one constexpr row, so tests can walk the table and compare id,
 * name, range, step, default and default text with what the processor or the bundle reports. The
 * checks expect the rows in this order, and numParameters is derived from the table rather than
 * kept as a separate count.
 */
#pragma once

#include <iterator>

// The 38 parameters as a host sees them, in host order: the engine tests check the processor
// against this table and the end-to-end tests the built bundle. Written out by hand, apart from
// the code: a change here is a change that hosts, saved projects and automation see.
namespace qm::expected
{
struct ParameterRow
{
    // The identifier hosts store in projects and automation; it must match character for
    // character, so ids such as "Freq 2" for the first crossover stay exactly as written.
    const char* id;
    const char* name;
    // An interval of 1 on a 0..1 range marks a switch; the band levels have interval 0, a
    // continuous range from -120 to +24 dB.
    float minimum, maximum, interval, defaultValue;
    // What the parameter shows at its default, for example "Off" for Source Mono Below at 0 and
    // "1.00 kHz" for a crossover at 1000.
    const char* defaultText;
};

inline constexpr ParameterRow parameters[] {
    { "Bypass", "Bypass", 0, 1, 1, 0, "Enabled" },
    { "Master Gain (Pre)", "Input", -20, 20, 0.1f, 0, "0.0 dB" },
    { "MasterGain (Post)", "Output", -20, 20, 0.1f, 0, "0.0 dB" },
    { "IO Link", "Input/Output Link", 0, 1, 1, 0, "Off" },
    { "Freq 2", "Crossover 1", 25, 22000, 1, 200, "200 Hz" },
    { "Freq 3", "Crossover 2", 25, 22000, 1, 1000, "1.00 kHz" },
    { "Freq 4", "Crossover 3", 25, 22000, 1, 5000, "5.00 kHz" },
    { "Band Gain (Post) 1", "Band 1 Level", -120, 24, 0, 0, "0.0 dB" },
    { "Band Gain (Post) 2", "Band 2 Level", -120, 24, 0, 0, "0.0 dB" },
    { "Band Gain (Post) 3", "Band 3 Level", -120, 24, 0, 0, "0.0 dB" },
    { "Band Gain (Post) 4", "Band 4 Level", -120, 24, 0, 0, "0.0 dB" },
    { "Width 1", "Band 1 Width", 0, 1, 0.01f, 1, "100 %" },
    { "Width 2", "Band 2 Width", 0, 1, 0.01f, 1, "100 %" },
    { "Width 3", "Band 3 Width", 0, 1, 0.01f, 1, "100 %" },
    { "Width 4", "Band 4 Width", 0, 1, 0.01f, 1, "100 %" },
    { "Spread 1", "Band 1 Spread", 0, 1, 0.001f, 0, "0 %" },
    { "Spread 2", "Band 2 Spread", 0, 1, 0.001f, 0, "0 %" },
    { "Spread 3", "Band 3 Spread", 0, 1, 0.001f, 0, "0 %" },
    { "Spread 4", "Band 4 Spread", 0, 1, 0.001f, 0, "0 %" },
    { "Band Solo 1", "Band 1 Solo", 0, 1, 1, 0, "Off" },
    { "Band Solo 2", "Band 2 Solo", 0, 1, 1, 0, "Off" },
    { "Band Solo 3", "Band 3 Solo", 0, 1, 1, 0, "Off" },
    { "Band Solo 4", "Band 4 Solo", 0, 1, 1, 0, "Off" },
    { "Band Mute 1", "Band 1 Mute", 0, 1, 1, 0, "Off" },
    { "Band Mute 2", "Band 2 Mute", 0, 1, 1, 0, "Off" },
    { "Band Mute 3", "Band 3 Mute", 0, 1, 1, 0, "Off" },
    { "Band Mute 4", "Band 4 Mute", 0, 1, 1, 0, "Off" },
    { "Band Bypass 1", "Band 1 Bypass", 0, 1, 1, 0, "Off" },
    { "Band Bypass 2", "Band 2 Bypass", 0, 1, 1, 0, "Off" },
    { "Band Bypass 3", "Band 3 Bypass", 0, 1, 1, 0, "Off" },
    { "Band Bypass 4", "Band 4 Bypass", 0, 1, 1, 0, "Off" },
    { "Mono Below", "Spread Mono Below", 20, 500, 1, 120, "120 Hz" },
    { "Source Mono Below", "Source Mono Below", 0, 500, 1, 0, "Off" },
    { "Spread Amount", "Spread Amount", 0, 1, 0.001f, 1, "100 %" },
    { "Master Width", "Master Width", 0, 1, 0.01f, 1, "100 %" },
    { "Spread HQ", "Spread High Quality", 0, 1, 1, 0, "Off" },
    { "Crossover HQ", "Crossover High Quality", 0, 1, 1, 0, "Off" },
    { "Limiter", "Output Limiter", 0, 1, 1, 1, "On" },
};

// std::size on the array yields the row count, 38, at compile time; the int cast suits comparisons
// with int counts and loop indices.
inline constexpr int numParameters = static_cast<int> (std::size (parameters));
} // namespace qm::expected
