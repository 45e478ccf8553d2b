#pragma once

#include <dlfcn.h>

/** The X display's own keyboard, pressed through the server's test extension (XTEST): the window
    with the input focus receives the events of real key presses, and the framework forms its key
    presses from them as it does for a user's keyboard (Ctrl+Z reaches a component with the text
    character 0x1a, not the letter). The X libraries are loaded at run time, as the framework loads
    them, so the tests link none.
*/
namespace testsupport
{
class VirtualKeyboard
{
public:
    static constexpr unsigned long controlKey = 0xffe3; // XK_Control_L
    static constexpr unsigned long shiftKey = 0xffe1; // XK_Shift_L
    static constexpr unsigned long escapeKey = 0xff1b; // XK_Escape

    VirtualKeyboard()
    {
        // Kept loaded, as the framework keeps the X library: see BareDisplayAtoms.cpp.
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        auto* xtest = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

        if (x11 == nullptr || xtest == nullptr)
            return;

        const auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<int (*) (void*)> (dlsym (x11, "XCloseDisplay"));
        keysymToKeycode = reinterpret_cast<unsigned char (*) (void*, unsigned long)> (dlsym (x11, "XKeysymToKeycode"));
        sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
        fakeKeyEvent = reinterpret_cast<int (*) (void*, unsigned int, int, unsigned long)> (dlsym (xtest, "XTestFakeKeyEvent"));
        const auto queryExtension = reinterpret_cast<int (*) (void*, int*, int*, int*, int*)> (dlsym (xtest, "XTestQueryExtension"));

        if (openDisplay == nullptr || closeDisplay == nullptr || keysymToKeycode == nullptr || sync == nullptr
            || fakeKeyEvent == nullptr || queryExtension == nullptr)
            return;

        display = openDisplay (nullptr);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

        if (display != nullptr && queryExtension (display, &eventBase, &errorBase, &major, &minor) == 0)
        {
            closeDisplay (display);
            display = nullptr;
        }
    }

    ~VirtualKeyboard()
    {
        if (display != nullptr)
            closeDisplay (display);
    }

    VirtualKeyboard (const VirtualKeyboard&) = delete;
    VirtualKeyboard& operator= (const VirtualKeyboard&) = delete;

    /** False without a display, the extension or its library. */
    bool isAvailable() const noexcept { return display != nullptr; }

    /** Presses and releases the key of an X keysym (a Latin letter or digit is its own keysym),
        with Ctrl and Shift held around it when asked, and waits until the server has sent the
        events. */
    void type (unsigned long keysym, bool withControl = false, bool withShift = false)
    {
        if (! isAvailable())
            return;

        if (withControl)
            press (controlKey, true);

        if (withShift)
            press (shiftKey, true);

        press (keysym, true);
        press (keysym, false);

        if (withShift)
            press (shiftKey, false);

        if (withControl)
            press (controlKey, false);

        sync (display, 0);
    }

private:
    void press (unsigned long keysym, bool down)
    {
        constexpr unsigned long noDelay = 0;
        fakeKeyEvent (display, keysymToKeycode (display, keysym), down ? 1 : 0, noDelay);
    }

    void* display = nullptr;
    int (*closeDisplay) (void*) = nullptr;
    unsigned char (*keysymToKeycode) (void*, unsigned long) = nullptr;
    int (*sync) (void*, int) = nullptr;
    int (*fakeKeyEvent) (void*, unsigned int, int, unsigned long) = nullptr;
};
} // namespace testsupport
