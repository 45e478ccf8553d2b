/*
 * Runs the save-preset dialog and the failure message that may follow it, both as
 * OwnedAlertWindows that delete themselves when the component they were opened over is deleted.
 * showSavePresetDialog hands the window, the owner and the manager to a SavePresetDialogCallback.
 * When the result arrives, handleSavePresetDialogResult deletes the window and saves through
 * savePresetNamed; when that returns a reason, it opens showPresetNotSavedMessage.
 */
#include "PresetSaveDialog.h"

namespace qm::ui
{
namespace
{
    /** An alert window that is deleted together with the component it belongs to. The window lives on
    the desktop, outside the editor's hierarchy, so nothing else would close it when the editor (or
    the module) goes away while it is open. */
    class OwnedAlertWindow : public juce::AlertWindow, private juce::ComponentListener
    {
    public:
        OwnedAlertWindow (const juce::String& title, const juce::String& message, juce::Component& ownerToFollow) :
            juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, &ownerToFollow),
            owner (&ownerToFollow)
        {
            // Listening to the owner is what lets componentBeingDeleted delete the window along
            // with it.
            ownerToFollow.addComponentListener (this);
        }

        ~OwnedAlertWindow() override
        {
            // When the owner is already gone, the SafePointer is null and there is no listener
            // left to remove.
            if (auto* component = owner.getComponent())
                component->removeComponentListener (this);
        }

    private:
        void componentBeingDeleted (juce::Component& component) override
        {
            component.removeComponentListener (this);
            // The window deletes itself here, so nothing may touch it after this call returns.
            delete this;
        }

        juce::Component::SafePointer<juce::Component> owner;
    };

    const juce::String nameEditorName { "name" };
    constexpr int saveResult = 1;
    constexpr int cancelResult = 0;
} // namespace

juce::AlertWindow* showSavePresetDialog (juce::Component& owner, PresetManager& presetManager, std::function<void()> onSaved)
{
    auto* window = new OwnedAlertWindow ("Save preset", "Save the current settings as a user preset.", owner);
    window->addTextEditor (nameEditorName, presetManager.currentName, "Name:", false);
    window->addButton ("Save", saveResult, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", cancelResult, juce::KeyPress (juce::KeyPress::escapeKey));

    SavePresetDialogCallback callback;
    callback.owner = &owner;
    callback.window = window;
    callback.presetManager = &presetManager;
    callback.onSaved = std::move (onSaved);

    // deleteWhenDismissed is false because the result callback deletes the window itself, after
    // reading the typed name.
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (callback)), false);
    return window;
}

void SavePresetDialogCallback::operator() (int result) const
{
    handleSavePresetDialogResult (*this, result);
}

void handleSavePresetDialogResult (const SavePresetDialogCallback& callback, int result)
{
    // The window is taken at once, so every return below deletes it. A null pointer means the
    // owner's deletion already took the window with it.
    std::unique_ptr<juce::AlertWindow> window (callback.window.getComponent());

    if (result != saveResult || callback.owner == nullptr || window == nullptr || callback.presetManager == nullptr)
        return;

    const auto typedName = window->getTextEditorContents (nameEditorName);
    // The dialog is deleted before saving, so it is gone before any failure message opens.
    window.reset();

    if (typedName.trim().isEmpty())
        return;

    const auto failure = savePresetNamed (*callback.presetManager, typedName);

    if (callback.onSaved != nullptr)
        callback.onSaved();

    // onSaved runs first, so the owner is checked again after it.
    if (failure.isNotEmpty() && callback.owner != nullptr)
        showPresetNotSavedMessage (*callback.owner, failure);
}

juce::String savePresetNamed (PresetManager& presetManager, const juce::String& typedName)
{
    const auto name = typedName.trim();

    // A blank name or a successful save gives the empty text; only a failed save goes on to find a
    // reason.
    if (name.isEmpty() || presetManager.savePreset (name))
        return {};

    // The manager answers only yes or no; its rules, checked again here, tell the user why.
    const auto legalName = juce::File::createLegalFileName (name);

    // createLegalFileName can strip every character of a name, and the user is told so.
    if (legalName.isEmpty())
        return "\"" + name + "\" has no characters that a file name can hold.";

    if (presetManager.isFactoryPreset (legalName))
        return "\"" + legalName + "\" is a factory preset. Choose another name.";

    return "The file could not be written to " + presetManager.getPresetsFolder().getFullPathName() + ".";
}

void showPresetNotSavedMessage (juce::Component& owner, const juce::String& reason)
{
    auto* window = new OwnedAlertWindow ("Preset not saved", reason, owner);
    window->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    // Unlike the dialog, this window has no callback, and the modal state deletes it when it is
    // dismissed.
    window->enterModalState (true, nullptr, true);
}
} // namespace qm::ui
