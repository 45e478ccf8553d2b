// The framework's X11 declarations (its window system and Display) are only visible with this.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "DawErrorHandler.h"
#include "StandardError.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace qm::host
{
namespace
{
    // Read by the handler on whichever thread reads an error.
    std::atomic<::Display*> quillhostsDisplay { nullptr };

    int takeErrorAsADaw (::Display* display, XErrorEvent* error)
    {
        if (display != nullptr && display == quillhostsDisplay.load())
            return 0;

        // Xlib's own texts for the error and the request, as its default handler prints them.
        char errorText[128] {}, requestCode[16] {}, requestText[64] {};
        XGetErrorText (display, error->error_code, errorText, static_cast<int> (sizeof (errorText)));
        std::snprintf (requestCode, sizeof (requestCode), "%d", static_cast<int> (error->request_code));
        XGetErrorDatabaseText (display, "XRequest", requestCode, requestCode, requestText, static_cast<int> (sizeof (requestText)));

        char line[320] {};
        const auto length = std::snprintf (line, sizeof (line), "quillhost: an X error on a connection that is not quillhost's reached the host: %s in %s\n", errorText, requestText);

        if (length > 0)
            writeToStandardError (line, std::min (static_cast<size_t> (length), sizeof (line) - 1));

        ::_exit (1); // as a DAW's handler ends the DAW
    }
} // namespace

ScopedDawErrorHandler::ScopedDawErrorHandler()
{
    quillhostsDisplay.store (juce::XWindowSystem::getInstance()->getDisplay());
    replaced = reinterpret_cast<void (*)()> (XSetErrorHandler (takeErrorAsADaw));
}

ScopedDawErrorHandler::~ScopedDawErrorHandler()
{
    XSetErrorHandler (reinterpret_cast<XErrorHandler> (replaced));
    quillhostsDisplay.store (nullptr);
}

} // namespace qm::host
