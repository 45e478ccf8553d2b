/*
 * Writes text to standard error through repeated write(2) calls until every byte is out. A call
 * interrupted by a signal is retried, and any other error or zero-byte write ends it silently.
 */
#include "StandardError.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace qm::host
{
void writeToStandardError (const char* text, std::size_t size) noexcept
{
    for (const auto* end = text + size; text < end;)
    {
        const auto written = ::write (STDERR_FILENO, text, static_cast<std::size_t> (end - text));

        if (written < 0 && errno == EINTR)
            continue;

        // Nothing is reported on failure, because standard error itself is what failed.
        if (written <= 0)
            return;

        text += written;
    }
}

void writeToStandardError (const char* text) noexcept
{
    writeToStandardError (text, std::strlen (text));
}
} // namespace qm::host
