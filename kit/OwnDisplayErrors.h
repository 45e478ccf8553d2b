#pragma once

namespace kelo::host
{
/** Keeps the X errors of the framework's own X connection away from the host's error handler.

    Xlib has one error handler per process. Inside a plug-in the framework installs none (only a
    standalone application gets one), so an error on the framework's Display reaches the host's
    handler, and a DAW's handler (GDK's, like Xlib's default) ends the process on any error outside
    its own error traps. The framework makes such errors in the normal run of things: its focus check
    asks for the focused window and then walks up from it with XQueryTree, and a window manager that
    destroys its frame in between (as a DAW hides a plug-in window) turns the walk into BadWindow.

    The first call installs a process-wide handler that drops every error whose Display is the
    framework's and hands every other error to the handler it replaced, so the host's own errors, and
    its traps that swap a handler in and out around a call, work as before. Later calls only follow a
    new framework Display after a shutdown. Call it on the message thread when an editor opens; it does
    nothing in a standalone application (the framework handles its errors there) or off Linux.

    The handler is taken out just before the framework closes its Display at shutdown, if it is still
    the installed handler. When another handler was installed after it and is still installed, it
    stays in that chain and passes every error on. It is installed once per process: a second install
    behind a handler that calls it would make a loop. Once installed, the module pins itself in memory
    (it is never unloaded), so a handler that keeps ours to call or to restore never calls into
    unloaded code.

    The handler runs on whichever thread reads the error: it takes no lock and allocates nothing.
*/
void keepOwnDisplayErrors();

} // namespace kelo::host
