/*
 * Hosts a VST3 plug-in's edit controller and editor view directly through the VST3 interfaces, and
 * embeds the view in a native X11 window. EditController::open reaches the instance's component,
 * loads the module binary to get its factory, creates and initializes the controller that the
 * component names, and connects the two. EditorView::open asks that controller for an editor view
 * and makes its Parts the view's frame; the frame also hands out a run loop that serves the
 * plug-in's file descriptors and timers from the host's message loop. Size requests from the
 * plug-in are logged and then applied at once or held for later.
 */
#include "EditorView.h"

#include "Vst3Interfaces.h"
#include "WindowPixels.h"

#include <map>
#include <utility>
#include <vector>

namespace qm::host
{
using namespace Steinberg;

namespace
{
    bool sameIid (const TUID a, const FUID& b)
    {
        return FUnknownPrivate::iidEqual (a, b.toTUID());
    }

    /** An interface of an object that the host owns: references to it never end its life. */
    template <typename Interface>
    struct HostOwned : public Interface
    {
        // Reference counting is a no-op, so the plug-in's addRef and release never delete these
        // objects; only their C++ owner ends their life.
        uint32 PLUGIN_API addRef() override { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    /** Calls a plug-in's timer handler on the host's message thread. */
    class HandlerTimer : private juce::Timer
    {
    public:
        HandlerTimer (Linux::ITimerHandler* timerHandler, int intervalMs) :
            handler (timerHandler)
        {
            // juce::Timer fires on the message thread, so onTimer runs there, alongside the fd
            // callbacks.
            startTimer (intervalMs);
        }

        ~HandlerTimer() override { stopTimer(); }

        // Public so that unregisterTimer can match every timer that belongs to a handler.
        Linux::ITimerHandler* const handler;

    private:
        void timerCallback() override { handler->onTimer(); }
    };

    /** The host's run loop, as the Linux editor interface asks a host for: the plug-in's file
        descriptors and timers are served by the host's own message loop, so that the plug-in runs
        its messages on the host's message thread. */
    class RunLoop : public HostOwned<Linux::IRunLoop>
    {
    public:
        // Each fd callback still registered captures this, so all of them are dropped here.
        ~RunLoop()
        {
            for (const auto& entry : handlers)
                juce::LinuxEventLoop::unregisterFdCallback (entry.first);
        }

        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            // Several handlers can share one fd; the framework's fd callback is registered only
            // for the first, and serve calls them all.
            auto& forFd = handlers[fd];

            if (forFd.empty())
            {
                juce::LinuxEventLoop::registerFdCallback (fd, [this] (int readyFd)
                                                          { serve (readyFd); });
            }

            forFd.push_back (handler);
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            // The handler is removed from every fd it was registered on; an fd whose list empties
            // loses both its callback and its map entry.
            for (auto it = handlers.begin(); it != handlers.end();)
            {
                auto& forFd = it->second;
                forFd.erase (std::remove (forFd.begin(), forFd.end(), handler), forFd.end());

                if (forFd.empty())
                {
                    juce::LinuxEventLoop::unregisterFdCallback (it->first);
                    it = handlers.erase (it);
                }
                else
                {
                    ++it;
                }
            }

            return kResultTrue;
        }

        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
        {
            // Registering the same handler twice makes two independent timers, and unregistering
            // it removes both.
            if (handler == nullptr || milliseconds == 0)
                return kInvalidArgument;

            timers.push_back (std::make_unique<HandlerTimer> (handler, static_cast<int> (milliseconds)));
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t)
                                          { return t->handler == handler; }),
                          timers.end());
            return kResultTrue;
        }

        tresult PLUGIN_API queryInterface (const TUID queryIid, void** obj) override
        {
            // The frame's queryInterface forwards IRunLoop requests here.
            if (sameIid (queryIid, Linux::IRunLoop::iid) || sameIid (queryIid, FUnknown::iid))
            {
                *obj = this;
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

    private:
        // Iterating a copy keeps the loop valid while onFDIsSet erases from handlers; a handler
        // removed partway through still gets this round's call.
        void serve (int fd)
        {
            // A handler may unregister itself while it runs.
            const auto current = handlers[fd];

            for (auto* h : current)
                h->onFDIsSet (fd);
        }

        std::map<Linux::FileDescriptor, std::vector<Linux::IEventHandler*>> handlers;
        std::vector<std::unique_ptr<HandlerTimer>> timers;
    };

    /** The DAW's window the view embeds in: a plain top-level window without decorations. */
    class HostWindow : public juce::Component
    {
    public:
        HostWindow()
        {
            setOpaque (true);
            setBounds (40, 40, 100, 100);
            // With no style flags the window has no decorations, and its native window exists at
            // once, so attach can use it before show makes it visible.
            addToDesktop (0);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    // Only sizes cross between the two types: a ViewRect from 10, 20 to 810, 620 becomes 0, 0, 800
    // x 600.
    juce::Rectangle<int> toRectangle (const ViewRect& r)
    {
        return { 0, 0, r.getWidth(), r.getHeight() };
    }

    ViewRect toViewRect (juce::Rectangle<int> r)
    {
        return { 0, 0, r.getWidth(), r.getHeight() };
    }

    /** Finds the instance's VST3 component. */
    struct ComponentQuery : public juce::ExtensionsVisitor
    {
        // Only VST3 instances call this; for any other format, component stays null and open
        // fails.
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Vst::IComponent* component = nullptr;
    };

    template <typename Interface>
    Interface* queryFrom (FUnknown* object)
    {
        Interface* result = nullptr;

        // On success the plug-in has added a reference that the caller must release, as the Parts
        // destructors and setContentScaleFactor do.
        if (object == nullptr || object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) != kResultOk)
            return nullptr;

        return result;
    }
} // namespace

//==============================================================================
struct EditController::Parts
{
    // Undoes open in reverse order, checking each pointer for null, so a Parts left half-built by
    // a failing open is torn down the same way.
    ~Parts()
    {
        if (controllerConnection != nullptr)
        {
            if (componentConnection != nullptr)
                controllerConnection->disconnect (componentConnection);

            controllerConnection->release();
        }

        if (componentConnection != nullptr)
            componentConnection->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (factory != nullptr)
            factory->release();
    }

    // Declared first, so it is destroyed last, after the destructor body has released every object
    // whose code lives in the module.
    juce::DynamicLibrary library;
    IPluginFactory* factory = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* controllerConnection = nullptr;
    Vst::IConnectionPoint* componentConnection = nullptr;
};

std::unique_ptr<EditController> EditController::open (const PluginModule& module, juce::AudioPluginInstance& instance, juce::String& errorMessage)
{
    ComponentQuery query;
    instance.getExtensions (query);

    if (query.component == nullptr)
    {
        errorMessage = "the instance is not a VST3 component";
        return {};
    }

    auto parts = std::make_unique<Parts>();

    if (! parts->library.open (module.getModuleBinary().getFullPathName()))
    {
        errorMessage = "cannot open the module binary of " + module.getBundle().getFullPathName();
        return {};
    }

    using GetFactory = IPluginFactory* (*) ();
    const auto getFactory = reinterpret_cast<GetFactory> (parts->library.getFunction ("GetPluginFactory"));
    parts->factory = getFactory != nullptr ? getFactory() : nullptr;

    TUID controllerClass {};

    // The controller class comes from the component itself, which names the controller it pairs
    // with.
    if (parts->factory == nullptr || query.component->getControllerClassId (controllerClass) != kResultOk)
    {
        errorMessage = "the module names no edit controller";
        return {};
    }

    // The controller needs no host context of its own: the view's frame is the host's side.
    if (parts->factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&parts->controller)) != kResultOk
        || parts->controller == nullptr
        || parts->controller->initialize (nullptr) != kResultOk)
    {
        errorMessage = "the module gives no edit controller";
        return {};
    }

    // Both sides must offer IConnectionPoint; the references taken here are released in the
    // destructor.
    parts->controllerConnection = queryFrom<Vst::IConnectionPoint> (parts->controller);
    parts->componentConnection = queryFrom<Vst::IConnectionPoint> (query.component);

    if (parts->controllerConnection == nullptr || parts->componentConnection == nullptr
        || parts->controllerConnection->connect (parts->componentConnection) != kResultOk)
    {
        errorMessage = "the edit controller does not connect to the component";
        return {};
    }

    // An EditController is returned only once its controller is initialized and connected.
    return std::unique_ptr<EditController> (new EditController (std::move (parts)));
}

EditController::EditController (std::unique_ptr<Parts> controllerParts) :
    parts (std::move (controllerParts))
{
}

EditController::~EditController() = default;

//==============================================================================
struct EditorView::Parts : public HostOwned<IPlugFrame>
{
    // The body runs before any member is destroyed, so the view is removed and unframed while the
    // window it embeds in and the run loop it may use still exist.
    ~Parts()
    {
        if (view != nullptr)
        {
            if (attached)
                view->removed();

            view->setFrame (nullptr);
            view->release();
        }
    }

    // Requests for another view, or without a size, are refused; every accepted request is logged,
    // then applied now or queued for applyResizeRequests.
    tresult PLUGIN_API resizeView (IPlugView* requestingView, ViewRect* newSize) override
    {
        if (requestingView != view || newSize == nullptr)
            return kInvalidArgument;

        const auto size = toRectangle (*newSize);
        resizeRequests.add (size);

        if (resizesAppliedLater)
            pendingResizes.add (size);
        else
            applySize (size);

        return kResultTrue;
    }

    /** A DAW resizes its window and then confirms the size to the view. */
    void applySize (juce::Rectangle<int> size)
    {
        // Example: a request for 900 x 600 sets the host window to 900 x 600 and then passes 0, 0,
        // 900, 600 to onSize.
        window.setSize (size.getWidth(), size.getHeight());
        auto confirmed = toViewRect (size);
        view->onSize (&confirmed);
    }

    tresult PLUGIN_API queryInterface (const TUID queryIid, void** obj) override
    {
        // The plug-in reaches the host's run loop by querying its frame.
        if (sameIid (queryIid, Linux::IRunLoop::iid))
            return runLoop.queryInterface (queryIid, obj);

        if (sameIid (queryIid, IPlugFrame::iid) || sameIid (queryIid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    IPlugView* view = nullptr;
    bool attached = false;

    RunLoop runLoop;
    HostWindow window;
    juce::Array<juce::Rectangle<int>> resizeRequests;
    bool resizesAppliedLater = false;
    juce::Array<juce::Rectangle<int>> pendingResizes;
};

//==============================================================================
std::unique_ptr<EditorView> EditorView::open (EditController& controller, juce::String& errorMessage)
{
    auto parts = std::make_unique<Parts>();
    parts->view = controller.parts->controller->createView (Vst::ViewType::kEditor);

    if (parts->view == nullptr)
    {
        errorMessage = "the edit controller gives no editor view";
        return {};
    }

    // Returning here lets Parts' destructor release the view; attached is still false, so removed
    // is not called.
    if (parts->view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        errorMessage = "the editor view cannot embed in an X11 window";
        return {};
    }

    // The frame is in place before attach, so the view can ask for resizes and for the run loop as
    // soon as it is attached.
    parts->view->setFrame (parts.get());
    return std::unique_ptr<EditorView> (new EditorView (std::move (parts)));
}

EditorView::EditorView (std::unique_ptr<Parts> viewParts) :
    parts (std::move (viewParts))
{
}

EditorView::~EditorView() = default;

bool EditorView::attach()
{
    // Further calls do nothing once the view is attached; a failed attach leaves attached false,
    // so the call can be retried.
    if (parts->attached)
        return true;

    auto* peer = parts->window.getPeer();

    if (peer == nullptr)
        return false;

    // The view is handed the host window's X window id as its parent.
    parts->attached = parts->view->attached (peer->getNativeHandle(), kPlatformTypeX11EmbedWindowID) == kResultOk;
    return parts->attached;
}

void EditorView::show()
{
    parts->window.setVisible (true);
}

juce::Rectangle<int> EditorView::getSize() const
{
    ViewRect size;
    // The view's own size with the origin dropped; the result code is not checked.
    parts->view->getSize (&size);
    return toRectangle (size);
}

bool EditorView::canResize() const
{
    return parts->view->canResize() == kResultTrue;
}

juce::Rectangle<int> EditorView::checkSizeConstraint (juce::Rectangle<int> proposed) const
{
    auto size = toViewRect (proposed);
    // The plug-in adjusts the proposal in place; if it leaves it alone, the proposal comes back
    // unchanged.
    parts->view->checkSizeConstraint (&size);
    return toRectangle (size);
}

juce::Rectangle<int> EditorView::getWindowSize() const
{
    return parts->window.getLocalBounds();
}

juce::Rectangle<int> EditorView::getViewWindowSize() const
{
    auto* peer = parts->window.getPeer();

    if (! parts->attached || peer == nullptr)
        return {};

    // The plug-in's child window under the host window, at zero origin: its actual mapped size.
    const auto child = findTopChildWindow (reinterpret_cast<unsigned long> (peer->getNativeHandle()));
    return child.has_value() ? child->bounds.withZeroOrigin() : juce::Rectangle<int>();
}

std::optional<juce::Image> EditorView::grabViewWindow() const
{
    auto* peer = parts->window.getPeer();
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (! parts->attached || peer == nullptr || display == nullptr)
        return {};

    const auto child = findTopChildWindow (reinterpret_cast<unsigned long> (peer->getNativeHandle()));

    // The X server has no pixels for a part of a window off the display, or beyond the host's
    // window, which clips it.
    if (! child.has_value() || child->bounds.isEmpty() || ! parts->window.getLocalBounds().contains (child->bounds)
        || ! display->totalArea.contains (child->bounds + parts->window.getScreenPosition()))
        return {};

    juce::String ignored;
    // Example: a host window at screen 40, 40 with an 800 x 600 child passes the checks only if
    // 40, 40 to 840, 640 lies on the display. The grab's error text is dropped, so a failure shows
    // only as an empty result.
    return grabWindowArea (child->window, child->bounds.withZeroOrigin(), ignored);
}

void EditorView::setWindowSize (juce::Rectangle<int> size)
{
    // Resizes only the host window; unlike onSize, it does not confirm the size to the view.
    parts->window.setSize (size.getWidth(), size.getHeight());
}

void EditorView::onSize (juce::Rectangle<int> size)
{
    parts->applySize (size);
}

bool EditorView::setContentScaleFactor (float scale)
{
    // The scale interface is optional: without it the call returns false, and with it the queried
    // reference is released after use.
    auto* scaleSupport = queryFrom<IPlugViewContentScaleSupport> (parts->view);

    if (scaleSupport == nullptr)
        return false;

    const auto result = scaleSupport->setContentScaleFactor (scale);
    scaleSupport->release();
    return result == kResultTrue;
}

void EditorView::setResizesAppliedLater (bool later)
{
    parts->resizesAppliedLater = later;
}

void EditorView::applyResizeRequests()
{
    // Applying a size can make the plug-in ask for another, which waits for the next call.
    const auto pending = std::exchange (parts->pendingResizes, {});

    // Queued sizes are applied in the order the plug-in asked for them.
    for (const auto& size : pending)
        parts->applySize (size);
}

const juce::Array<juce::Rectangle<int>>& EditorView::getResizeRequests() const noexcept
{
    // Holds every request since the last clear, including queued ones, whether applied yet or not.
    return parts->resizeRequests;
}

void EditorView::clearResizeRequests()
{
    parts->resizeRequests.clear();
}

void EditorView::dispatchMessages (int milliseconds)
{
    // The plug-in's run-loop fd callbacks and timers fire only while a message loop like this one
    // runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

} // namespace qm::host
