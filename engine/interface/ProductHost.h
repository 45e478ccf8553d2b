#pragma once

#include "AnalysisFeeds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class EditHistory;
class LevelViewPreferences;

namespace qm
{
class PresetManager;
} // namespace qm

/** What the editor frame, the product editor and the preset manager reach the processor through.

    The operations come in groups: the processor and what it owns (parameters, edit history,
    presets), the analysis feeds and the clip indicator, the level view, the preset state and the
    preset locks. Every one is called on the message thread.
*/
class ProductHost
{
public:
    virtual ~ProductHost() = default;

    virtual juce::AudioProcessor& getProcessor() = 0;
    virtual juce::AudioProcessorValueTreeState& getValueTreeState() = 0;
    virtual EditHistory& getEditHistory() = 0;
    /** The processor's preset manager; never null once the processor is constructed. */
    virtual qm::PresetManager* getPresetManager() = 0;

    /** The analysis rings of the input and output; the caller switches each on and off through its
        `active` flag. */
    virtual qm::ScopeBuffer& getInputScope() = 0;
    virtual qm::ScopeBuffer& getOutputScope() = 0;
    virtual qm::PeakMeter& getInputPeakMeter() = 0;
    virtual qm::PeakMeter& getOutputPeakMeter() = 0;
    /** Whether the output clipped since the previous call; clears the indicator. */
    virtual bool takeClipIndicator() = 0;

    /** The top of the band level display range in dB: 3, 6, 12 or 24. */
    virtual int getLevelViewDb() const = 0;
    /** Accepts only 3, 6, 12 and 24; anything else is ignored. */
    virtual void setLevelViewDb (int db) = 0;
    /** Widens the level view until every band level fits; never narrows it. */
    virtual void expandLevelViewToFit() = 0;
    /** Makes the current level view the per-user default, which every open instance then adopts. */
    virtual void storeLevelViewAsDefault() = 0;
    /** The per-user preferences shared by every instance in the process; never null. */
    virtual LevelViewPreferences* getLevelViewPreferences() = 0;

    /** The parameter state without the level view and the preset locks, as user preset files hold it. */
    virtual void getPresetState (juce::MemoryBlock& destData) = 0;
    /** Restores a preset blob; the level view and the preset locks stay as they are. */
    virtual void setPresetState (const void* data, int sizeInBytes) = 0;

    /** Appends the IDs of the parameters that keep their values when a preset loads; never clears. */
    virtual void getLockedParameterIDs (std::vector<const char*>& parameterIDs) { juce::ignoreUnused (parameterIDs); }
    /** Called after a factory preset reset every parameter to its default, before its own values apply. */
    virtual void onParametersReset() {}

    /** The product editor's size at 100 %: the fixed size its content lays itself out at, which
        the editor frame scales to the window. */
    static constexpr int editorWidth = 1040, editorHeight = 426;

    /** The editor's width as the user chose it or the editor was last on screen at; a reopened
        editor opens at it. The editor frame reads and writes it on the message thread. */
    int lastEditorWidth = editorWidth;
};
