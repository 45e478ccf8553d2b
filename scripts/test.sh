#!/usr/bin/env bash
# Builds and runs every check: formatting, the sanitizer builds, the fuzzer, and finally the whole
# test suite through CTest, whose summary closes the output.
#
#   scripts/test.sh            everything
#   QUILLMONT_QUICK=1 scripts/test.sh   only the main build and its tests
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup-deps.sh"

# Paths inside the checkout are hashed relative to it, so a clone in another folder reuses the cache.
export CCACHE_BASEDIR="$root"

jobs="$(nproc)"
quick="${QUILLMONT_QUICK:-0}"
started=$SECONDS

section() { printf '\n==== %s (%d s) ====\n' "$1" $((SECONDS - started)); }

# configure BUILD_DIR [cmake arguments...]
configure() {
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
}

# configure_sanitized BUILD_DIR "FLAGS": the whole tree, JUCE included, built with the sanitizer.
# -O1 keeps the compile quick and the reports readable; the release build checks the optimised code.
configure_sanitized() {
    local dir="$1" flags="$2"
    configure "$dir" -DQUILLMONT_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG" \
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$flags" \
        "-DCMAKE_SHARED_LINKER_FLAGS=$flags" "-DCMAKE_MODULE_LINKER_FLAGS=$flags"
}

if [ "$quick" != "1" ]; then
    section "Formatting"
    "$root/scripts/check-format.sh"

    section "AddressSanitizer + UndefinedBehaviorSanitizer"
    # clang, instrumented for the fuzzer as well, so that one build serves the tests and the fuzzer.
    # Warnings are judged by the release build below.
    configure "$root/build-sanitize" -DQUILLMONT_BUILD_BENCH=OFF -DQUILLMONT_BUILD_FUZZ=ON -DQUILLMONT_WERROR=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG"
    cmake --build "$root/build-sanitize" -j "$jobs"
    (cd "$root/build-sanitize" \
        && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
           ctest --output-on-failure --no-tests=error -j "$jobs")

    section "ThreadSanitizer (tests with more than one thread)"
    configure_sanitized "$root/build-tsan" "-fsanitize=thread"
    # Only the binaries that hold such tests, and the module the host tests load.
    cmake --build "$root/build-tsan" -j "$jobs" --target QuillmontEngineTests QuillmontHostTests Quillmont_VST3
    (cd "$root/build-tsan" \
        && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
           ctest --output-on-failure --no-tests=error -j "$jobs" -R Threaded)

    section "Fuzzing the state loader"
    QUILLMONT_FUZZ_BUILD_DIR="$root/build-sanitize" "$root/scripts/run-fuzz.sh" 60 state
    QUILLMONT_FUZZ_BUILD_DIR="$root/build-sanitize" "$root/scripts/run-fuzz.sh" 30 repair
fi

section "Configure and build"
configure "$root/build"
cmake --build "$root/build" -j "$jobs"

section "Tests"
cd "$root/build"
ctest --output-on-failure --no-tests=error -j "$jobs"
