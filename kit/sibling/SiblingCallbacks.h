#pragma once

#include "SiblingParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class ProductHost;

namespace mw::ui
{
class FrequencyDisplay;

/** The five crossover edges of a four-band product, lowest first, in Hz. */
using CrossoverFrequencies = std::array<float, siblingIds::edges.size()>;

/** The lowest and highest frequency that any crossover may take, in Hz. */
inline constexpr float lowestCrossoverHz = 25.0f;
inline constexpr float highestCrossoverHz = 22000.0f;

/** Neighbouring crossovers stay at least this factor apart (about half an octave). */
inline constexpr float crossoverSpacing = 0.71f;

/** Keeps crossover `index` (0..4) between its neighbours in `frequencies`: above the lower one
    divided by 0.71 and below the upper one times 0.71, and always within 25 Hz to 22 kHz. When the
    neighbours are so close that no such window exists, only the 25 Hz to 22 kHz limit applies, so
    a crossover is never forced past a neighbour by a window it cannot fit into.
*/
float limitCrossoverFrequency (const CrossoverFrequencies& frequencies, int index, float proposedHz);

/** The same limit for a crossover whose parameter snaps to `range`: a legal value of the range
    inside the window (a value that misses a bound only by the bound's single-precision rounding
    counts as inside), so that the value stored after snapping keeps the spacing as well. Only
    when the window holds no legal value is the result the legal value nearest the limited one.
*/
float limitCrossoverFrequency (const CrossoverFrequencies& frequencies, int index, float proposedHz, const juce::NormalisableRange<float>& range);

/** The frequencies a crossover limit of crossover `index` sees, read from the edge parameters
    (`siblingIds::edges`). A crossover without a handle (`hasHandle` false) restricts nothing: one
    below `index` reads as 25 Hz and one above as 22 kHz.
*/
CrossoverFrequencies readCrossoverFrequencies (juce::AudioProcessorValueTreeState& parameters,
                                               const std::function<bool (int crossover)>& hasHandle,
                                               int index);

/** The constraint of crossover `index` over the current parameter values; `hasHandle` says which
    of the five crossovers the editor shows a handle for. Its results are legal values of the
    crossover's parameter, so that snapping cannot move them out of the window. */
std::function<float (float)> makeTreeCrossoverLimit (juce::AudioProcessorValueTreeState& parameters,
                                                     std::function<bool (int crossover)> hasHandle,
                                                     int index);

/** The constraint of crossover `index` over a fresh snapshot of the display's edges, with legal
    values of the crossover's parameter as results like the tree's. */
std::function<float (float)> makeDisplayCrossoverLimit (FrequencyDisplay& display, int index);

/** The drive of a band runs from -20 to +20 dB. */
inline constexpr float driveLimitDb = 20.0f;

/** Drive handles: -`driveLimitDb` to +`driveLimitDb`. */
std::function<float (float)> makeDriveRange();

/** Band level handles: -120 (silence) to +24 dB, the band level parameter's range. */
std::function<float (float)> makeLevelRange();

/** The top of the level view in dB that a widget assumes while it has no level view provider: the
    product's default view. */
inline constexpr int fallbackLevelViewDb = 12;

/** The top of the host's current level view range in dB. */
std::function<int()> makeLevelViewProvider (ProductHost& host);

/** Whether the pointer is over `component` or one of its children, or within 6 pixels around its
    bounds on screen: panels that fade their controls in on hover use it so that the controls do not
    flicker away as the pointer crosses the panel's edge. */
std::function<bool()> makeHoverTest (juce::Component& component);

/** Selects a band on the display, then calls the display's own band-selected hook. */
std::function<void (int)> makeBandSelection (FrequencyDisplay& display);

/** A panel with two views: the first group of children shows while `secondView` is off, the second
    group while it is on, and a switch widget lights while it is on. */
struct PanelViews
{
    juce::Component* panel = nullptr;
    juce::Button* switchWidget = nullptr;
    std::vector<juce::Component*> firstGroup;
    std::vector<juce::Component*> secondGroup;
    bool secondView = false;

    /** Shows the groups of the current view and lights the switch to match. */
    void apply();
};

/** Flips the panel's view. */
std::function<void()> makePanelViewSwitch (PanelViews& views);

/** One of a panel's section on/off switches: its parameter and the widget that shows it. */
struct SectionToggle
{
    juce::RangedAudioParameter* parameter = nullptr;
    juce::Component* widget = nullptr;
};

/** Toggles the parameter of section 0, 1 or 2 as one gesture and repaints its widget; other
    sections and sections without a parameter do nothing. */
std::function<void (int)> makeSectionSwitch (std::array<SectionToggle, 3> sections);

/** The attachment callback of a widget that only needs to redraw when its parameter moves. */
std::function<void (float)> makeRepaintOnChange (juce::Component& widget);
} // namespace mw::ui
