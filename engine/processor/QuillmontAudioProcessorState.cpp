// The processor's per-instance state: the host-state and preset blobs, the level view and the preset
// locks.

#include "ParameterText.h"
#include "QuillmontAudioProcessor.h"
#include "StateValidation.h"

#include <cmath>
#include <vector>

namespace
{
const juce::Identifier parameterType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier levelViewProperty { "LevelView" };
const juce::Identifier presetLocksProperty { "PresetLocks" };

// Band levels this close above a range's top still count as fitting it: a value typed as +12 dB may
// come back from the normalised range a little above 12.
constexpr double levelFitTolerance = 0.0001;

/** Gives every ranged parameter a value: its default where the state has none. The parameter tree
    connects a parameter to a child whose "id", read as text, is the parameter's ID, so that is how
    the children are matched here (one pass over them). */
void addMissingParameters (juce::ValueTree& state, const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    std::vector<juce::RangedAudioParameter*> ranged;
    juce::StringArray rangedIds;

    for (auto* parameter : parameters)
    {
        if (auto* rangedParameter = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            ranged.push_back (rangedParameter);
            rangedIds.add (rangedParameter->getParameterID());
        }
    }

    // The first child that carries each parameter's ID, in the order of ranged.
    const qm::ParameterIdIndex index (rangedIds);
    std::vector<juce::ValueTree> children (ranged.size());

    for (const auto& child : state)
    {
        const auto i = index.indexOf (child[idProperty].toString());

        if (i >= 0 && ! children[static_cast<size_t> (i)].isValid())
            children[static_cast<size_t> (i)] = child;
    }

    for (size_t i = 0; i < ranged.size(); ++i)
    {
        const auto& range = ranged[i]->getNormalisableRange();
        const auto defaultValue = static_cast<double> (
            range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, ranged[i]->getDefaultValue()))));

        auto& child = children[i];

        if (! child.isValid())
        {
            juce::ValueTree added (parameterType);
            added.setProperty (idProperty, ranged[i]->getParameterID(), nullptr);
            added.setProperty (valueProperty, defaultValue, nullptr);
            state.appendChild (added, nullptr);
        }
        else if (! child.hasProperty (valueProperty))
        {
            child.setProperty (valueProperty, defaultValue, nullptr);
        }
    }
}
} // namespace

//==============================================================================
void QuillmontAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (levelViewProperty, levelViewDb.load(), nullptr);
    state.setProperty (presetLocksProperty, presetLocks.load(), nullptr);

    juce::MemoryOutputStream stream (destData, false);
    state.writeToStream (stream);
}

void QuillmontAudioProcessor::getPresetState (juce::MemoryBlock& destData)
{
    juce::MemoryOutputStream stream (destData, false);
    parameters.copyState().writeToStream (stream);
}

void QuillmontAudioProcessor::setPresetState (const void* data, int sizeInBytes)
{
    const juce::ScopedValueSetter<bool> presetScope (loadingPreset, true);
    setStateInformation (data, sizeInBytes);
}

void QuillmontAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto numBytes = static_cast<size_t> (sizeInBytes);

    if (qm::isValidValueTreeData (data, numBytes) < 0)
        return;

    auto state = juce::ValueTree::readFromData (data, numBytes);

    if (! state.isValid() || ! state.hasType (parameters.state.getType()))
        return;

    // Built once, thread-safely, on first use.
    static const qm::ParameterIdIndex parameterIdIndex (getParameterIDs());
    qm::repairParameterValues (state, parameterIdIndex);

    if (! loadingPreset)
        exchangePresetLocks (qm::readIntProperty (state[presetLocksProperty]) & allPresetLocks);

    state.removeProperty (presetLocksProperty, nullptr);

    addMissingParameters (state, getParameters());

    if (state.hasProperty (levelViewProperty))
    {
        if (! loadingPreset)
            setLevelViewDb (qm::readIntProperty (state[levelViewProperty]));

        state.removeProperty (levelViewProperty, nullptr);
    }

    parameters.replaceState (state);

    // The linear-phase filters of the restored frequencies are designed here and now, so that the
    // first block the host renders after the restore uses them, however fast it renders. The
    // audio thread's next poll finds the same frequencies and leaves the design alone. The
    // crossover decides how its audio thread takes the design over: at once while no block has come
    // out of its filters since they were last cleared (a project opened after the host prepared:
    // the state starts with its own filters, as if it had been restored before preparation), else
    // over the crossfade of any frequency change (a user preset, an undo, an A/B compare while
    // playing). It reads the parameters itself, after noting the frequencies that the audio thread
    // last handed it: those are no newer than the restored ones, so the design thread does not
    // design them after the restore when the block that took it over polled before it.
    crossover.designRestoredFrequencies (*rawValues[static_cast<size_t> (qm::crossoverFirstIndex)],
                                         *rawValues[static_cast<size_t> (qm::crossoverFirstIndex + 1)],
                                         *rawValues[static_cast<size_t> (qm::crossoverFirstIndex + 2)]);

    // Before any audio since the host prepared or reset the processor, the restored quality modes
    // take effect at once with the next block (see processBlock); the host learns their latency
    // now, before it starts to play.
    if (! processedSinceReset.load())
    {
        const auto isOn = [this] (int index)
        { return rawValues[static_cast<size_t> (index)]->load() >= 0.5f; };

        pendingLatency.store (latencyOfModes (isOn (qm::crossoverHQIndex), isOn (qm::spreadHQIndex)));
        reportLatency();
    }

    clearCurrentPresetNameAfterRestore();
}

//==============================================================================
void QuillmontAudioProcessor::setLevelViewDb (int db)
{
    if (! LevelViewPreferences::isLevelViewDb (db))
        return;

    if (levelViewDb.exchange (db) != db)
        levelViewBroadcaster.sendChangeMessage();
}

void QuillmontAudioProcessor::expandLevelViewToFit()
{
    auto highest = static_cast<double> (qm::bandLevelMinDb);

    for (auto* id : qm::ParameterIds::bandLevel)
        if (auto* value = parameters.getRawParameterValue (id))
            highest = std::max (highest, static_cast<double> (value->load()));

    if (highest <= levelViewDb.load() + levelFitTolerance)
        return;

    int fit = LevelViewPreferences::levelViewsDb.back();

    for (auto choice : LevelViewPreferences::levelViewsDb)
    {
        if (highest <= choice + levelFitTolerance)
        {
            fit = choice;
            break;
        }
    }

    setLevelViewDb (fit);
}

void QuillmontAudioProcessor::storeLevelViewAsDefault()
{
    const auto current = levelViewDb.load();

    if (LevelViewPreferences::isLevelViewDb (current))
        levelViewPreferences->setLevelViewDb (current);
}

void QuillmontAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == levelViewPreferences.get() && levelViewPreferences->levelViewDb != 0)
        setLevelViewDb (levelViewPreferences->levelViewDb);
}

//==============================================================================
void QuillmontAudioProcessor::getLockedParameterIDs (std::vector<const char*>& parameterIDs)
{
    const auto locks = presetLocks.load();

    if ((locks & (1 << inputGainLock)) != 0)
        parameterIDs.push_back (qm::ParameterIds::inputGain);

    if ((locks & (1 << outputGainLock)) != 0)
        parameterIDs.push_back (qm::ParameterIds::outputGain);
}

void QuillmontAudioProcessor::setPresetLocks (int mask)
{
    exchangePresetLocks (mask & allPresetLocks);
}

void QuillmontAudioProcessor::setPresetLock (int lockIndex, bool on)
{
    if (lockIndex != inputGainLock && lockIndex != outputGainLock)
        return;

    const auto current = presetLocks.load();
    const auto bit = 1 << lockIndex;
    exchangePresetLocks ((on ? (current | bit) : (current & ~bit)) & allPresetLocks);
}

void QuillmontAudioProcessor::exchangePresetLocks (int mask)
{
    if (presetLocks.exchange (mask) != mask)
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}
