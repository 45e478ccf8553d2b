/*
 * Builds one plug-in instance: stereo buses, the parameter tree from createParameterLayout, and a
 * table of each parameter's atomic value in getParameterIDs order, with a NaN-filled cache beside
 * it. A 20 ms timer copies pendingLatency to the host-visible latency under a lock, so latency
 * written on the audio or preparing thread reaches the host from the message thread. Editors come
 * from one process-wide factory pointer set with setEditorFactory. createPluginFilter creates the
 * instance and then loads the default preset. The instance listens to the shared level-view
 * preferences from construction until destruction.
 */
#include "QuillmontAudioProcessor.h"

#include "ParameterText.h"

#include <limits>

namespace
{
// The host sees a change in pendingLatency up to this many milliseconds after it is written.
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
    // A stored value of 0 counts as unset, and levelViewDb keeps its own initial value.
    if (levelViewPreferences->levelViewDb != 0)
        levelViewDb = levelViewPreferences->levelViewDb;

    // Paired with removeChangeListener in the destructor, so the shared preferences never keep a
    // pointer to a destroyed processor.
    levelViewPreferences->addChangeListener (this);

    // createPluginFilter dereferences the preset manager straight after construction, so it has to
    // exist by the end of the constructor.
    presetManager = std::make_unique<qm::PresetManager> (*this, qm::PresetManager::makeConfig());

    startTimer (latencyTimerPeriodMs);

    const auto& ids = getParameterIDs();

    // rawValues[i] belongs to getParameterIDs()[i], which keeps both arrays in parameter-index
    // order; the assertion catches an ID that the layout never added.
    for (int i = 0; i < qm::numParameters; ++i)
    {
        rawValues[static_cast<size_t> (i)] = parameters.getRawParameterValue (ids[i]);
        jassert (rawValues[static_cast<size_t> (i)] != nullptr);
    }

    // NaN compares unequal to every value, itself included, so each parameter's first comparison
    // counts as a change.
    cachedValues.fill (std::numeric_limits<float>::quiet_NaN());

    // Processing before the first prepareToPlay runs with these buffers at 48000 Hz.
    ensureBlockSize (defaultBlockSize);
    prepareDryDelay();
}

// Stopping the timer here means no latency report runs while the processor is being torn down.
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
    // Every parameter built here has version hint 1 and only a value-to-text function; text typed
    // by the user is parsed the default way.
    return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID { id, 1 },
        name,
        range,
        defaultValue,
        juce::AudioProcessorValueTreeStateParameterAttributes().withStringFromValueFunction (std::move (valueToText)));
}

// The order of the adds fixes each parameter's index, and it must match getParameterIDs, which
// checks only the count.
juce::AudioProcessorValueTreeState::ParameterLayout QuillmontAudioProcessor::createParameterLayout()
{
    namespace ids = qm::ParameterIds;

    using Range = juce::NormalisableRange<float>;
    // With an interval of 1, a switch can hold only 0 or 1.
    const Range toggle { 0.0f, 1.0f, 1.0f };
    const Range gainDb { -20.0f, 20.0f, 0.1f };
    // ln 0.5 / ln 0.03260978 puts the middle of the range at 741.6 Hz, the geometric mean of its ends.
    const Range frequency { 25.0f, 22000.0f, 1.0f, std::log (0.5f) / std::log (0.03260978f) };
    const Range width { 0.0f, 1.0f, 0.01f };
    const Range spread { 0.0f, 1.0f, 0.001f };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (makeParameter (ids::bypass, "Bypass", toggle, 0.0f, qm::bypassToText));
    layout.add (makeParameter (ids::inputGain, "Input", gainDb, 0.0f, qm::gainDbToText));
    layout.add (makeParameter (ids::outputGain, "Output", gainDb, 0.0f, qm::gainDbToText));
    layout.add (makeParameter (ids::ioLink, "Input/Output Link", toggle, 0.0f, qm::onOffToText));

    // One default per crossover, rising from low to high.
    const float crossoverDefaults[qm::numCrossovers] { 200.0f, 1000.0f, 5000.0f };

    for (int k = 0; k < qm::numCrossovers; ++k)
        layout.add (makeParameter (ids::crossover[k], "Crossover " + juce::String (k + 1), frequency, crossoverDefaults[k], qm::frequencyToText));

    for (int band = 0; band < qm::numBands; ++band)
    {
        // Band levels use their own mapping functions and text parsing, so they are built directly
        // rather than through makeParameter.
        const Range bandLevel { qm::bandLevelMinDb, qm::bandLevelMaxDb, qm::bandLevelFrom0To1, qm::bandLevelTo0To1, qm::bandLevelSnapToLegal };

        layout.add (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { ids::bandLevel[band], 1 },
            "Band " + juce::String (band + 1) + " Level",
            bandLevel,
            0.0f,
            juce::AudioProcessorValueTreeStateParameterAttributes()
                .withStringFromValueFunction (qm::levelDbToText)
                .withValueFromStringFunction (qm::levelDbFromText)));
    }

    // The array-reference parameter type makes each ID table hold exactly one entry per band; the
    // parameters are named as in "Band 2 Width".
    const auto addBandParameters = [&] (const char* const(&bandIds)[qm::numBands], const char* suffix, const Range& range, float defaultValue, auto toText)
    {
        for (int band = 0; band < qm::numBands; ++band)
            layout.add (makeParameter (bandIds[band], "Band " + juce::String (band + 1) + " " + suffix, range, defaultValue, toText));
    };

    addBandParameters (ids::width, "Width", width, 1.0f, qm::percentToText);
    addBandParameters (ids::spread, "Spread", spread, 0.0f, qm::percentToText);
    addBandParameters (ids::solo, "Solo", toggle, 0.0f, qm::onOffToText);
    addBandParameters (ids::mute, "Mute", toggle, 0.0f, qm::onOffToText);
    addBandParameters (ids::bandBypass, "Bypass", toggle, 0.0f, qm::onOffToText);

    // Unlike the spread setting, the source setting below can go down to 0, which is also its
    // default.
    layout.add (makeParameter (ids::monoBelow, "Spread Mono Below", Range { 20.0f, 500.0f, 1.0f }, 120.0f, qm::hzToText));
    layout.add (makeParameter (ids::sourceMonoBelow, "Source Mono Below", Range { 0.0f, 500.0f, 1.0f }, 0.0f, qm::sourceMonoBelowToText));
    layout.add (makeParameter (ids::spreadAmount, "Spread Amount", spread, 1.0f, qm::percentToText));
    layout.add (makeParameter (ids::masterWidth, "Master Width", width, 1.0f, qm::percentToText));
    layout.add (makeParameter (ids::spreadHQ, "Spread High Quality", toggle, 0.0f, qm::onOffToText));
    layout.add (makeParameter (ids::crossoverHQ, "Crossover High Quality", toggle, 0.0f, qm::onOffToText));
    // Of all the switches, only the limiter starts on.
    layout.add (makeParameter (ids::limiter, "Output Limiter", toggle, 1.0f, qm::onOffToText));

    return layout;
}

const juce::StringArray& QuillmontAudioProcessor::getParameterIDs()
{
    // A function-local static is built once, thread-safely, on first use.
    static const juce::StringArray ids = []
    {
        namespace ids = qm::ParameterIds;
        // The same order as createParameterLayout, because rawValues and cachedValues are indexed
        // by position in this list.
        juce::StringArray result { ids::bypass, ids::inputGain, ids::outputGain, ids::ioLink };

        for (auto* id : ids::crossover)
            result.add (id);

        // The band groups follow the layout's order (level, width, spread, solo, mute, bypass),
        // and within each group the bands run from first to last.
        for (const auto* bandIds : { ids::bandLevel, ids::width, ids::spread, ids::solo, ids::mute, ids::bandBypass })
            for (int band = 0; band < qm::numBands; ++band)
                result.add (bandIds[band]);

        result.addArray ({ ids::monoBelow, ids::sourceMonoBelow, ids::spreadAmount, ids::masterWidth, ids::spreadHQ, ids::crossoverHQ, ids::limiter });
        jassert (result.size() == qm::numParameters);
        return result;
    }();

    return ids;
}

//==============================================================================
juce::AudioProcessorParameter* QuillmontAudioProcessor::getBypassParameter() const
{
    // Hands the host the same parameter object that the value tree uses for bypass.
    return parameters.getParameter (qm::ParameterIds::bypass);
}

// The output must be stereo and the input stereo or mono; every other layout is refused.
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

    // The host is told only when the value differs from what it last reported.
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void QuillmontAudioProcessor::clearCurrentPresetNameAfterRestore()
{
    // Does nothing while no preset manager exists.
    if (presetManager != nullptr)
        presetManager->noteStateRestored();
}

//==============================================================================
namespace
{
// Shared by every instance in the process; nullptr means no editor can be made.
std::atomic<QuillmontAudioProcessor::EditorFactory> editorFactory { nullptr };
} // namespace

void QuillmontAudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* QuillmontAudioProcessor::createEditor()
{
    const auto factory = editorFactory.load();
    // Returns nullptr when no factory has been registered.
    return factory != nullptr ? factory (*this) : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Ownership of the new instance passes to the host wrapper that calls this function.
    auto* processor = new QuillmontAudioProcessor();

    // A new instance starts on the default preset with nothing to undo; when the preset cannot be
    // loaded it keeps the parameter defaults instead.
    processor->getPresetManager()->loadDefaultPreset();
    return processor;
}
