#pragma once

#include "ParameterIds.h"
#include "ParameterText.h"

#include <iterator>
#include <string_view>

namespace qm
{
/** How a parameter's plain range is built. */
enum class ParameterScale
{
    /** start .. end in steps of the interval, no skew. */
    linear,
    /** start .. end in steps of the interval, skewed so that the middle of the normalised range
        sits at the geometric mean of the ends. */
    crossoverFrequency,
    /** The band level maps of ParameterText.h; no interval, no skew. */
    bandLevel
};

struct ParameterRange
{
    float start;
    float end;
    float interval;
    ParameterScale scale = ParameterScale::linear;
};

/** What the processor does when a parameter's value changes (the dispatch of the poll). */
enum class ParameterEffect
{
    /** Nothing at the change: "Bypass" is read from the cached value by every block, and
        "IO Link" is an editor behaviour. */
    none,
    inputGain,
    outputGain,
    /** Marks the crossover for one update after the poll, however many frequencies changed. */
    crossoverFrequency,
    bandLevel,
    /** Width, spread and band bypass recompute the band's stereo targets. */
    bandWidth,
    bandSpread,
    bandBypass,
    bandSolo,
    bandMute,
    spreadMonoBelow,
    sourceMonoBelow,
    /** Master width and spread amount recompute every band's stereo targets. */
    spreadAmount,
    masterWidth,
    /** The quality requests only record the wish; the faded switch runs in block processing. */
    spreadHighQuality,
    crossoverHighQuality,
    limiter
};

/** One host parameter: everything the layout, the ID list and the dispatch need. */
struct ParameterSpec
{
    const char* id;
    const char* name;
    ParameterRange range;
    float defaultValue;
    juce::String (*toText) (float, int);
    /** Reads typed text; null leaves the framework's default parse (the leading number). */
    float (*fromText) (const juce::String&);
    ParameterEffect effect;
    /** The band (0 to 3) or crossover (0 to 2) a numbered parameter belongs to; 0 otherwise. */
    int band;
};

namespace detail
{
    inline constexpr ParameterRange toggle { 0.0f, 1.0f, 1.0f };
    inline constexpr ParameterRange gainDb { -20.0f, 20.0f, 0.1f };
    inline constexpr ParameterRange frequency { 25.0f, 22000.0f, 1.0f, ParameterScale::crossoverFrequency };
    inline constexpr ParameterRange level { bandLevelMinDb, bandLevelMaxDb, 0.0f, ParameterScale::bandLevel };
    inline constexpr ParameterRange width { 0.0f, 1.0f, 0.01f };
    inline constexpr ParameterRange spread { 0.0f, 1.0f, 0.001f };
    inline constexpr ParameterRange monoBelow { 20.0f, 500.0f, 1.0f };
    inline constexpr ParameterRange sourceMonoBelow { 0.0f, 500.0f, 1.0f };
} // namespace detail

/** The 38 host parameters in index order: the order of creation, the order the host lists them
    in, and the order the poll applies them in. Saved states and presets address parameters by ID,
    so rows may be reordered only together with the state format, never renamed.
*/
inline constexpr ParameterSpec parameterTable[] {
    // clang-format off
    //  ID                             name                      range                    default  text                    parse              effect                                  band
    { ParameterIds::bypass,          "Bypass",                 detail::toggle,          0.0f,    bypassToText,           nullptr,           ParameterEffect::none,                  0 },
    { ParameterIds::inputGain,       "Input",                  detail::gainDb,          0.0f,    gainDbToText,           nullptr,           ParameterEffect::inputGain,             0 },
    { ParameterIds::outputGain,      "Output",                 detail::gainDb,          0.0f,    gainDbToText,           nullptr,           ParameterEffect::outputGain,            0 },
    { ParameterIds::ioLink,          "Input/Output Link",      detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::none,                  0 },
    { ParameterIds::crossover[0],    "Crossover 1",            detail::frequency,       200.0f,  frequencyToText,        nullptr,           ParameterEffect::crossoverFrequency,    0 },
    { ParameterIds::crossover[1],    "Crossover 2",            detail::frequency,       1000.0f, frequencyToText,        nullptr,           ParameterEffect::crossoverFrequency,    1 },
    { ParameterIds::crossover[2],    "Crossover 3",            detail::frequency,       5000.0f, frequencyToText,        nullptr,           ParameterEffect::crossoverFrequency,    2 },
    { ParameterIds::bandLevel[0],    "Band 1 Level",           detail::level,           0.0f,    levelDbToText,          levelDbFromText,   ParameterEffect::bandLevel,             0 },
    { ParameterIds::bandLevel[1],    "Band 2 Level",           detail::level,           0.0f,    levelDbToText,          levelDbFromText,   ParameterEffect::bandLevel,             1 },
    { ParameterIds::bandLevel[2],    "Band 3 Level",           detail::level,           0.0f,    levelDbToText,          levelDbFromText,   ParameterEffect::bandLevel,             2 },
    { ParameterIds::bandLevel[3],    "Band 4 Level",           detail::level,           0.0f,    levelDbToText,          levelDbFromText,   ParameterEffect::bandLevel,             3 },
    { ParameterIds::width[0],        "Band 1 Width",           detail::width,           1.0f,    percentToText,          nullptr,           ParameterEffect::bandWidth,             0 },
    { ParameterIds::width[1],        "Band 2 Width",           detail::width,           1.0f,    percentToText,          nullptr,           ParameterEffect::bandWidth,             1 },
    { ParameterIds::width[2],        "Band 3 Width",           detail::width,           1.0f,    percentToText,          nullptr,           ParameterEffect::bandWidth,             2 },
    { ParameterIds::width[3],        "Band 4 Width",           detail::width,           1.0f,    percentToText,          nullptr,           ParameterEffect::bandWidth,             3 },
    { ParameterIds::spread[0],       "Band 1 Spread",          detail::spread,          0.0f,    percentToText,          nullptr,           ParameterEffect::bandSpread,            0 },
    { ParameterIds::spread[1],       "Band 2 Spread",          detail::spread,          0.0f,    percentToText,          nullptr,           ParameterEffect::bandSpread,            1 },
    { ParameterIds::spread[2],       "Band 3 Spread",          detail::spread,          0.0f,    percentToText,          nullptr,           ParameterEffect::bandSpread,            2 },
    { ParameterIds::spread[3],       "Band 4 Spread",          detail::spread,          0.0f,    percentToText,          nullptr,           ParameterEffect::bandSpread,            3 },
    { ParameterIds::solo[0],         "Band 1 Solo",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandSolo,              0 },
    { ParameterIds::solo[1],         "Band 2 Solo",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandSolo,              1 },
    { ParameterIds::solo[2],         "Band 3 Solo",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandSolo,              2 },
    { ParameterIds::solo[3],         "Band 4 Solo",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandSolo,              3 },
    { ParameterIds::mute[0],         "Band 1 Mute",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandMute,              0 },
    { ParameterIds::mute[1],         "Band 2 Mute",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandMute,              1 },
    { ParameterIds::mute[2],         "Band 3 Mute",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandMute,              2 },
    { ParameterIds::mute[3],         "Band 4 Mute",            detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandMute,              3 },
    { ParameterIds::bandBypass[0],   "Band 1 Bypass",          detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandBypass,            0 },
    { ParameterIds::bandBypass[1],   "Band 2 Bypass",          detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandBypass,            1 },
    { ParameterIds::bandBypass[2],   "Band 3 Bypass",          detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandBypass,            2 },
    { ParameterIds::bandBypass[3],   "Band 4 Bypass",          detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::bandBypass,            3 },
    { ParameterIds::monoBelow,       "Spread Mono Below",      detail::monoBelow,       120.0f,  hzToText,               nullptr,           ParameterEffect::spreadMonoBelow,       0 },
    { ParameterIds::sourceMonoBelow, "Source Mono Below",      detail::sourceMonoBelow, 0.0f,    sourceMonoBelowToText,  nullptr,           ParameterEffect::sourceMonoBelow,       0 },
    { ParameterIds::spreadAmount,    "Spread Amount",          detail::spread,          1.0f,    percentToText,          nullptr,           ParameterEffect::spreadAmount,          0 },
    { ParameterIds::masterWidth,     "Master Width",           detail::width,           1.0f,    percentToText,          nullptr,           ParameterEffect::masterWidth,           0 },
    { ParameterIds::spreadHQ,        "Spread High Quality",    detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::spreadHighQuality,     0 },
    { ParameterIds::crossoverHQ,     "Crossover High Quality", detail::toggle,          0.0f,    onOffToText,            nullptr,           ParameterEffect::crossoverHighQuality,  0 },
    { ParameterIds::limiter,         "Output Limiter",         detail::toggle,          1.0f,    onOffToText,            nullptr,           ParameterEffect::limiter,               0 },
    // clang-format on
};

inline constexpr int numParameters = static_cast<int> (std::size (parameterTable));

/** The table's IDs in index order, as one list built once, thread-safely, on first use and kept
    until the module unloads: the list the processor hands out, and that restored states are
    matched against. */
const juce::StringArray& parameterIdList();

/** The index of the parameter with this ID, or -1. */
constexpr int parameterIndex (std::string_view id) noexcept
{
    for (int index = 0; index < numParameters; ++index)
        if (std::string_view (parameterTable[index].id) == id)
            return index;

    return -1;
}

// Indices of the parameters the processor reads by index; a numbered group's parameters follow
// its first one in band order (checked below).
inline constexpr int bypassIndex = parameterIndex (ParameterIds::bypass);
inline constexpr int crossoverFirstIndex = parameterIndex (ParameterIds::crossover[0]);
inline constexpr int bandLevelFirstIndex = parameterIndex (ParameterIds::bandLevel[0]);
inline constexpr int widthFirstIndex = parameterIndex (ParameterIds::width[0]);
inline constexpr int spreadFirstIndex = parameterIndex (ParameterIds::spread[0]);
inline constexpr int spreadHQIndex = parameterIndex (ParameterIds::spreadHQ);
inline constexpr int crossoverHQIndex = parameterIndex (ParameterIds::crossoverHQ);

namespace detail
{
    /** Every ID is listed once, and every numbered parameter sits at its group's first index
        plus its band, with its effect. */
    constexpr bool tableIsConsistent() noexcept
    {
        for (int index = 0; index < numParameters; ++index)
            if (parameterIndex (parameterTable[index].id) != index)
                return false;

        const auto groupFollows = [] (const char* const* ids, int count, ParameterEffect effect)
        {
            const auto first = parameterIndex (ids[0]);

            for (int band = 0; band < count; ++band)
            {
                const auto& spec = parameterTable[first + band];

                if (parameterIndex (ids[band]) != first + band || spec.band != band || spec.effect != effect)
                    return false;
            }

            return true;
        };

        return groupFollows (ParameterIds::crossover, numCrossovers, ParameterEffect::crossoverFrequency)
               && groupFollows (ParameterIds::bandLevel, numBands, ParameterEffect::bandLevel)
               && groupFollows (ParameterIds::width, numBands, ParameterEffect::bandWidth)
               && groupFollows (ParameterIds::spread, numBands, ParameterEffect::bandSpread)
               && groupFollows (ParameterIds::solo, numBands, ParameterEffect::bandSolo)
               && groupFollows (ParameterIds::mute, numBands, ParameterEffect::bandMute)
               && groupFollows (ParameterIds::bandBypass, numBands, ParameterEffect::bandBypass);
    }

    static_assert (tableIsConsistent(), "parameter IDs repeat, or a numbered group is out of order");
} // namespace detail
} // namespace qm
