// The fuzz targets' own AddressSanitizer defaults; ASAN_OPTIONS still wins for every option it names.
//
// AddressSanitizer records the call stack of every allocation and every free, which on the repair
// target costs a tenth to a sixth of each run. The targets keep two frames (the allocating function
// and its caller): every check stays the same (overruns, use after free, double frees, leaks), only
// the allocation and free stacks of a report are short; the stack of the faulty access is always
// whole. A failing input is saved, and replaying it with ASAN_OPTIONS=malloc_context_size=30 shows
// whole stacks.

extern "C" __attribute__ ((used, visibility ("default"), no_sanitize ("address", "undefined"))) const char* __asan_default_options()
{
    return "malloc_context_size=2";
}
