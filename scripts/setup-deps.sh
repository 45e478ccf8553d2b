#!/usr/bin/env bash
# Installs, with apt-get, every Debian package the build, the tools and the tests need that is not
# installed yet. Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
    # toolchain
    cmake ninja-build g++ ccache pkg-config clang clang-format libclang-rt-14-dev
    # JUCE 7 with its VST3 SDK, and what its modules compile against on Linux
    juce-modules-source libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libgl-dev
    # FFT engine behind juce::dsp::FFT
    libfftw3-dev
    # quillhost reads its input audio through libsndfile
    libsndfile1-dev
    # tests and benchmarks; a virtual X server for the tests that open windows (menus, tooltips,
    # the editor screenshots), xprop to prepare it, and the XTEST library the tests type through;
    # strace, through which a test sees quillhost sync what it writes
    googletest libgtest-dev libbenchmark-dev xvfb xauth x11-utils libxtst6 strace
    python3-fonttools fonts-inter # resources/fonts/regenerate.sh (npm too), not the build
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
