#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qm::host
{
/** Writes one output file so that a failed or interrupted write never looks like a finished one.

    The content goes to a hidden temporary file beside the target (".NAME.<random>.part", NAME cut
    short where the whole would be longer than the file system takes a name), through a
    stream that checks every write and seek; the file is synced and closed with their results
    checked, renamed over the target, and the folder is synced so that the rename survives a crash.
    A failure at any point removes the temporary file and leaves the target as it was, so the user
    never finds a truncated file under the name they asked for; so does a signal that ends the
    process (see installOutputSignalHandlers).

    A file that is replaced keeps its read, write and execute bits (0777), never setuid, setgid or
    sticky; a new file gets 0666 less the umask. A file reached through a symbolic link is replaced
    where it lies, and the link stays; so is a link that leads to no file yet, which then leads to
    the new file. A link in a sticky, world-writable folder is followed only when this user or the
    folder's owner owns it, as the kernel's fs.protected_symlinks would have it; any other such link
    on the way is refused and nothing is written. A target that exists and is not a regular file (a
    device such as /dev/null or /dev/full, a pipe) is written in place, since it cannot be replaced;
    its failures are reported all the same.

    writeContent returns an empty string when it wrote everything, else the reason it could not;
    a failure of the stream itself (a full disk, a file size limit) is reported in preference, as
    the framework's encoders do not all check what their writes return.

    One output is written at a time in a process: the signal handlers know of one temporary file.

    Returns false with a one-line reason ("cannot write PATH: No space left on device").
*/
bool writeOutputFile (const juce::File& target,
                      const std::function<juce::String (juce::OutputStream&)>& writeContent,
                      juce::String& errorMessage);

/** Checks, before any work, that writeOutputFile can write the target: that its folder exists and
    takes a new file (shown by creating and removing an empty temporary file there, the one test
    that holds for every user, root included, and every file system), or that a device or pipe in
    its place may be opened for writing. Returns false with the one-line reason writeOutputFile
    would give. */
bool checkOutputFile (const juce::File& target, juce::String& errorMessage);

/** Makes the signals that end a command (SIGINT, SIGTERM, SIGHUP) remove the temporary file of an
    output being written, say in one line on standard error what stopped the command, and end the
    process by the same signal, so that a shell sees the usual exit status of 128 + the signal's
    number. A signal that the process was started with ignored (as nohup starts it) stays ignored.

    SIGXFSZ is ignored, so that a write beyond the file size limit fails with EFBIG and is reported
    like any other failed write instead of ending the process with a temporary file left behind.

    Call once, at the start of main.
*/
void installOutputSignalHandlers();

/** Removes the temporary file of the output being written, if there is one, with async-signal-safe
    calls only: for code that ends the process without unwinding it, as the signal handlers do. True
    when a file was removed. The writer then finds the file taken and waits for the process to end,
    so call this only on the way out. */
bool discardOutputInProgress();

} // namespace qm::host
