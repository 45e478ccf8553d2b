#pragma once

namespace qm::host
{
/** quillhost takes X errors as a DAW does while it shows a plug-in's editor.

    Xlib has one error handler per process, and a DAW's (GDK's, or Xlib's default) ends the process on
    any error outside its own error traps: a plug-in must keep the errors of its own X connection to
    itself. So here an error on one of quillhost's own connections is quillhost's affair and is
    ignored (on a bare X server the framework sets window-manager properties that do not exist yet),
    and an error on any other connection (the plug-in's) ends the run with one line on standard error
    and exit code 1. Nothing is written yet while an editor is open, so nothing is left behind.

    In effect for the object's lifetime, which then puts back the handler it replaced. Message thread;
    the X display must be open.
*/
class ScopedDawErrorHandler
{
public:
    ScopedDawErrorHandler();
    ~ScopedDawErrorHandler();

    ScopedDawErrorHandler (const ScopedDawErrorHandler&) = delete;
    ScopedDawErrorHandler& operator= (const ScopedDawErrorHandler&) = delete;

private:
    // Xlib's handler type, kept opaque here so that Xlib's macros stay out of the users' code.
    void (*replaced)() = nullptr;
};

} // namespace qm::host
