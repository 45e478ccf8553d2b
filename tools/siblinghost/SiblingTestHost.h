#pragma once

#include "AnalysisFeeds.h"
#include "EditHistory.h"
#include "LevelViewPreferences.h"
#include "PresetManager.h"
#include "ProductHost.h"
#include "sibling/SiblingCallbacks.h"
#include "sibling/SiblingParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

namespace kelo::testing
{
/** A processor that stands in for the sibling product when its widgets are tested or drawn: a
    `ProductHost` with its own parameter tree (the parameters the sibling widgets bind to, named by
    `mw::ui::siblingIds`), an edit history, a level view a test sets, two scope buffers and two peak
    meters a test fills, and a clip indicator a test raises. It processes no audio: the output is
    silent.

    Its preset manager has no factory presets and keeps user presets in a scratch folder; its
    preferences live in a scratch file. Neither touches the user's folders. Message thread only,
    except the feeds, which are the engine's single-writer records.
*/
class SiblingTestHost : public juce::AudioProcessor, public ProductHost
{
public:
    SiblingTestHost();
    ~SiblingTestHost() override;

    /** Every parameter of the tree. New widgets add theirs here. */
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The parameter of an ID; the ID must exist. */
    juce::RangedAudioParameter& parameter (const juce::String& id);

    /** Writes mono samples into a scope ring (as both channels), active or not. */
    static void fillScope (qm::ScopeBuffer& scope, const std::vector<float>& samples);
    /** Raises the clip indicator until the next takeClipIndicator. */
    void raiseClipIndicator() noexcept { clipped = true; }

    //==============================================================================
    juce::AudioProcessor& getProcessor() override { return *this; }
    juce::AudioProcessorValueTreeState& getValueTreeState() override { return tree; }
    EditHistory& getEditHistory() override { return history; }
    qm::PresetManager* getPresetManager() override { return presets.get(); }
    qm::ScopeBuffer& getInputScope() override { return inputScope; }
    qm::ScopeBuffer& getOutputScope() override { return outputScope; }
    qm::PeakMeter& getInputPeakMeter() override { return inputPeaks; }
    qm::PeakMeter& getOutputPeakMeter() override { return outputPeaks; }
    bool takeClipIndicator() override { return clipped.exchange (false); }
    int getLevelViewDb() const override { return levelViewDb; }
    void setLevelViewDb (int db) override;
    /** Widens the view to the lowest range that holds every band level. */
    void expandLevelViewToFit() override;
    void storeLevelViewAsDefault() override;
    LevelViewPreferences* getLevelViewPreferences() override { return preferences.get(); }
    void getPresetState (juce::MemoryBlock& destData) override;
    void setPresetState (const void* data, int sizeInBytes) override;

    //==============================================================================
    using juce::AudioProcessor::processBlock;
    const juce::String getName() const override { return "Sibling Test Host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Ignores data that is not a parameter tree of this host. */
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    juce::File scratchFolder;
    juce::AudioProcessorValueTreeState tree;
    EditHistory history;
    std::unique_ptr<qm::PresetManager> presets;
    std::unique_ptr<LevelViewPreferences> preferences;
    qm::ScopeBuffer inputScope, outputScope;
    qm::PeakMeter inputPeaks, outputPeaks;
    std::atomic<bool> clipped { false };
    int levelViewDb = mw::ui::fallbackLevelViewDb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SiblingTestHost)
};
} // namespace kelo::testing
