#pragma once

#include <cstddef>

namespace qm::host
{
/** Writes text to standard error with write(2) alone, as far as it goes: async-signal-safe and free
    of allocation and locks, for the last line of a process that a signal handler, a watcher thread
    or an X error handler ends while another thread may hold any lock. */
void writeToStandardError (const char* text, std::size_t size) noexcept;

/** The same for a NUL-terminated text. */
void writeToStandardError (const char* text) noexcept;
} // namespace qm::host
