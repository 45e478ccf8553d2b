// Swaps two files at the moment a program first opens one of them: preloaded into quillhost by the
// state file tests (PresetFileTests), it puts another file in the place of the one that quillhost
// checked before it reads it. QUILLMONT_TEST_SWAP_PATH names the file, QUILLMONT_TEST_SWAP_WITH the
// other; the first open(2) of the path exchanges them (renameat2 with RENAME_EXCHANGE), then opens.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>

namespace
{
std::atomic<bool> swapped { false };

void swapOnFirstOpen (const char* path)
{
    const char* target = std::getenv ("QUILLMONT_TEST_SWAP_PATH");
    const char* other = std::getenv ("QUILLMONT_TEST_SWAP_WITH");

    if (target != nullptr && other != nullptr && std::strcmp (path, target) == 0 && ! swapped.exchange (true))
        ::renameat2 (AT_FDCWD, target, AT_FDCWD, other, RENAME_EXCHANGE);
}

/** Swaps the files if asked, then opens the path with the next library's open. The mode argument
    is there only when open may create a file. */
int openSwapping (const char* path, int flags, va_list arguments)
{
    const auto mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t> (va_arg (arguments, int)) : 0;
    swapOnFirstOpen (path);

    using Open = int (*) (const char*, int, ...);
    const auto next = reinterpret_cast<Open> (dlsym (RTLD_NEXT, "open"));
    return next (path, flags, mode);
}
} // namespace

extern "C" int open (const char* path, int flags, ...)
{
    va_list arguments;
    va_start (arguments, flags);
    const auto descriptor = openSwapping (path, flags, arguments);
    va_end (arguments);
    return descriptor;
}

// The same function under the name of its 64-bit twin, which some callers use.
extern "C" int open64 (const char* path, int flags, ...) __attribute__ ((alias ("open")));
