#!/usr/bin/env bash
# Installs the Debian packages the build needs (when any is missing) and configures
# the build tree. Sourced by install.sh and test.sh.
set -euo pipefail

ORVEL_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVEL_BUILD_DIR="${ORVEL_BUILD_DIR:-$ORVEL_ROOT/build}"

ORVEL_PACKAGES=(
    cmake ninja-build g++ pkg-config patch
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-inter fonts-dejavu-core fonts-droid-fallback
    xvfb xauth
    clang-14 libclang-rt-14-dev clang-format-14
    lv2-dev lilv-utils libflac-dev libvorbis-dev
    libexpat1-dev
    librsvg2-bin # draws the icon's PNG sizes at install time
    libxcursor-dev libxcomposite-dev libxrender-dev
    libx11-dev libxtst-dev
    libgtk-3-dev # the LV2's GTK 3 editor compiles against GTK's headers (the host brings GTK itself)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
    wine wine64 dpkg-dev
    ardour # the session test drives its headless Lua runner, ardour7-lua
    sox # the renderer test reads its float WAV with a strict reader
    help2man lintian nsis zip # package.sh: manual pages, the .deb's check, the Windows installer
    libxext6 libxinerama1 libxrandr2 libxss1 # package.sh names the packages of the X libraries JUCE opens
    appstream # the release-files test validates the .deb's metainfo
    liblilv-dev mda-lv2 swh-lv2 # bench/lv2/compare-peers.sh: its LV2 host and the peers it times
    valgrind # bench/callgrind-engine.sh counts the engine's instructions with callgrind
)

orvel_install_packages()
{
    local missing=()
    local package
    for package in "${ORVEL_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done

    if [ "${#missing[@]}" -eq 0 ]; then
        return
    fi

    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

orvel_configure()
{
    cmake -S "$ORVEL_ROOT" -B "$ORVEL_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}

# The CLAP headers a configured build tree fetched, as an option for another tree: one
# fetch serves the Linux, the sanitizer's and the Windows builds.
orvel_clap_sdk_option()
{
    local cache="$1/CMakeCache.txt" folder=""
    [ -f "$cache" ] && folder="$(sed -n 's/^ORVEL_CLAP_HEADERS_FOLDER:INTERNAL=//p' "$cache")"
    if [ -n "$folder" ] && [ -f "$folder/include/clap/clap.h" ]; then
        echo "-DORVEL_CLAP_SDK_DIR=$folder"
    fi
}

orvel_jobs()
{
    echo "${ORVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
