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

# A virtual X server for every CTest run below, so that any test may open windows (menus, tooltip
# windows, the editor in the host). It takes the first free display from :90 up and is stopped when
# this script ends, however it ends. 1920 by 1080 gives the editor its full range of sizes.
xvfb_pid=""
stop_virtual_display() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
# A bare X server has no window manager, so the window-manager protocol atoms do not exist yet;
# JUCE asks for them without creating them and its new windows then fail with BadAtom. Interning
# them once (setting a scratch property on the root window) is what a window manager would do.
define_window_manager_atoms() {
    local atom
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_CHANGE_STATE WM_STATE; do
        xprop -root -f _QUILLMONT_ATOM 32a -set _QUILLMONT_ATOM "$atom"
    done
    xprop -root -remove _QUILLMONT_ATOM
}
start_virtual_display() {
    local display
    for display in $(seq 90 189); do
        # A lock file or socket means another server holds the number.
        if [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; then
            continue
        fi
        # -noreset: the server keeps its atoms when the last client leaves (see below).
        Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb_pid=$!
        local _
        for _ in $(seq 1 100); do
            if [ -e "/tmp/.X11-unix/X$display" ]; then
                export DISPLAY=":$display"
                define_window_manager_atoms
                echo "Virtual display :$display"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.05
        done
        stop_virtual_display
        xvfb_pid=""
    done
    echo "No free display for Xvfb between :90 and :189" >&2
    return 1
}
trap stop_virtual_display EXIT
start_virtual_display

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
    # intercept_tls_get_addr=0: clang 14's runtime guesses the size of a loaded module's thread-local
    # block from glibc 2.19's layout whenever the block lies 16 bytes past a 4 KiB boundary; on
    # glibc 2.36 it then reads a size of gigabytes, and the leak check at exit crashes in every
    # process that loaded the plug-in (where the one-byte block lands depends on the heap). The
    # plug-in's and its libraries' thread-locals hold no heap pointers, so the leak check loses
    # nothing without that interception.
    (cd "$root/build-sanitize" \
        && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
           ctest --output-on-failure --no-tests=error -j "$jobs")

    section "ThreadSanitizer (tests with more than one thread)"
    configure_sanitized "$root/build-tsan" "-fsanitize=thread"
    # Only the binaries that hold such tests, and the module the host tests load.
    cmake --build "$root/build-tsan" -j "$jobs" --target QuillmontEngineTests QuillmontHostTests Quillmont_VST3
    (cd "$root/build-tsan" \
        && TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/ThreadSanitizer.supp" \
           ctest --output-on-failure --no-tests=error -j "$jobs" -R Threaded)

    section "Fuzzing the state loader and quillhost's input reader"
    QUILLMONT_FUZZ_BUILD_DIR="$root/build-sanitize" "$root/scripts/run-fuzz.sh" 60 state
    QUILLMONT_FUZZ_BUILD_DIR="$root/build-sanitize" "$root/scripts/run-fuzz.sh" 30 repair
    QUILLMONT_FUZZ_BUILD_DIR="$root/build-sanitize" "$root/scripts/run-fuzz.sh" 30 audio
fi

section "Configure and build"
configure "$root/build"
cmake --build "$root/build" -j "$jobs"

section "Tests"
cd "$root/build"
ctest --output-on-failure --no-tests=error -j "$jobs"
