#pragma once

#include "PluginModule.h"

#include <memory>
#include <optional>

namespace qm::host
{
/** The instance's edit controller, as a DAW keeps one for each plug-in instance: made once from the
    module's factory and connected to the instance's component, so that it edits the instance the
    host already made. Every editor view of the instance comes from it, so what the controller keeps
    between views (the host's scale it last saw, for one) carries over from one view to the next, as
    in a DAW. Message thread only.
*/
class EditController
{
public:
    /** Makes and connects the controller; nullptr and a one-line reason when the module gives none. */
    static std::unique_ptr<EditController> open (const PluginModule& module, juce::AudioPluginInstance& instance, juce::String& errorMessage);

    /** Disconnects, terminates and releases the controller; its views must be closed before. */
    ~EditController();

    struct Parts;

private:
    explicit EditController (std::unique_ptr<Parts>);

    std::unique_ptr<Parts> parts;

    friend class EditorView;
    JUCE_DECLARE_NON_COPYABLE (EditController)
};

/** The plug-in's editor through the VST3 editor interface (IPlugView), driven one call at a time in
    the orders DAWs use: the size check before a resize, a size applied before the window is on
    screen, a close and a reopen.

    The host's side is what a DAW gives a view on Linux: a top-level window on the X display for the
    view to embed in, and the frame the view talks back to, with the host's run loop that carries the
    plug-in's messages and timers. The frame honours every resize the plug-in asks for as DAWs do
    (the window takes the size, then the view hears it through onSize), at once inside the request
    or, like a host that lays its window out later, when the test applies them; it keeps a list of
    them. Sizes are the host's pixels: a host that scales the view (a HiDPI display) tells it the
    scale, and the view's sizes are the editor's times that scale.

    Views come from the instance's EditController, one at a time, as a DAW opens and closes a
    plug-in window. Message thread only; needs an X display.
*/
class EditorView
{
public:
    /** Opens a view of the instance's editor from its controller, not yet embedded; nullptr and a
        one-line reason when the controller gives none (or when the instance already shows an
        editor). The controller must outlive the view. */
    static std::unique_ptr<EditorView> open (EditController& controller, juce::String& errorMessage);

    /** Closes the view as a DAW closes a plug-in window: removed, then released. */
    ~EditorView();

    /** Embeds the view in the host's window, which is not yet on screen; false when the view refuses. */
    bool attach();
    /** Puts the host's window on screen. */
    void show();

    /** The view's answers: its size, whether it resizes, and the size it accepts for a proposed one. */
    juce::Rectangle<int> getSize() const;
    bool canResize() const;
    juce::Rectangle<int> checkSizeConstraint (juce::Rectangle<int> proposed) const;
    /** The size of the host's window that the view embeds in. */
    juce::Rectangle<int> getWindowSize() const;
    /** The size of the view's own window inside the host's, as the X server has it: the window the
        plug-in shows its editor in. Empty before the view is embedded. */
    juce::Rectangle<int> getViewWindowSize() const;
    /** The pixels of the view's window as they show on screen; nothing while the window does not
        lie wholly on the display. */
    std::optional<juce::Image> grabViewWindow() const;

    /** The host's window takes a size of its own, as a window manager's drag gives it; the view is
        not told until the host calls onSize. */
    void setWindowSize (juce::Rectangle<int> size);
    /** Gives the view a size, as a DAW does after its window changed: the window first, then onSize. */
    void onSize (juce::Rectangle<int> size);

    /** Tells the view the host's scale of its content (IPlugViewContentScaleSupport), as a DAW does
        for a display scaled by that much, before or after attach; false when the view does not take
        it. */
    bool setContentScaleFactor (float scale);

    /** The sizes the plug-in asked the host for since the view opened or the list was cleared. */
    const juce::Array<juce::Rectangle<int>>& getResizeRequests() const noexcept;
    void clearResizeRequests();

    /** False (the default): the host applies each resize the plug-in asks for inside the request.
        True: it applies them when applyResizeRequests is called, as a host that lays out its window
        later does. */
    void setResizesAppliedLater (bool later);
    /** Applies the resize requests not applied yet, in order: for each, the window takes the size,
        then the view hears it through onSize. */
    void applyResizeRequests();

    /** Runs the host's message loop, which carries the plug-in's messages and timers. */
    static void dispatchMessages (int milliseconds);

    struct Parts;

private:
    explicit EditorView (std::unique_ptr<Parts>);

    std::unique_ptr<Parts> parts;

    JUCE_DECLARE_NON_COPYABLE (EditorView)
};

} // namespace qm::host
