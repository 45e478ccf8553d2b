#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

class ProductHost;

namespace qm
{
/** The folder under which every per-user file of this maker's products lives: the user's
    application-data folder as JUCE finds it. On Linux that is ~/.config, or the folder that an
    XDG_CONFIG_HOME line of ~/.config/user-dirs.dirs names; the XDG_CONFIG_HOME environment variable
    is not read.
    An empty file when the platform gives none.
*/
juce::File getUserApplicationDataFolder();

/** Lists, loads, saves, deletes and steps through the factory presets and the user presets.

    User presets are files in one per-user folder, each holding exactly the processor's preset blob.
    A user preset's name is its file name without the extension; names are compared case-sensitively.
    The factory table wins over a user file of the same name, and factory names cannot be saved or
    deleted.

    A name handed to loadPreset or deletePreset is treated as outside input: one that could reach a
    file outside the presets folder (a path separator, a drive, an empty name) is refused before the
    file system is touched. Every name that savePreset can produce passes.

    Loading keeps the parameters that the preset locks protect. Every successful load and save sets
    `currentName` and increases `changeCount`; a failed operation changes neither.

    Message thread only; the class takes no lock.
*/
class PresetManager
{
public:
    struct Config
    {
        /** The factory table; null behaves as an empty table. */
        const std::vector<FactoryPreset>* factoryPresets = nullptr;
        juce::String productFolder;
        juce::String fileExtension;
        juce::String defaultPreset;
        /** Categories whose presets the preset menu shows at its top level. */
        juce::StringArray topLevelCategories;
        /** Where the user presets live. Left empty, it is the maker's folder "Kelo Vanta" /
            `productFolder` / "Presets" in the user's application-data folder; tests and tools
            point it elsewhere. */
        juce::File presetsFolder;
    };

    /** This product's configuration, on the table of getFactoryPresets. */
    static Config makeConfig();

    /** Creates the presets folder when it is missing; a failure shows up later as failed saves. */
    PresetManager (ProductHost& host, Config config);

    const Config& getConfig() const { return config; }
    juce::File getPresetsFolder() const;

    juce::StringArray getFactoryPresetNames() const;
    /** The user files in the presets folder (not its subfolders), sorted by character code. */
    juce::StringArray getUserPresetNames() const;
    /** The factory names in table order, then the user names. */
    juce::StringArray getAllPresetNames() const;
    bool isFactoryPreset (const juce::String& name) const;

    /** Loads a factory preset or a user file. A factory preset first resets every parameter to its
        default. Returns false, changing nothing, when there is no such preset or its file is
        unreadable, empty or not a preset blob of this product. */
    bool loadPreset (const juce::String& name);
    /** loadPreset as one undo step (none when nothing changed). */
    bool loadPresetAsOneEdit (const juce::String& name);
    /** Loads the next (+1) or previous (-1) preset of getAllPresetNames as one undo step. Stepping
        does not wrap: at either end the end preset loads again. From a name not in the list, +1 goes
        to the first preset and -1 to the last. A preset that fails to load is skipped and the step
        goes on in the same direction; when none up to the end of the list loads, nothing changes
        and the result is false. */
    bool stepPreset (int delta);
    /** Saves the current parameters under the trimmed, file-legal form of the name, replacing a user
        file of that name. Factory names and names with nothing legal left are refused. */
    bool savePreset (const juce::String& name);
    /** Deletes a user file. The name is used as given; the current name stays even when it is the
        deleted preset. */
    bool deletePreset (const juce::String& name);
    /** Loads the configured default preset and, when that worked, clears the undo history. */
    bool loadDefaultPreset();

    /** Called by the processor after a state restore: no named preset is loaded any more. */
    void noteStateRestored();

private:
    const FactoryPreset* findFactoryPreset (const juce::String& name) const;
    /** The preset's file, or an empty file when the name could reach outside the presets folder. */
    juce::File getUserPresetFile (const juce::String& name) const;
    void applyFactoryPreset (const FactoryPreset& preset);

    ProductHost& host;
    Config config;

public:
    /** Name of the preset last loaded or saved; empty when none, or after a state restore. Read by
        the preset bar; only the manager and noteStateRestored change it. */
    juce::String currentName;
    /** Increased on every load, save and state restore; the editor polls it to refresh. */
    int changeCount = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace qm
