#pragma once

#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qm::ui
{
/** What the dialog's modal callback holds. The window is deleted when the result arrives, unless
    it is already gone: the dialog's owner takes its windows with it when it is deleted. */
struct SavePresetDialogCallback
{
    juce::Component::SafePointer<juce::Component> owner;
    juce::Component::SafePointer<juce::AlertWindow> window;
    PresetManager* presetManager = nullptr;
    std::function<void()> onSaved;

    void operator() (int result) const;
};

/** Opens the "Save preset" dialog over the owner (the editor's content), asynchronously, with the
    current preset's name to start from. Save runs the completion whether or not the preset could
    be written; a save that fails also shows a short message saying why. The dialog, and that
    message, close when the owner is deleted: a desktop window must not outlive the editor that
    opened it. Returns the dialog window, which deletes itself when it closes. */
juce::AlertWindow* showSavePresetDialog (juce::Component& owner, PresetManager& presetManager, std::function<void()> onSaved);

/** The dialog's result: Save (1) with a name that is not blank saves it; any result deletes the
    dialog; nothing happens but that once the owner is gone. */
void handleSavePresetDialogResult (const SavePresetDialogCallback& callback, int result);

/** Saves under the typed name, trimmed. Returns an empty text when the preset was saved or the
    name was blank (nothing to do); otherwise why the preset was not saved, for the user. */
juce::String savePresetNamed (PresetManager& presetManager, const juce::String& typedName);

/** Shows "Preset not saved" with the reason over the owner, without waiting for it to close. */
void showPresetNotSavedMessage (juce::Component& owner, const juce::String& reason);
} // namespace qm::ui
