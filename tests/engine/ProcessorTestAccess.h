/*
 * Gives engine tests direct access to the processor's private audio-path state. Each static
 * function takes a processor and either returns a reference to one of its members, so a test can
 * read or overwrite it in place, or returns a value read at the moment of the call. runTimer and
 * poll call the processor's timer callback and parameter poll on the caller's thread, so a test
 * decides when they run.
 */
#pragma once

#include "QuillmontAudioProcessor.h"

/** Reaches the processor's private audio-path state for engine tests. */
struct QuillmontAudioProcessorTestAccess
{
    using State = qm::QualitySwitchState;

    static GainStage& inputGain (QuillmontAudioProcessor& p) { return p.inputGain; }
    static GainStage& outputGain (QuillmontAudioProcessor& p) { return p.outputGain; }
    static qm::QuillCrossover& crossover (QuillmontAudioProcessor& p) { return p.crossover; }
    static BandStereoProcessor& bandStereo (QuillmontAudioProcessor& p) { return p.bandStereo; }
    static BandMixer& bandMixer (QuillmontAudioProcessor& p) { return p.bandMixer; }
    /* The band is cast to size_t and used as an index with no range check here, so callers must
       pass a valid band number. */
    static juce::SmoothedValue<float>& bandLevel (QuillmontAudioProcessor& p, int band) { return p.bandLevel[static_cast<size_t> (band)]; }
    static juce::SmoothedValue<float>& bandWidth (QuillmontAudioProcessor& p, int band) { return p.bandWidth[static_cast<size_t> (band)]; }
    static float& masterWidth (QuillmontAudioProcessor& p) { return p.masterWidth; }
    static float& spreadAmount (QuillmontAudioProcessor& p) { return p.spreadAmount; }
    static bool& bandBypassed (QuillmontAudioProcessor& p, int band) { return p.bandBypassed[static_cast<size_t> (band)]; }
    static bool& requestedCrossoverHQ (QuillmontAudioProcessor& p) { return p.requestedCrossoverHQ; }
    static bool& requestedSpreadHQ (QuillmontAudioProcessor& p) { return p.requestedSpreadHQ; }
    static bool& crossoverDirty (QuillmontAudioProcessor& p) { return p.crossoverDirty; }
    /* Returns a copy of the cached value, unlike the reference accessors above, so it can only be
       read. */
    static float cachedValue (QuillmontAudioProcessor& p, int index) { return p.cachedValues[static_cast<size_t> (index)]; }
    static State qualityState (QuillmontAudioProcessor& p) { return p.qualityState.getState(); }
    /* pendingLatency is atomic; load reads its current value. */
    static int pendingLatency (QuillmontAudioProcessor& p) { return p.pendingLatency.load(); }
    static int preparedBlockSize (QuillmontAudioProcessor& p) { return p.preparedBlockSize; }
    static void runTimer (QuillmontAudioProcessor& p) { p.timerCallback(); }
    static void poll (QuillmontAudioProcessor& p) { p.pollParameters(); }
};
