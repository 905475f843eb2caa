#!/usr/bin/env bash
# Cross-builds the Windows VST3 (and the standalone and orvel-render) with Debian's
# MinGW-w64: the libraries it needs are built first from Debian's source packages.
# Sourced by test.sh; run on its own it builds and says where the bundle is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$ORVEL_ROOT/scripts/windows-deps.sh"

ORVEL_WINDOWS_BUILD_DIR="${ORVEL_WINDOWS_BUILD_DIR:-$ORVEL_BUILD_DIR/windows}"

orvel_windows_configure()
{
    local clap_sdk
    clap_sdk="$(orvel_clap_sdk_option "$ORVEL_BUILD_DIR")"
    cmake -S "$ORVEL_ROOT" -B "$ORVEL_WINDOWS_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ORVEL_ROOT/cmake/MinGW-w64.cmake" \
        -DORVEL_MINGW_PREFIX="$ORVEL_MINGW_PREFIX" \
        -DORVEL_BUILD_BENCHMARKS=OFF -DORVEL_BUILD_FUZZERS=OFF ${clap_sdk:+"$clap_sdk"} "$@"
}

orvel_windows_build()
{
    cmake --build "$ORVEL_WINDOWS_BUILD_DIR" -j "$(orvel_jobs)" --target "$@"
}

# Creates the tests' Wine prefix once, before tests start in parallel.
orvel_windows_wine_prefix()
{
    local prefix="$ORVEL_WINDOWS_BUILD_DIR/wine-prefix"
    if [ ! -f "$prefix/system.reg" ]; then
        echo "Creating the Wine prefix for the Windows tests"
        WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wineboot --init
        WINEPREFIX="$prefix" wineserver --wait
    fi
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    orvel_install_packages
    orvel_windows_build_dependencies
    orvel_windows_configure -DORVEL_BUILD_TESTS=OFF
    orvel_windows_build QuillfernOrvel3_VST3 OrvelClap QuillfernOrvel3_Standalone orvel-render
    artefacts="$ORVEL_WINDOWS_BUILD_DIR/QuillfernOrvel3_artefacts/Release"
    echo "Windows VST3 bundle: $artefacts/VST3/Orvel v3.vst3"
    echo "Windows CLAP plug-in: $artefacts/CLAP/Orvel v3.clap"
    echo "Windows standalone:  $artefacts/Standalone/Orvel v3.exe"
    echo "Windows renderer:    $ORVEL_WINDOWS_BUILD_DIR/tools/orvel-render/orvel-render.exe"
fi
