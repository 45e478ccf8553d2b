// On a bare X server (Xvfb without a window manager) the atoms that a window manager creates, such
// as WM_PROTOCOLS, do not exist. The framework looks them up without creating them and sets some on
// every new window without checking, which the server refuses with an error that ends the process.
// Creating them first, before the framework connects, lets the display tests open real windows on a
// bare server. The connection stays open for the whole run: a server without clients resets and
// forgets its atoms.

#include <cstdlib>
#include <dlfcn.h>
#include <initializer_list>

namespace
{
class WindowManagerAtoms
{
public:
    WindowManagerAtoms()
    {
        const auto* displayName = std::getenv ("DISPLAY");

        if (displayName == nullptr || *displayName == 0)
            return;

        // Loaded at run time, as the framework loads it, so the tests link no X library.
        library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
            return;

        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
        const auto internAtom = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
        closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay"));

        if (openDisplay == nullptr || internAtom == nullptr || closeDisplay == nullptr)
            return;

        connection = openDisplay (nullptr);

        if (connection == nullptr)
            return;

        constexpr int createIfMissing = 0;

        for (const auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING" })
            internAtom (connection, name, createIfMissing);
    }

    ~WindowManagerAtoms()
    {
        if (connection != nullptr)
            closeDisplay (connection);

        if (library != nullptr)
            dlclose (library);
    }

    WindowManagerAtoms (const WindowManagerAtoms&) = delete;
    WindowManagerAtoms& operator= (const WindowManagerAtoms&) = delete;

private:
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using CloseDisplay = int (*) (void*);

    void* library = nullptr;
    void* connection = nullptr;
    CloseDisplay closeDisplay = nullptr;
};

// Built before main, and so before the framework's first connection to the display.
const WindowManagerAtoms windowManagerAtoms;
} // namespace
