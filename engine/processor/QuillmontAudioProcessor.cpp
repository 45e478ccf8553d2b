#include "QuillmontAudioProcessor.h"

#include "ParameterText.h"

#include <limits>

namespace
{
constexpr int latencyTimerPeriodMs = 20;
// Work-buffer capacity until a host prepares the processor.
constexpr int defaultBlockSize = 512;
} // namespace

QuillmontAudioProcessor::QuillmontAudioProcessor() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    levelViewPreferences (LevelViewPreferences::getShared()),
    parameters (*this, nullptr, "Parameters", createParameterLayout()),
    editHistory (*this)
{
    if (levelViewPreferences->levelViewDb != 0)
        levelViewDb = levelViewPreferences->levelViewDb;

    levelViewPreferences->addChangeListener (this);

    presetManager = std::make_unique<qm::PresetManager> (*this, qm::PresetManager::makeConfig());

    startTimer (latencyTimerPeriodMs);

    const auto& ids = getParameterIDs();

    for (int i = 0; i < qm::numParameters; ++i)
    {
        rawValues[static_cast<size_t> (i)] = parameters.getRawParameterValue (ids[i]);
        jassert (rawValues[static_cast<size_t> (i)] != nullptr);
    }

    cachedValues.fill (std::numeric_limits<float>::quiet_NaN());

    // Processing before the first prepareToPlay runs with these buffers at 48000 Hz.
    ensureBlockSize (defaultBlockSize);
    prepareDryDelay();
}

QuillmontAudioProcessor::~QuillmontAudioProcessor()
{
    levelViewPreferences->removeChangeListener (this);
    stopTimer();
}

//==============================================================================
std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
    QuillmontAudioProcessor::makeParameter (const juce::String& id,
                                            const juce::String& name,
                                            juce::NormalisableRange<float> range,
                                            float defaultValue,
                                            std::function<juce::String (float, int)> valueToText)
{
    return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID { id, 1 },
        name,
        range,
        defaultValue,
        juce::AudioProcessorValueTreeStateParameterAttributes().withStringFromValueFunction (std::move (valueToText)));
}

namespace
{
juce::NormalisableRange<float> makeRange (const qm::ParameterRange& range)
{
    switch (range.scale)
    {
        case qm::ParameterScale::crossoverFrequency:
            // ln 0.5 / ln 0.03260978 puts the middle of the range at 741.6 Hz, the geometric mean of
            // its ends: 0.03260978 is (741.6 - 25) / (22000 - 25), that frequency's linear place.
            return { range.start, range.end, range.interval, std::log (0.5f) / std::log (0.03260978f) };
        case qm::ParameterScale::bandLevel:
            return { range.start, range.end, qm::bandLevelFrom0To1, qm::bandLevelTo0To1, qm::bandLevelSnapToLegal };
        case qm::ParameterScale::linear:
            break;
    }

    return { range.start, range.end, range.interval };
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout QuillmontAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : qm::parameterTable)
    {
        if (spec.fromText == nullptr)
        {
            layout.add (makeParameter (spec.id, spec.name, makeRange (spec.range), spec.defaultValue, spec.toText));
            continue;
        }

        // A parameter with a parser of its own (the band levels) carries both text functions.
        layout.add (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { spec.id, 1 },
            spec.name,
            makeRange (spec.range),
            spec.defaultValue,
            juce::AudioProcessorValueTreeStateParameterAttributes()
                .withStringFromValueFunction (spec.toText)
                .withValueFromStringFunction (spec.fromText)));
    }

    return layout;
}

const juce::StringArray& QuillmontAudioProcessor::getParameterIDs()
{
    return qm::parameterIdList();
}

//==============================================================================
juce::AudioProcessorParameter* QuillmontAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (qm::ParameterIds::bypass);
}

bool QuillmontAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();

    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo()
           && (input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono());
}

void QuillmontAudioProcessor::timerCallback()
{
    reportLatency();
}

void QuillmontAudioProcessor::reportLatency()
{
    // The host prepares on its own thread while the timer runs on the message thread; in a host
    // without a run loop the two really are concurrent, so the reported value is guarded.
    const juce::ScopedLock lock (latencyReportLock);
    const auto latency = pendingLatency.load();

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void QuillmontAudioProcessor::clearCurrentPresetNameAfterRestore()
{
    if (presetManager != nullptr)
        presetManager->noteStateRestored();
}

//==============================================================================
namespace
{
std::atomic<QuillmontAudioProcessor::EditorFactory> editorFactory { nullptr };
} // namespace

void QuillmontAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* QuillmontAudioProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    return factory != nullptr ? factory (*this) : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new QuillmontAudioProcessor();

    // A new instance starts on the default preset with nothing to undo; when the preset cannot be
    // loaded it keeps the parameter defaults instead.
    processor->getPresetManager()->loadDefaultPreset();
    return processor;
}
