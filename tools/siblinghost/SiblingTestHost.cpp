/*
 * Builds the parameter tree of the sibling test host and the calls a widget test makes on it:
 * setting and widening the level view, filling scopes, and saving or restoring state. The
 * constructor names a scratch folder, builds the tree and the history, then creates the preset
 * manager and the preferences with paths inside that folder. The destructor drops both of those
 * and then deletes the folder with everything in it. State is the tree written as a binary
 * ValueTree; presets take the same path, and a restore accepts only a tree tagged with this host's
 * type.
 */
#include "SiblingTestHost.h"

#include "ParameterText.h"
#include "sibling/SiblingCallbacks.h"

#include <array>

namespace kelo::testing
{
namespace ids = mw::ui::siblingIds;

namespace
{
    // Each of bands 1 to 4 gets a drive, a level and routing parameters below, and its own set for
    // the frequency display.
    constexpr int bandCount = 4;
    constexpr int sectionCount = 3;
    // Drive runs from minus to plus driveLimitDb in steps of 0.1 dB, with 0 dB as the default.
    constexpr float driveStepDb = 0.1f;
    // The slope parameter runs from 2 to 8, with 4 as its default.
    constexpr int lowestSlope = 2;
    constexpr int highestSlope = 8;
    // Where the tree's state is tagged, so foreign blobs are refused.
    const juce::Identifier stateType { "SiblingTestHost" };

    // Milliseconds since the epoch plus a random integer keep the folders of two hosts apart;
    // getChildFile only names the folder and does not create it.
    juce::File makeScratchFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmont-sibling-host-" + juce::String (juce::Time::currentTimeMillis()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    }

    juce::AudioProcessorValueTreeStateParameterAttributes withText (std::function<juce::String (float, int)> toText)
    {
        return juce::AudioProcessorValueTreeStateParameterAttributes().withStringFromValueFunction (std::move (toText));
    }

    // The ID is also the parameter's display name, and 1 is its version hint; the same holds for
    // the choice and switch makers below.
    std::unique_ptr<juce::RangedAudioParameter> makeFloat (const juce::String& id, juce::NormalisableRange<float> range, float defaultValue, std::function<juce::String (float, int)> toText)
    {
        return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (juce::ParameterID { id, 1 }, id, range, defaultValue, withText (std::move (toText)));
    }

    std::unique_ptr<juce::RangedAudioParameter> makeChoice (const juce::String& id, juce::StringArray choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, id, std::move (choices), defaultIndex);
    }

    std::unique_ptr<juce::RangedAudioParameter> makeSwitch (const juce::String& id, bool defaultOn)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, id, defaultOn);
    }
    /** What the frequency display reads: five band edges, a drive and a level per band, solo, mute
        and bypass per band, the crossover order, the bypass and the two mono-below frequencies. */
    void addFrequencyDisplayParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
    {
        // Edges from 20 Hz to 22 kHz with 1 kHz at the middle of the normalised range; the defaults
        // put the crossovers at 150 Hz, 1 kHz and 5 kHz inside a 20 Hz to 20 kHz display.
        constexpr float lowestEdgeHz = 20.0f;
        constexpr float highestEdgeHz = 22000.0f;
        constexpr float middleEdgeHz = 1000.0f;
        constexpr std::array<float, 5> defaultEdgesHz { 20.0f, 150.0f, 1000.0f, 5000.0f, 20000.0f };
        constexpr float highestMonoHz = 500.0f;
        constexpr int lowestOrder = 1;
        constexpr int highestOrder = 8;
        constexpr int defaultOrder = 4;

        // Edges are numbered 1 to 5, so edge - 1 indexes defaultEdgesHz; the 1 Hz interval snaps
        // each edge to whole hertz, and the skew puts 1 kHz at the normalised value 0.5.
        for (int edge = 1; edge <= 5; ++edge)
        {
            juce::NormalisableRange<float> range { lowestEdgeHz, highestEdgeHz, 1.0f };
            range.setSkewForCentre (middleEdgeHz);
            layout.add (makeFloat (ids::edge (edge), range, defaultEdgesHz[static_cast<size_t> (edge - 1)], qm::frequencyToText));
        }

        for (int band = 1; band <= bandCount; ++band)
        {
            // Same range, step and default as the product's band drive below.
            layout.add (makeFloat (ids::bandDrive (band), { -mw::ui::driveLimitDb, mw::ui::driveLimitDb, driveStepDb }, 0.0f, qm::gainDbToText));
            layout.add (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
                juce::ParameterID { ids::bandLevel (band), 1 },
                ids::bandLevel (band),
                juce::NormalisableRange<float> { qm::bandLevelMinDb, qm::bandLevelMaxDb, qm::bandLevelFrom0To1, qm::bandLevelTo0To1, qm::bandLevelSnapToLegal },
                0.0f,
                juce::AudioProcessorValueTreeStateParameterAttributes()
                    .withStringFromValueFunction (qm::levelDbToText)
                    .withValueFromStringFunction (qm::levelDbFromText)));
            layout.add (makeSwitch (ids::bandSolo (band), false));
            layout.add (makeSwitch (ids::bandMute (band), false));
            layout.add (makeSwitch (ids::bandBypass (band), false));
        }

        // The crossover order runs from 1 to 8, with 4 as its default.
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::filterOrder, 1 }, ids::filterOrder, lowestOrder, highestOrder, defaultOrder));
        layout.add (makeSwitch (ids::bypass, false));
        // Both mono-below frequencies run from 0 to 500 Hz in 1 Hz steps; 0 is the default.
        layout.add (makeFloat (ids::monoBelow, { 0.0f, highestMonoHz, 1.0f }, 0.0f, qm::hzToText));
        layout.add (makeFloat (ids::sourceMonoBelow, { 0.0f, highestMonoHz, 1.0f }, 0.0f, qm::hzToText));
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout SiblingTestHost::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Default index 1 selects "Linkwitz-Riley".
    layout.add (makeChoice (ids::filterType, { "Butterworth", "Linkwitz-Riley", "Chebyshev I", "Chebyshev II", "Elliptic", "Bessel", "Legendre", "Gaussian" }, 1));
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { ids::filterSlope, 1 }, ids::filterSlope, lowestSlope, highestSlope, 4));
    layout.add (makeChoice (ids::effect, { "Crush", "Chorus", "Reverb" }, 0));
    // Mix has 0.01 steps and defaults to 1; amount has no step and defaults to 0.5.
    layout.add (makeFloat (ids::mix, { 0.0f, 1.0f, 0.01f }, 1.0f, qm::percentToText));
    layout.add (makeFloat (ids::amount, { 0.0f, 1.0f }, 0.5f, qm::percentToText));

    for (int band = 1; band <= bandCount; ++band)
    {
        layout.add (makeFloat (ids::drive (band), { -mw::ui::driveLimitDb, mw::ui::driveLimitDb, driveStepDb }, 0.0f, qm::gainDbToText));
        // The band level of the product: 0 dB at the middle, minus infinity at the bottom.
        layout.add (std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
            juce::ParameterID { ids::level (band), 1 },
            ids::level (band),
            juce::NormalisableRange<float> { qm::bandLevelMinDb, qm::bandLevelMaxDb, qm::bandLevelFrom0To1, qm::bandLevelTo0To1, qm::bandLevelSnapToLegal },
            0.0f,
            juce::AudioProcessorValueTreeStateParameterAttributes()
                .withStringFromValueFunction (qm::levelDbToText)
                .withValueFromStringFunction (qm::levelDbFromText)));
        // Routing starts switched on, with the "M" choice.
        layout.add (makeSwitch (ids::routing (band), true));
        layout.add (makeChoice (ids::routingChoice (band), { "M", "S", "M+S" }, 0));
    }

    // Only section 1 starts switched on.
    for (int section = 1; section <= sectionCount; ++section)
        layout.add (makeSwitch (ids::sectionOn (section), section == 1));

    // The frequency display's parameters are added last, into the same tree as the product's.
    addFrequencyDisplayParameters (layout);
    return layout;
}

SiblingTestHost::SiblingTestHost() :
    juce::AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    scratchFolder (makeScratchFolder()),
    tree (*this, nullptr, stateType, createParameterLayout()),
    history (*this)
{
    // User presets go into the scratch folder's "Presets" subfolder with the ".preset" extension.
    qm::PresetManager::Config config;
    config.productFolder = "Sibling Test Host";
    config.fileExtension = ".preset";
    config.presetsFolder = scratchFolder.getChildFile ("Presets");
    presets = std::make_unique<qm::PresetManager> (*this, config);
    preferences = std::make_unique<LevelViewPreferences> (scratchFolder.getChildFile ("Preferences.settings"));
}

// Members are destroyed after this body runs, so the preset manager and the preferences are
// released here, before their folder is deleted.
SiblingTestHost::~SiblingTestHost()
{
    preferences.reset();
    presets.reset();
    scratchFolder.deleteRecursively();
}

juce::RangedAudioParameter& SiblingTestHost::parameter (const juce::String& id)
{
    // The ID must name a parameter of createParameterLayout; the jassert checks this in debug
    // builds only.
    auto* p = tree.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

void SiblingTestHost::fillScope (qm::ScopeBuffer& scope, const std::vector<float>& samples)
{
    // Marks the scope active for the write and then restores the previous flag, so a test can fill
    // a scope without changing whether it is active; the same pointer serves as both channels.
    const auto wasActive = scope.active.exchange (true);
    scope.write (samples.data(), samples.data(), static_cast<int> (samples.size()));
    scope.active = wasActive;
}

void SiblingTestHost::setLevelViewDb (int db)
{
    // Values that are not among the level views are ignored, and the view stays as it was.
    if (LevelViewPreferences::isLevelViewDb (db))
        levelViewDb = db;
}

void SiblingTestHost::expandLevelViewToFit()
{
    // Starts at the lowest band level and keeps the highest band level in dB, converted from each
    // parameter's normalised value.
    auto highest = qm::bandLevelMinDb;

    for (int band = 1; band <= bandCount; ++band)
    {
        auto& p = parameter (ids::level (band));
        highest = std::max (highest, p.convertFrom0to1 (p.getValue()));
    }

    // Takes the first view in levelViewsDb that is not below the current view and holds the
    // highest level; if none holds it, the view stays unchanged.
    for (const auto db : LevelViewPreferences::levelViewsDb)
    {
        if (db >= levelViewDb && highest <= static_cast<float> (db))
        {
            levelViewDb = db;
            return;
        }
    }
}

void SiblingTestHost::storeLevelViewAsDefault()
{
    // Only this call writes the view to the preferences; setLevelViewDb changes this instance
    // alone.
    preferences->setLevelViewDb (levelViewDb);
}

// A preset holds the whole parameter state.
void SiblingTestHost::getPresetState (juce::MemoryBlock& destData)
{
    getStateInformation (destData);
}

void SiblingTestHost::setPresetState (const void* data, int sizeInBytes)
{
    setStateInformation (data, sizeInBytes);
}

void SiblingTestHost::getStateInformation (juce::MemoryBlock& destData)
{
    // With false the stream writes over destData from its start rather than appending to it.
    juce::MemoryOutputStream stream (destData, false);
    tree.copyState().writeToStream (stream);
}

void SiblingTestHost::setStateInformation (const void* data, int sizeInBytes)
{
    // Null or empty data leaves the parameters unchanged.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    const auto state = juce::ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));

    // Data that is unreadable or tagged with another type fails hasType, so the current state
    // stays.
    if (state.hasType (stateType))
        tree.replaceState (state);
}
} // namespace kelo::testing
