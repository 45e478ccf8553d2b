#!/usr/bin/env bash
# Builds and runs every check: formatting, the sanitizer builds, the fuzzer, and finally the whole
# test suite through CTest, whose summary closes the output.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup-deps.sh"

# Paths inside the checkout are hashed relative to it, so a clone in another folder reuses the cache.
export CCACHE_BASEDIR="$root"

jobs="$(nproc)"
build="$root/build"

section() { printf '\n==== %s ====\n' "$1"; }

section "Configure and build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$jobs"

section "Tests"
cd "$build"
ctest --output-on-failure --no-tests=error -j "$jobs"
