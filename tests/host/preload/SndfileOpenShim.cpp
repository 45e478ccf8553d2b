// A stand-in for libsndfile's sf_open_virtual, preloaded into quillhost by the tests of the limit on
// the processor time that opening an input may take (OpeningTimeLimitTests). QUILLMONT_TEST_OPEN
// says what it does before libsndfile's own open: "spin" spins for ever, as a parse that never ends;
// "sleep" waits a second without using the processor, as a slow disk would; anything else nothing.
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>

extern "C" SNDFILE* sf_open_virtual (SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* user)
{
    const char* behaviour = std::getenv ("QUILLMONT_TEST_OPEN");

    if (behaviour != nullptr && std::strcmp (behaviour, "spin") == 0)
        for (volatile unsigned long turns = 0;; turns = turns + 1)
        {
        }

    if (behaviour != nullptr && std::strcmp (behaviour, "sleep") == 0)
    {
        timespec left { 1, 0 };

        while (nanosleep (&left, &left) != 0)
        {
        }
    }

    using Open = SNDFILE* (*) (SF_VIRTUAL_IO*, int, SF_INFO*, void*);
    const auto open = reinterpret_cast<Open> (dlsym (RTLD_NEXT, "sf_open_virtual"));
    return open (io, mode, info, user);
}
