#pragma once

#include "AnalysisFeeds.h"
#include "BandMixer.h"
#include "BandStereoProcessor.h"
#include "BypassCrossfade.h"
#include "DryDelay.h"
#include "EditHistory.h"
#include "FallbackSampleRate.h"
#include "GainStage.h"
#include "LevelViewPreferences.h"
#include "ParameterTable.h"
#include "PresetManager.h"
#include "ProductHost.h"
#include "QualitySwitch.h"
#include "QuillCrossover.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

/** The plug-in's processor: one per plug-in instance. */
class QuillmontAudioProcessor : public juce::AudioProcessor, public ProductHost, public juce::Timer, public juce::ChangeListener
{
public:
    QuillmontAudioProcessor();
    ~QuillmontAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Quillmont"; }

    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void reset() override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The product's editor, made by the installed editor factory; nullptr in builds without one. */
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    /** Makes the editor for a processor. The engine does not depend on the editor's code: the
        plug-in module (and any program that shows the editor) installs the factory once at load. */
    using EditorFactory = juce::AudioProcessorEditor* (*) (QuillmontAudioProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    juce::AudioProcessor& getProcessor() override { return *this; }
    juce::AudioProcessorValueTreeState& getValueTreeState() override { return parameters; }
    EditHistory& getEditHistory() override { return editHistory; }
    qm::PresetManager* getPresetManager() override { return presetManager.get(); }
    qm::ScopeBuffer& getInputScope() override { return inputScope; }
    qm::ScopeBuffer& getOutputScope() override { return outputScope; }
    qm::PeakMeter& getInputPeakMeter() override { return inputMeter; }
    qm::PeakMeter& getOutputPeakMeter() override { return outputMeter; }
    bool takeClipIndicator() override { return clipIndicator.exchange (false); }

    int getLevelViewDb() const override { return levelViewDb.load(); }
    void setLevelViewDb (int db) override;
    void expandLevelViewToFit() override;
    void storeLevelViewAsDefault() override;
    LevelViewPreferences* getLevelViewPreferences() override { return levelViewPreferences.get(); }

    void getPresetState (juce::MemoryBlock& destData) override;
    void setPresetState (const void* data, int sizeInBytes) override;

    void getLockedParameterIDs (std::vector<const char*>& parameterIDs) override;

    //==============================================================================
    /** Preset-lock mask: bit 0 keeps the input gain, bit 1 the output gain when a preset loads. */
    static constexpr int inputGainLock = 0;
    static constexpr int outputGainLock = 1;
    static constexpr int allPresetLocks = 3;

    int getPresetLocks() const noexcept { return presetLocks.load(); }
    /** Stores mask & 3; tells the host when that changed the mask. */
    void setPresetLocks (int mask);
    /** Sets or clears one lock (inputGainLock or outputGainLock); other indices are ignored. */
    void setPresetLock (int lockIndex, bool on);

    /** Sends a change message whenever the level view changes. */
    juce::ChangeBroadcaster& getLevelViewBroadcaster() noexcept { return levelViewBroadcaster; }

    //==============================================================================
    /** The output's correlation sums and stereo-scope rings, read by the product's meters. */
    qm::CorrelationAccumulator& getCorrelation() noexcept { return correlation; }
    qm::StereoScopeBuffer& getStereoScope() noexcept { return stereoScope; }

    /** The crossover, for its latency figures. */
    const qm::QuillCrossover& getCrossover() const noexcept { return crossover; }

    //==============================================================================
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The 38 parameter IDs in parameter-index order, built once and kept until the module unloads. */
    static const juce::StringArray& getParameterIDs();

private:
    friend struct QuillmontAudioProcessorTestAccess;

    void timerCallback() override;
    /** Tells the host the latency of the active modes when it differs from what it was told last.
        Never called on the audio thread. */
    void reportLatency();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Exchanges the lock mask and tells the host when it changed. */
    void exchangePresetLocks (int mask);

    /** Runs after every successful restore, preset or host state: a restored state is no longer the
        named preset, so the preset manager forgets the current name. */
    void clearCurrentPresetNameAfterRestore();

    static std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
        makeParameter (const juce::String& id,
                       const juce::String& name,
                       juce::NormalisableRange<float> range,
                       float defaultValue,
                       std::function<juce::String (float, int)> valueToText);

    //==============================================================================
    void pollParameters() noexcept;
    void parameterChanged (int index, float value) noexcept;
    void updateBandStereoTargets (int band) noexcept;

    void processChunk (float* left, float* right, int n) noexcept;
    void processBandStereo (int n) noexcept;
    /** Switches the modes to the requested ones, for the quality switch; returns the samples the
        new modes need to fill. */
    int switchQualityModes() noexcept;
    void applyQualityRequestsAtOnce() noexcept;
    void clearSignalMemory() noexcept;
    bool qualityRequestDiffers() const noexcept;
    bool crossoverLinearPhaseActive() const noexcept;
    bool spreadHighQualityActive() const noexcept;
    int activeLatency() const noexcept;
    /** Latency in samples of the given modes at the prepared rate. */
    int latencyOfModes (bool crossoverHQ, bool spreadHQ) const noexcept;

    void ensureBlockSize (int n);
    void prepareDryDelay();

    //==============================================================================
    /** A crossover frequency changed since the last crossover update. */
    bool crossoverDirty = false;

    /** Built once the parameters and the edit history exist; destroyed last, after everything it
        reaches through ProductHost. */
    std::unique_ptr<qm::PresetManager> presetManager;
    std::shared_ptr<LevelViewPreferences> levelViewPreferences;
    /** Top of the band level display range in dB: 3, 6, 12 or 24. */
    std::atomic<int> levelViewDb { 12 };
    juce::ChangeBroadcaster levelViewBroadcaster;
    /** Set while a preset blob is restored: presets leave the level view and the locks alone. */
    bool loadingPreset = false;
    std::atomic<int> presetLocks { 0 };

    juce::AudioProcessorValueTreeState parameters;

    /** Each parameter's atomic plain value, in parameter-index order. */
    std::array<std::atomic<float>*, qm::numParameters> rawValues {};
    /** The values last applied by the poll; NaN makes the first poll apply every parameter. */
    std::array<float, qm::numParameters> cachedValues {};

    EditHistory editHistory;

    GainStage inputGain;
    GainStage outputGain;
    qm::QuillCrossover crossover;
    BandStereoProcessor bandStereo;
    BandMixer bandMixer;

    std::array<juce::AudioBuffer<float>, qm::numBands> bandBuffers;
    /** Refer into bandBuffers while band widths ramp in sub-blocks; they own no memory. */
    std::array<juce::AudioBuffer<float>, qm::numBands> bandViews;
    /** The chunk's input, delayed by the latency of the active modes. */
    juce::AudioBuffer<float> dryBuffer;

    std::array<juce::SmoothedValue<float>, qm::numBands> bandLevel;
    std::array<juce::SmoothedValue<float>, qm::numBands> bandWidth;
    float masterWidth = 1.0f;
    float spreadAmount = 1.0f;
    std::array<bool, qm::numBands> bandBypassed {};

    /** The faded switch to the requested quality modes. */
    qm::QualitySwitch qualityState;
    bool requestedCrossoverHQ = false;
    bool requestedSpreadHQ = false;
    /** Per-sample quality-switch gains of the current chunk. */
    juce::AudioBuffer<float> fadeGains;

    /** The crossfade to the delayed dry signal while bypassed. */
    qm::BypassCrossfade bypassMix;

    /** The input, delayed by the latency of the active modes. Sized for the largest latency at the
        prepared rate, whichever modes are active. */
    qm::DryDelay dryDelay;

    /** Set around a bypassed processing call. */
    bool forceBypass = false;
    /** The next block jumps the bypass and band smoothers to their targets. */
    bool snapSmoothersPending = true;
    /** Audio has been processed since the last prepareToPlay or reset. Until then nothing can be
        heard, so a quality request applies at once, without the fades and the mute of a switch:
        hosts prepare, then restore a project's state, then play. Written by the audio thread and
        by prepareToPlay and reset; read by the state restore as well, for the latency it reports.
        How the crossover takes over a restored state's filters is not judged from it: the
        crossover's audio thread knows whether any of its blocks has run. */
    std::atomic<bool> processedSinceReset { false };

    /** Capacity of the work buffers and the longest chunk; 512 once constructed. */
    int preparedBlockSize = 0;
    double sampleRate = qm::fallbackSampleRate;

    /** The output stage clipped since the editor last took the flag. */
    std::atomic<bool> clipIndicator { false };

    /** Latency of the active high-quality modes in samples: written by the audio thread and by
        prepareToPlay, reported to the host by the timer. */
    std::atomic<int> pendingLatency { 0 };
    /** Serialises the latency reports of prepareToPlay and the timer; the audio thread never takes it. */
    juce::CriticalSection latencyReportLock;

    qm::ScopeBuffer inputScope, outputScope;
    qm::PeakMeter inputMeter, outputMeter;
    qm::CorrelationAccumulator correlation;
    qm::StereoScopeBuffer stereoScope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmontAudioProcessor)
};
