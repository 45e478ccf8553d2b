#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qm::host
{
/** Writes one output file so that a failed write never looks like a finished one.

    The content goes to a hidden temporary file beside the target, through a stream that checks
    every write and seek; the file is synced and closed with their results checked, and only then
    renamed over the target. A failure at any point removes the temporary file and leaves the
    target as it was, so the user never finds a truncated file under the name they asked for.
    A target that exists and is not a regular file (a device such as /dev/null or /dev/full, a pipe)
    is written in place, since it cannot be replaced; its failures are reported all the same. A file
    reached through a symbolic link is replaced where it lies, and the link stays.

    writeContent returns an empty string when it wrote everything, else the reason it could not;
    a failure of the stream itself (a full disk, a file size limit) is reported in preference, as
    the framework's encoders do not all check what their writes return.

    Returns false with a one-line reason ("cannot write PATH: No space left on device").
*/
bool writeOutputFile (const juce::File& target,
                      const std::function<juce::String (juce::OutputStream&)>& writeContent,
                      juce::String& errorMessage);

} // namespace qm::host
