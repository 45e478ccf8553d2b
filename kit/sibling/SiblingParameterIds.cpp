/*
 * Builds the sibling product's parameter ID strings: per-band and per-section IDs are a fixed
 * prefix plus the number, and listed IDs are picked from the header's arrays by 1-based number.
 */
#include "SiblingParameterIds.h"

namespace mw::ui::siblingIds
{
namespace
{
    // Number 1 maps to slot 0, so edge (1) gives "Freq 1"; number 0 wraps to a huge index, which
    // at() rejects by throwing.
    template <size_t size>
    juce::String numbered (const std::array<const char*, size>& ids, int number)
    {
        return ids.at (static_cast<size_t> (number - 1));
    }
} // namespace

// No range check here, so any int is formatted: drive (7) gives "Drive 7".
juce::String drive (int band) { return "Drive " + juce::String (band); }
juce::String level (int band) { return "Level " + juce::String (band); }
juce::String routing (int band) { return "Routing " + juce::String (band); }
juce::String routingChoice (int band) { return "Routing Choice " + juce::String (band); }
juce::String sectionOn (int section) { return "Section On " + juce::String (section); }
juce::String bandBypass (int band) { return "Band Bypass " + juce::String (band); }

juce::String edge (int edge) { return numbered (edges, edge); }
juce::String bandDrive (int band) { return numbered (bandDrives, band); }
juce::String bandLevel (int band) { return numbered (bandLevels, band); }
juce::String bandSolo (int band) { return numbered (bandSolos, band); }
juce::String bandMute (int band) { return numbered (bandMutes, band); }
} // namespace mw::ui::siblingIds
