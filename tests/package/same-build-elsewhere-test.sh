#!/usr/bin/env bash
# A build of the same commit in another folder, at another time, gives the same bytes.
# Cheap enough for CI: it compiles JUCE's juce_core (whose Time::getCompilationDate
# reads __DATE__ and __TIME__), the standalone's entry point (the project's code on
# JUCE's headers) and the engine library, and links orvel-lv2-units (a build ID), and
# compares each with the main build's.
#   same-build-elsewhere-test.sh SOURCE_DIR BUILD_DIR OTHER_BUILD_DIR
set -euo pipefail

source_dir="$1"
build="$2"
other="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }

outputs=(
    CMakeFiles/QuillfernOrvel3.dir/usr/share/juce/modules/juce_core/juce_core.cpp.o
    CMakeFiles/QuillfernOrvel3_Standalone.dir/standalone/StandaloneMain.cpp.o
    libOrvelEngine.a
    tools/lv2-units/orvel-lv2-units
)
for output in "${outputs[@]}"; do
    [ -f "$build/$output" ] || fail "the main build has no $output"
done

# Configured as the main build is: its options decide the compile definitions.
option() { sed -n "s/^$1:BOOL=//p" "$build/CMakeCache.txt"; }
rm -rf "$other"
# The CLAP headers the main build fetched, not fetched again.
clap_sdk="$(sed -n 's/^ORVEL_CLAP_HEADERS_FOLDER:INTERNAL=//p' "$build/CMakeCache.txt")"
cmake -S "$source_dir" -B "$other" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DORVEL_BUILD_TESTS="$(option ORVEL_BUILD_TESTS)" -DORVEL_BUILD_BENCHMARKS="$(option ORVEL_BUILD_BENCHMARKS)" \
    ${clap_sdk:+-DORVEL_CLAP_SDK_DIR="$clap_sdk"} > /dev/null
cmake --build "$other" -j "${ORVEL_JOBS:-$(nproc)}" --target "${outputs[@]}" > /dev/null
for output in "${outputs[@]}"; do
    cmp "$build/$output" "$other/$output" || fail "$output differs between $build and $other"
done
rm -rf "$other"
echo "a build in another folder gave the same bytes"
