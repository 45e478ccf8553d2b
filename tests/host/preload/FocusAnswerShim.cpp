// Changes what a plug-in's framework hears when it asks the X server which window has the keyboard
// focus: preloaded into quillhost by the tests of X errors on the plug-in's connection
// (HostedEditorXErrorTests). The framework loads libX11 at run time and takes each entry point with
// dlsym, so this library stands in for dlsym: it hands out its own XGetInputFocus to callers in the
// module whose file name QUILLMONT_TEST_FOCUS_MODULE gives (the plug-in's), and the real one to every
// other caller (quillhost's own framework among them).
//
// Its XGetInputFocus asks the real one, then does what QUILLMONT_TEST_FOCUS says:
//   "gone"     the answer names a window that no longer exists, as when the window manager destroys
//              the focused frame just after the answer (a DAW hiding a plug-in window): the
//              framework's walk up from that window fails with BadWindow on the plug-in's connection;
//   "foreign"  a request fails on a connection of this library's own, which belongs neither to
//              quillhost nor to the plug-in's framework: an error that no one may keep from the host.
// Each answer so handled appends one byte to the file QUILLMONT_TEST_FOCUS_LOG names, so that a test
// sees that the plug-in really asked.
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
using Dlsym = void* (*) (void*, const char*);
using GetInputFocus = int (*) (Display*, Window*, int*);

Dlsym realDlsym()
{
    // glibc 2.34 moved dlsym into libc under a new version; older ones have only the first. Both
    // calls give the same answer, so a second thread that finds it empty only asks again.
    static Dlsym real = nullptr;

    if (real == nullptr)
    {
        auto* symbol = dlvsym (RTLD_NEXT, "dlsym", "GLIBC_2.34");
        real = reinterpret_cast<Dlsym> (symbol != nullptr ? symbol : dlvsym (RTLD_NEXT, "dlsym", "GLIBC_2.2.5"));
    }

    return real;
}

/** strcmp without the C library: a sanitizer's runtime asks dlsym for its functions before its own
    stand-in for strcmp works. */
bool sameText (const char* a, const char* b)
{
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }

    return *a == *b;
}

bool hasMode (const char* mode)
{
    const char* value = std::getenv ("QUILLMONT_TEST_FOCUS");
    return value != nullptr && std::strcmp (value, mode) == 0;
}

/** A connection of this library's own, opened once. */
Display* ownConnection()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}

/** A window id that the X server knew and no longer knows: made and destroyed on the own connection. */
Window goneWindow()
{
    auto* display = ownConnection();

    if (display == nullptr)
        return 0;

    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (display, window);
    XSync (display, False);
    return window;
}

void logAnswer()
{
    const char* path = std::getenv ("QUILLMONT_TEST_FOCUS_LOG");

    if (path == nullptr)
        return;

    const auto file = open (path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    if (file >= 0)
    {
        [[maybe_unused]] const auto written = write (file, "f", 1);
        close (file);
    }
}

GetInputFocus realGetInputFocus = nullptr;

int getInputFocus (Display* display, Window* focus, int* revertTo)
{
    const auto result = realGetInputFocus (display, focus, revertTo);

    if (hasMode ("gone"))
    {
        *focus = goneWindow();
        logAnswer();
    }
    else if (hasMode ("foreign"))
    {
        logAnswer(); // first: the host may end the process on the error

        if (auto* own = ownConnection())
        {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (own, goneWindow(), &root, &parent, &children, &count) != 0 && children != nullptr)
                XFree (children);

            XSync (own, False);
        }
    }

    return result;
}

bool calledFromThePlugIn (const void* returnAddress)
{
    const char* module = std::getenv ("QUILLMONT_TEST_FOCUS_MODULE");
    Dl_info info {};

    if (module == nullptr || dladdr (returnAddress, &info) == 0 || info.dli_fname == nullptr)
        return false;

    const auto* name = std::strrchr (info.dli_fname, '/');
    return std::strcmp (name != nullptr ? name + 1 : info.dli_fname, module) == 0;
}
} // namespace

extern "C" void* dlsym (void* handle, const char* name)
{
    auto* symbol = realDlsym() (handle, name);

    if (symbol != nullptr && sameText (name, "XGetInputFocus")
        && calledFromThePlugIn (__builtin_return_address (0)))
    {
        realGetInputFocus = reinterpret_cast<GetInputFocus> (symbol);
        return reinterpret_cast<void*> (&getInputFocus);
    }

    return symbol;
}
