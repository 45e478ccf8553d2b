// The framework's X11 declarations (its Display, its Xlib entry points) are only visible with this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "OwnDisplayErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX
    #include <atomic>

    #include <dlfcn.h>

namespace kelo::host
{
namespace
{
    // Read by the handler on any thread; written on the message thread.
    std::atomic<::Display*> frameworkDisplay { nullptr };
    std::atomic<XErrorHandler> replacedHandler { nullptr };

    static_assert (std::atomic<::Display*>::is_always_lock_free && std::atomic<XErrorHandler>::is_always_lock_free,
                   "the error handler may take no lock");

    int keepFrameworkErrors (::Display* display, XErrorEvent* error)
    {
        if (display != nullptr && display == frameworkDisplay.load())
            return 0;

        // Xlib hands back its default handler for "none", so this is only empty in the instant
        // between the install and the store below.
        if (auto* next = replacedHandler.load())
            return next (display, error);

        return 0;
    }

    // Message thread only. True from the install until the handler is taken out again.
    bool handlerInChain = false;

    /** Keeps this module loaded until the process ends, whatever the host unloads: a handler that
        was installed after ours may keep our address to call or to restore. */
    void pinThisModule()
    {
        Dl_info info {};

        if (dladdr (reinterpret_cast<const void*> (&keepFrameworkErrors), &info) != 0 && info.dli_fname != nullptr)
            dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // never closed
    }

    /** Lives from the install to the framework's shutdown. It is made after the framework's window
        system, and the framework deletes such objects in the reverse order of their making, so this
        one goes first: the handler is out before the framework closes its Display. */
    class FrameworkDisplayWatch : private juce::DeletedAtShutdown
    {
    public:
        static void start()
        {
            if (instance == nullptr)
                instance = new FrameworkDisplayWatch();
        }

        static bool isWatching() noexcept { return instance != nullptr; }

    private:
        FrameworkDisplayWatch() = default;

        ~FrameworkDisplayWatch() override
        {
            // From here on the Display may close, and its address may come back for another one.
            frameworkDisplay.store (nullptr);

            auto* symbols = juce::X11Symbols::getInstance();
            const auto current = symbols->xSetErrorHandler (replacedHandler.load());

            if (current == keepFrameworkErrors)
                handlerInChain = false;
            else
                symbols->xSetErrorHandler (current); // installed after ours: it stays, and ours behind it

            instance = nullptr;
        }

        static inline FrameworkDisplayWatch* instance = nullptr;
    };
} // namespace

void keepOwnDisplayErrors()
{
    if (juce::JUCEApplicationBase::isStandaloneApp() || FrameworkDisplayWatch::isWatching())
        return;

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    frameworkDisplay.store (display);

    if (! handlerInChain)
    {
        replacedHandler.store (juce::X11Symbols::getInstance()->xSetErrorHandler (keepFrameworkErrors));
        handlerInChain = true;
        pinThisModule();
    }

    FrameworkDisplayWatch::start();
}

} // namespace kelo::host

#else

namespace kelo::host
{
void keepOwnDisplayErrors() {}
} // namespace kelo::host

#endif
