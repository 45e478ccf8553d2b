/*
 * Builds and answers the preset menu behind the name button, and opens the presets folder in the
 * system's file browser. buildPresetMenu numbers every preset from 1 in menu order and records
 * each name in a vector. showPresetMenu moves that vector, together with the manager, the button
 * and the callbacks, into a PresetMenuResultCallback that the menu runs asynchronously;
 * handlePresetMenuResult then maps the chosen id back through it. updatePresetNameButton keeps the
 * button's text and counter in step with the manager's current preset.
 */
#include "PresetMenu.h"

#if JUCE_LINUX || JUCE_BSD
    #include <sys/wait.h>
    #include <unistd.h>

    #include <cerrno>
#endif

namespace qm::ui
{
juce::StringArray makeFolderOpenerArguments (const juce::File& folder)
{
    // One element per argument, so a path with spaces or quotes reaches execvp as a single
    // argument.
    return { "xdg-open", folder.getFullPathName() };
}

bool revealFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

#if JUCE_LINUX || JUCE_BSD
    // Everything the child needs is prepared before the fork: between fork and exec only
    // async-signal-safe calls are allowed in a process that may run other threads (the host's).
    const auto arguments = makeFolderOpenerArguments (folder);
    // argv points into storage, which must stay alive and unchanged until the exec; both are built
    // before the fork, so the child only calls fork, setsid, execvp and _exit.
    std::vector<std::string> storage;

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    const auto child = fork();

    if (child < 0)
        return false;

    if (child == 0)
    {
        // The intermediate child starts the opener and leaves at once, so the opener belongs to
        // init and never lingers as a zombie of the host. 127: the shell's "command not found".
        if (fork() == 0)
        {
            // setsid puts the opener in a session of its own, apart from the host's process group
            // and terminal.
            setsid();
            execvp (argv[0], argv.data());
            _exit (127);
        }

        _exit (0);
    }

    int status = 0;

    // Only the intermediate child is reaped, and the wait is retried when a signal interrupts it.
    // That child exits at once, so this never waits for the file browser itself.
    while (waitpid (child, &status, 0) < 0)
        if (errno != EINTR)
            return false;

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
#else
    folder.revealToUser();
    return true;
#endif
}

//==============================================================================
void updatePresetNameButton (PresetManager& presetManager, PresetNameButton& button)
{
    const auto& name = presetManager.currentName;
    button.setButtonText (name.isEmpty() ? juce::String ("Preset") : name);

    const auto names = presetManager.getAllPresetNames();
    // An empty name is never looked up. A name at index 2 of 16 names shows "3 / 16".
    const auto index = name.isEmpty() ? -1 : names.indexOf (name);
    const auto counter = index >= 0 ? juce::String (index + 1) + " / " + juce::String (names.size()) : juce::String();

    // The counter is a plain field that the button does not watch, so it is compared here and
    // repainted only when it changed.
    if (counter != button.counterText)
    {
        button.counterText = counter;
        button.repaint();
    }
}

juce::PopupMenu buildPresetMenu (PresetManager& presetManager, std::vector<juce::String>& itemNames)
{
    struct CategoryMenu
    {
        juce::String category;
        juce::PopupMenu menu;
        bool holdsCurrent = false;
    };

    itemNames.clear();

    const auto& config = presetManager.getConfig();
    const auto& current = presetManager.currentName;
    const auto& topLevel = config.topLevelCategories;
    static const std::vector<FactoryPreset> noPresets;
    const auto& factory = config.factoryPresets != nullptr ? *config.factoryPresets : noPresets;

    juce::PopupMenu menu;
    std::vector<CategoryMenu> categoryMenus;
    // Ids run from 1 across the factory presets and then the user presets, in the order they are
    // added, so item id k names itemNames[k - 1].
    int id = 1;

    for (size_t row = 0; row < factory.size(); ++row)
    {
        const auto& preset = factory[row];
        const auto k = topLevel.indexOf (preset.category);
        const bool ticked = preset.name == current;

        if (k >= 0)
        {
            menu.addItem (id, preset.name, true, ticked);

            // The first top-level category (the initial preset) stands apart from the rest.
            const bool lastOfCategory = row + 1 == factory.size() || factory[row + 1].category != preset.category;

            // Example: with top-level categories {A, B} and rows A, B, C, C, ids 1 and 2 stand at
            // the top with a separator after the last A row, and ids 3 and 4 go into a submenu C.
            if (k == 0 && topLevel.size() >= 2 && lastOfCategory)
                menu.addSeparator();
        }
        else
        {
            // A new submenu starts whenever the category differs from the previous non-top-level
            // row, so rows of one category share a submenu only when they are adjacent.
            if (categoryMenus.empty() || categoryMenus.back().category != preset.category)
                categoryMenus.push_back ({ preset.category, {}, false });

            categoryMenus.back().menu.addItem (id, preset.name, true, ticked);
            // holdsCurrent ticks the submenu's own entry, so the path to the current preset shows
            // in the top menu.
            categoryMenus.back().holdsCurrent = categoryMenus.back().holdsCurrent || ticked;
        }

        itemNames.push_back (preset.name);
        ++id;
    }

    // The submenus follow all top-level items, in the order their categories first appeared.
    for (auto& category : categoryMenus)
        menu.addSubMenu (category.category, std::move (category.menu), true, std::unique_ptr<juce::Drawable>(), category.holdsCurrent);

    const auto userNames = presetManager.getUserPresetNames();

    if (! userNames.isEmpty())
    {
        juce::PopupMenu userMenu;
        bool holdsCurrent = false;

        for (const auto& name : userNames)
        {
            const bool ticked = name == current;
            userMenu.addItem (id, name, true, ticked);
            holdsCurrent = holdsCurrent || ticked;
            itemNames.push_back (name);
            ++id;
        }

        menu.addSeparator();
        menu.addSubMenu ("User", std::move (userMenu), true, std::unique_ptr<juce::Drawable>(), holdsCurrent);
    }

    menu.addSeparator();
    menu.addItem (savePresetAsItemId, "Save As...");
    // Delete is enabled only for a current preset found among the user presets; a factory name or
    // an empty name leaves it disabled.
    menu.addItem (deletePresetItemId,
                  "Delete \"" + current + "\"",
                  current.isNotEmpty() && userNames.contains (current),
                  false);
    menu.addItem (openPresetsFolderItemId, "Open presets folder");
    return menu;
}

//==============================================================================
void PresetMenuResultCallback::operator() (int result) const
{
    handlePresetMenuResult (*this, result);
}

void handlePresetMenuResult (const PresetMenuResultCallback& callback, int result)
{
    // A null SafePointer means the name button was deleted while the menu was open; result 0 is a
    // dismissed menu.
    if (callback.button == nullptr || callback.presetManager == nullptr || result == 0)
        return;

    auto& presetManager = *callback.presetManager;
    const auto notifyChanged = [&callback]
    {
        if (callback.onChanged != nullptr)
            callback.onChanged();
    };

    if (result == savePresetAsItemId)
    {
        if (callback.onSave != nullptr)
            callback.onSave();
    }
    else if (result == deletePresetItemId)
    {
        // Only a user preset found in the presets folder is ever deleted, whatever the name.
        if (presetManager.getUserPresetNames().contains (callback.nameWhenOpened))
            presetManager.deletePreset (callback.nameWhenOpened);

        notifyChanged();
    }
    else if (result == openPresetsFolderItemId)
    {
        // A folder removed since the manager made it is made again: the browser needs something to show.
        const auto folder = presetManager.getPresetsFolder();
        folder.createDirectory();

        if (callback.openFolder != nullptr)
            callback.openFolder (folder);
    }
    else if (result >= 1 && static_cast<size_t> (result) <= callback.itemNames.size())
    {
        // Ids 1 to itemNames.size() are presets. The chosen name is loaded as one undo step, and
        // then onChanged runs.
        presetManager.loadPresetAsOneEdit (callback.itemNames[static_cast<size_t> (result - 1)]);
        notifyChanged();
    }
}

void showPresetMenu (PresetManager& presetManager,
                     PresetNameButton& target,
                     std::function<void()> onChanged,
                     std::function<void()> onSave)
{
    jassert (onChanged != nullptr && onSave != nullptr);

    PresetMenuResultCallback callback;
    callback.button = &target;
    callback.presetManager = &presetManager;
    // Recorded now, so Delete acts on the preset that was shown when the menu opened, even if
    // another preset is loaded before the choice.
    callback.nameWhenOpened = presetManager.currentName;
    callback.onChanged = std::move (onChanged);
    callback.onSave = std::move (onSave);

    auto menu = buildPresetMenu (presetManager, callback.itemNames);
    // The callback is moved into the menu and owns the names, so the names live as long as the
    // menu that numbered them.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (callback));
}
} // namespace qm::ui
