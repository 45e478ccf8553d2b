#!/usr/bin/env bash
# Builds a state fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs it for
# a bounded time or number of inputs from the stored states in tests/data. Exits non-zero on any
# crash, leak, timeout, out-of-memory, sanitizer report or failed check (the failing input is left in
# the build folder).
#
# Usage: scripts/run-fuzz.sh [length] [target]
#   length  seconds ("60", the default) or a number of inputs ("10000000runs")
#   target  "state" (the default): the processor's whole state restore, one processor reused;
#           "repair": the structural check and the value repairs alone, many times faster;
#           "audio": quillhost's input reader (libsndfile and its checks), from the WAV and AIFF
#           files in fuzz/audio-seeds, with the chunk IDs and sizes of fuzz/audio.dict
# Build folder: build-fuzz, or $QUILLMONT_FUZZ_BUILD_DIR. QUILLMONT_FUZZ_FORKS=N runs N processes
# that share one corpus (libFuzzer's fork mode). QUILLMONT_FUZZ_SANITIZERS=undefined configures a new
# build folder without AddressSanitizer: about twice the inputs per second, but no memory or leak
# checks, so only beside runs with it.
#
# A failing input replays with the target binary and the input's path as its only argument. The
# targets keep two frames of each allocation's and free's call stack (fuzz/SanitizerDefaults.cpp);
# ASAN_OPTIONS=malloc_context_size=30 on the replay shows them whole.
set -euo pipefail

length="${1:-60}"
target="${2:-state}"

case "$length" in
    *runs) limit=(-runs="${length%runs}") ;;
    *) limit=(-max_total_time="$length") ;;
esac

# At least one: libFuzzer takes -max_total_time=0 as "no limit".
[[ "${limit[0]#*=}" =~ ^[1-9][0-9]*$ ]] || { echo "run-fuzz: the length is seconds (60) or inputs (10000000runs), at least 1, not '$length'" >&2; exit 2; }

forks=()
dictionary=()
if [[ -n "${QUILLMONT_FUZZ_FORKS:-}" ]]; then
    [[ "$QUILLMONT_FUZZ_FORKS" =~ ^[1-9][0-9]*$ ]] || { echo "run-fuzz: QUILLMONT_FUZZ_FORKS is a number of processes, not '$QUILLMONT_FUZZ_FORKS'" >&2; exit 2; }
    forks=(-fork="$QUILLMONT_FUZZ_FORKS")
fi

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$target" in
    state) binary=QuillmontStateFuzzer seeds="$repo/tests/data" ;;
    repair) binary=QuillmontStateRepairFuzzer seeds="$repo/tests/data" ;;
    audio) binary=QuillhostAudioReaderFuzzer seeds="$repo/fuzz/audio-seeds" dictionary=(-dict="$repo/fuzz/audio.dict") ;;
    *) echo "run-fuzz: the target is 'state', 'repair' or 'audio', not '$target'" >&2; exit 2 ;;
esac
build="${QUILLMONT_FUZZ_BUILD_DIR:-$repo/build-fuzz}"

launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

mkdir -p "$build"

# A build folder already configured for fuzzing (the test command's sanitizer build) is used as it is.
if ! grep -q '^QUILLMONT_BUILD_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    cmake -S "$repo" -B "$build" -G Ninja \
        -DCMAKE_C_COMPILER="${CC_FUZZ:-clang}" -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLMONT_BUILD_FUZZ=ON -DQUILLMONT_WERROR=OFF \
        -DQUILLMONT_SANITIZERS="${QUILLMONT_FUZZ_SANITIZERS:-address,undefined}" \
        -DQUILLMONT_BUILD_TESTS=OFF -DQUILLMONT_BUILD_TOOLS=ON -DQUILLMONT_BUILD_BENCH=OFF \
        "${launcher[@]}" > "$build/run-fuzz-configure.log" 2>&1 || { cat "$build/run-fuzz-configure.log"; exit 1; }
fi

# A fuzz folder configured without the tools has no audio reader to fuzz: it gets them.
if [[ "$target" == audio ]] && grep -q '^QUILLMONT_BUILD_TOOLS:BOOL=OFF' "$build/CMakeCache.txt"; then
    cmake "$build" -DQUILLMONT_BUILD_TOOLS=ON > "$build/run-fuzz-configure.log" 2>&1 || { cat "$build/run-fuzz-configure.log"; exit 1; }
fi

cmake --build "$build" --target "$binary" -j "${QUILLMONT_FUZZ_JOBS:-$(nproc)}"

fuzzer="$(find "$build" -type f -name "$binary" -perm -u+x | head -n 1)"
[[ -n "$fuzzer" ]] || { echo "run-fuzz: fuzzer binary not found" >&2; exit 1; }

# The run never touches the user's folders: the processor's preferences and presets live here.
export HOME="$build/fuzz-home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME"

# New inputs go to a working corpus per target in the build folder; the seeds stay as they are.
corpus="$build/corpus-$target"
artifacts="$build/artifacts/"
mkdir -p "$corpus" "$artifacts"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# -timeout: one input taking this many seconds counts as a hang; -rss_limit_mb and -malloc_limit_mb
# fail any input that allocates without bound.
"$fuzzer" "$corpus" "$seeds" \
    "${limit[@]}" "${forks[@]}" "${dictionary[@]}" \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -malloc_limit_mb=512 \
    -max_len=65536 \
    -artifact_prefix="$artifacts" \
    -print_final_stats=1
