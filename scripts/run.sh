#!/usr/bin/env bash
# The main job: builds the VST3 module and the project's own host, installs the bundle where VST3
# hosts look on Linux (~/.vst3), loads the installed bundle in the host and renders a short stereo
# test signal through it, printing what it did and where the output file is.
#
#   scripts/run.sh               build, install, describe, render
#   BUILD_DIR=/path scripts/run.sh   build somewhere other than ./build
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

"$root/scripts/setup-deps.sh"

# Paths inside the checkout are hashed relative to it, so a clone in another folder reuses the cache.
export CCACHE_BASEDIR="$root"

build="${BUILD_DIR:-$root/build}"
started=$SECONDS
section() { printf '\n==== %s (%d s) ====\n' "$1" $((SECONDS - started)); }

section "Configure and build the module and the host"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target Quillmont_VST3 quillhost

bundle="$build/engine/Quillmont_artefacts/Release/VST3/Quillmont.vst3"
quillhost="$build/tools/quillhost"

if [ ! -d "$bundle" ] || [ ! -x "$quillhost" ]; then
    echo "run.sh: the build did not produce $bundle and $quillhost" >&2
    exit 1
fi

section "Install"
install_dir="$HOME/.vst3"
installed="$install_dir/Quillmont.vst3"
mkdir -p "$install_dir"
rm -rf "$installed"
cp -R "$bundle" "$installed"
echo "Installed:   $installed"

section "Module and parameters, as the host sees them"
"$quillhost" describe "$installed"

section "Render a test signal"
work="$build/run"
mkdir -p "$work"
"$quillhost" tone "$work/test-signal.wav" --rate 48000 --seconds 2
"$quillhost" render "$installed" "$work/test-signal.wav" "$work/quillmont-output.wav" \
    --block 512 --set "Band 1 Width=0 %" --set "Band 4 Spread=40 %"

printf '\nDone. The rendered file is %s\n' "$work/quillmont-output.wav"
