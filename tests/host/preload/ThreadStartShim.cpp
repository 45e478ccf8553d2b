// A pthread_create that starts no thread, as at a user's process limit or under a stack limit too
// large to reserve for a new thread (`ulimit -s 100000000`): preloaded into quillhost by the tests of
// the limit on the processor time that opening an input may take (OpeningTimeLimitTests), whose
// watcher thread then cannot start.
#include <cerrno>

#include <pthread.h>

extern "C" int pthread_create (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*)
{
    return EAGAIN;
}
