#pragma once

#include "PresetBarButtons.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qm::ui
{
/** Item ids of the preset menu's actions; presets take the ids 1 to the number of presets. */
enum PresetMenuItemId
{
    savePresetAsItemId = 10001,
    deletePresetItemId = 10002,
    openPresetsFolderItemId = 10003
};

/** Shows a folder in the system's file browser. Returns whether the browser could be started. */
using FolderOpener = std::function<bool (const juce::File& folder)>;

/** The arguments that start the platform's file browser on a folder: the opener program, then the
    folder's path as one argument of its own, never parsed by a shell. */
juce::StringArray makeFolderOpenerArguments (const juce::File& folder);

/** Shows the folder in the system's file browser. On Linux it starts the desktop's opener with an
    argument list (a shell would run a "$(...)" or backtick found in the path) and does not wait
    for it; elsewhere the framework's own call, which passes no shell either. */
bool revealFolderInFileBrowser (const juce::File& folder);

/** Sets the name button's text to the current preset ("Preset" when none) and its counter to the
    preset's position in the list of factory and then user presets ("2 / 16"), or empty when the
    name is not in the list; repaints the button when the counter changed. */
void updatePresetNameButton (PresetManager& presetManager, PresetNameButton& button);

/** The categorised preset menu. Factory presets of the top-level categories stand at the top
    level, the others in one submenu per category; then the user presets in a "User" submenu (only
    when there are any); then "Save As...", the delete item (enabled for a current user preset) and
    "Open presets folder". Fills itemNames with the preset of each id: item id k is itemNames[k - 1].
*/
juce::PopupMenu buildPresetMenu (PresetManager& presetManager, std::vector<juce::String>& itemNames);

/** What the preset menu's result callback captured when the menu opened. The ids stay bound to
    `itemNames`, so a file added or removed while the menu is open renumbers nothing, and delete
    acts on the preset that was current when the menu opened. */
struct PresetMenuResultCallback
{
    juce::Component::SafePointer<PresetNameButton> button;
    PresetManager* presetManager = nullptr;
    std::vector<juce::String> itemNames;
    juce::String nameWhenOpened;
    std::function<void()> onChanged;
    std::function<void()> onSave;
    /** Shows the presets folder; tests put a recorder here. */
    FolderOpener openFolder = revealFolderInFileBrowser;

    void operator() (int result) const;
};

/** Acts on a menu result: loads a preset as one undo step, saves, deletes or opens the folder,
    and does nothing once the name button is gone or for a dismissed menu or an unknown id. */
void handlePresetMenuResult (const PresetMenuResultCallback& callback, int result);

/** Builds the menu and shows it asynchronously under the name button. Both callbacks must be set:
    `onChanged` runs after a load or delete, `onSave` for "Save As...". */
void showPresetMenu (PresetManager& presetManager,
                     PresetNameButton& target,
                     std::function<void()> onChanged,
                     std::function<void()> onSave);
} // namespace qm::ui
