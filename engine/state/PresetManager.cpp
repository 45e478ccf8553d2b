#include "PresetManager.h"

#include "EditHistory.h"
#include "ProductHost.h"
#include "StateValidation.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm
{
namespace
{
    /** A preset blob of this product is a few kilobytes. A file of more than 1 MiB is not a preset
        and is refused before it is read into memory. */
    constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

    /** Characters that separate path components or name a drive on one of the platforms the
        product runs on. None of them survives juce::File::createLegalFileName, so saved names
        never contain one. */
    constexpr const char* pathCharacters = "/\\:";

    bool readPresetFile (const juce::File& file, juce::MemoryBlock& destination)
    {
        if (! file.existsAsFile())
            return false;

        const auto size = file.getSize();

        if (size <= 0 || size > maxPresetFileBytes)
            return false;

        juce::FileInputStream stream (file);

        if (! stream.openedOk())
            return false;

        return stream.readIntoMemoryBlock (destination) == static_cast<size_t> (size);
    }

    /** Writes the data to a hidden file next to the target and moves it over the target only when
        every byte was written, so a failed save never leaves a damaged preset behind. */
    bool replaceFileContent (const juce::File& target, const juce::MemoryBlock& data)
    {
        // The temporary file does not carry the preset extension, so a save that dies half-way never
        // shows up as a preset.
        const auto temporary = target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName(), ".tmp", false);
        juce::TemporaryFile temporaryFile (target, temporary);

        {
            juce::FileOutputStream stream (temporaryFile.getFile());

            if (! stream.openedOk() || ! stream.write (data.getData(), data.getSize()))
                return false;

            stream.flush();

            if (stream.getStatus().failed())
                return false;
        }

        return temporaryFile.getFile().getSize() == static_cast<juce::int64> (data.getSize())
               && temporaryFile.overwriteTargetFileWithTemporary();
    }

    /** Whether the processor would restore this blob. Checked before the restore, which ignores a
        damaged blob silently, so that a damaged file is reported as a failed load. */
    bool isPresetBlob (const juce::MemoryBlock& blob, const juce::Identifier& stateType)
    {
        return isValidValueTreeData (blob.getData(), blob.getSize()) == 1
               && juce::ValueTree::readFromData (blob.getData(), blob.getSize()).hasType (stateType);
    }
} // namespace

juce::File getUserApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

//==============================================================================
PresetManager::Config PresetManager::makeConfig()
{
    Config result;
    result.factoryPresets = &getFactoryPresets();
    result.productFolder = "Quillmont";
    result.fileExtension = ".quillpreset";
    result.defaultPreset = "Basic";
    result.topLevelCategories = { "Init", "Basic" };
    return result;
}

PresetManager::PresetManager (ProductHost& hostToUse, Config configToUse) :
    host (hostToUse),
    config (std::move (configToUse))
{
    const auto folder = getPresetsFolder();

    if (folder != juce::File())
        folder.createDirectory();
}

juce::File PresetManager::getPresetsFolder() const
{
    if (config.presetsFolder != juce::File())
        return config.presetsFolder;

    const auto base = getUserApplicationDataFolder();

    // Without an application-data folder there is no safe place for presets: user presets are then
    // simply unavailable rather than written relative to whatever the working folder happens to be.
    if (base == juce::File())
        return {};

    return base.getChildFile ("Kelo Vanta").getChildFile (config.productFolder).getChildFile ("Presets");
}

//==============================================================================
juce::StringArray PresetManager::getFactoryPresetNames() const
{
    juce::StringArray names;

    if (config.factoryPresets != nullptr)
        for (const auto& preset : *config.factoryPresets)
            names.add (preset.name);

    return names;
}

juce::StringArray PresetManager::getUserPresetNames() const
{
    juce::StringArray names;
    const auto folder = getPresetsFolder();

    if (folder == juce::File())
        return names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + config.fileExtension))
        names.add (file.getFileNameWithoutExtension());

    names.sort (false);
    return names;
}

juce::StringArray PresetManager::getAllPresetNames() const
{
    auto names = getFactoryPresetNames();
    names.addArray (getUserPresetNames());
    return names;
}

bool PresetManager::isFactoryPreset (const juce::String& name) const
{
    return findFactoryPreset (name) != nullptr;
}

const FactoryPreset* PresetManager::findFactoryPreset (const juce::String& name) const
{
    if (config.factoryPresets != nullptr)
        for (const auto& preset : *config.factoryPresets)
            if (preset.name == name)
                return &preset;

    return nullptr;
}

juce::File PresetManager::getUserPresetFile (const juce::String& name) const
{
    const auto folder = getPresetsFolder();

    if (folder == juce::File() || name.isEmpty() || name.containsAnyOf (pathCharacters))
        return {};

    // Joined as text, not with getChildFile, which would interpret "." and ".." components. Without
    // separators the name is one component, and with the extension appended it can be neither "."
    // nor "..".
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + name + config.fileExtension);

    if (file.getParentDirectory() != folder || file.getFileName() != name + config.fileExtension)
        return {};

    return file;
}

//==============================================================================
bool PresetManager::loadPreset (const juce::String& name)
{
    struct LockedValue
    {
        juce::RangedAudioParameter* parameter;
        float normalisedValue;
    };

    std::vector<const char*> lockedIds;
    host.getLockedParameterIDs (lockedIds);

    std::vector<LockedValue> lockedValues;

    for (const auto* id : lockedIds)
        if (auto* parameter = host.getValueTreeState().getParameter (id))
            lockedValues.push_back ({ parameter, parameter->getValue() });

    if (const auto* preset = findFactoryPreset (name))
    {
        applyFactoryPreset (*preset);
    }
    else
    {
        const auto file = getUserPresetFile (name);
        juce::MemoryBlock blob;

        if (file == juce::File() || ! readPresetFile (file, blob) || ! isPresetBlob (blob, host.getValueTreeState().state.getType()))
            return false;

        host.setPresetState (blob.getData(), static_cast<int> (blob.getSize()));
    }

    for (const auto& locked : lockedValues)
        locked.parameter->setValueNotifyingHost (locked.normalisedValue);

    host.expandLevelViewToFit();
    currentName = name;
    ++changeCount;
    return true;
}

void PresetManager::applyFactoryPreset (const FactoryPreset& preset)
{
    for (auto* parameter : host.getProcessor().getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    host.onParametersReset();

    for (const auto& [id, plainValue] : preset.values)
    {
        if (auto* parameter = host.getValueTreeState().getParameter (id))
        {
            const auto& range = parameter->getNormalisableRange();
            parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
        }
    }
}

bool PresetManager::loadPresetAsOneEdit (const juce::String& name)
{
    auto& history = host.getEditHistory();
    history.beginGesture();
    const auto loaded = loadPreset (name);
    history.endGesture();
    return loaded;
}

bool PresetManager::stepPreset (int delta)
{
    const auto names = getAllPresetNames();
    const auto count = names.size();

    if (count == 0)
        return false;

    // Computed wide so that no delta can overflow before the clamp.
    const juce::int64 index = names.indexOf (currentName);
    const juce::int64 first = index >= 0 ? index + delta
                                         : (delta > 0 ? delta - 1 : count + juce::int64 { delta });

    // A preset that does not load (a damaged or vanished file) is skipped: the step goes on in the
    // same direction to the next one that loads and stops at the end of the list, where nothing
    // changes when none did.
    const juce::int64 direction = delta > 0 ? 1 : -1;
    auto& history = host.getEditHistory();
    history.beginGesture();
    bool loaded = false;

    for (auto target = juce::jlimit (juce::int64 {}, juce::int64 { count - 1 }, first); target >= 0 && target < count; target += direction)
    {
        loaded = loadPreset (names[static_cast<int> (target)]);

        if (loaded || delta == 0)
            break;
    }

    history.endGesture();
    return loaded;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto legalName = juce::File::createLegalFileName (name.trim());

    if (legalName.isEmpty() || isFactoryPreset (legalName))
        return false;

    const auto file = getUserPresetFile (legalName);

    if (file == juce::File())
        return false;

    juce::MemoryBlock blob;
    host.getPresetState (blob);

    // An empty blob would make an empty file, which no load accepts.
    if (blob.isEmpty())
        return false;

    file.getParentDirectory().createDirectory();

    if (! replaceFileContent (file, blob))
        return false;

    currentName = legalName;
    ++changeCount;
    return true;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    if (isFactoryPreset (name))
        return false;

    const auto file = getUserPresetFile (name);

    // A folder that happens to carry a preset's name is not a preset.
    if (file == juce::File() || file.isDirectory())
        return false;

    return file.deleteFile();
}

bool PresetManager::loadDefaultPreset()
{
    if (! loadPreset (config.defaultPreset))
        return false;

    host.getEditHistory().clear();
    return true;
}

void PresetManager::noteStateRestored()
{
    if (currentName.isEmpty())
        return;

    currentName.clear();
    ++changeCount;
}
} // namespace qm
