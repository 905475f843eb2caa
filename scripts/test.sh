#!/usr/bin/env bash
# Builds everything and runs the whole test suite through ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$ORVEL_ROOT/scripts/build-windows.sh"

orvel_install_packages
"$ORVEL_ROOT/scripts/check-format.sh"
orvel_configure -DORVEL_BUILD_TESTS=ON -DORVEL_BUILD_BENCHMARKS=ON
cmake --build "$ORVEL_BUILD_DIR" -j "$(orvel_jobs)"
ctest --test-dir "$ORVEL_BUILD_DIR" --output-on-failure -j "$(orvel_jobs)"
# The threads' stress of the VST3 again, with the module and its host built by clang with
# ThreadSanitizer (only what the stress needs): any report of TSan's fails it.
clap_sdk="$(orvel_clap_sdk_option "$ORVEL_BUILD_DIR")"
cmake -S "$ORVEL_ROOT" -B "$ORVEL_BUILD_DIR/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Release ${clap_sdk:+"$clap_sdk"} \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DORVEL_SANITIZE=thread \
    -DORVEL_BUILD_TESTS=ON -DORVEL_BUILD_BENCHMARKS=OFF -DORVEL_BUILD_FUZZERS=OFF -DORVEL_STRESS_SECONDS=15
cmake --build "$ORVEL_BUILD_DIR/tsan" --target Vst3StressTests -j "$(orvel_jobs)"
ctest --test-dir "$ORVEL_BUILD_DIR/tsan" --output-on-failure -L stress
# A part of the build again in another folder: the same bytes (about half a minute).
"$ORVEL_ROOT/tests/package/same-build-elsewhere-test.sh" "$ORVEL_ROOT" "$ORVEL_BUILD_DIR" "$ORVEL_BUILD_DIR/elsewhere"

# The Windows cross-build and its tests under Wine, on a virtual display for the
# editor's window.
orvel_windows_build_dependencies
orvel_windows_configure -DORVEL_BUILD_TESTS=ON
cmake --build "$ORVEL_WINDOWS_BUILD_DIR" -j "$(orvel_jobs)"
orvel_windows_wine_prefix
xvfb-run -a ctest --test-dir "$ORVEL_WINDOWS_BUILD_DIR" --output-on-failure -j "$(orvel_jobs)"

# The release files from these two builds, packaged twice: the runs must agree byte for
# byte. Then each file is checked as a user installs it (the installer under Wine).
"$ORVEL_ROOT/scripts/package.sh"
ORVEL_DIST_DIR="$ORVEL_BUILD_DIR/package-again" "$ORVEL_ROOT/scripts/package.sh" > /dev/null
for file in "$ORVEL_ROOT"/dist/*; do
    cmp "$file" "$ORVEL_BUILD_DIR/package-again/$(basename "$file")"
done
echo "Packaging twice gave the same files"
xvfb-run -a "$ORVEL_ROOT/tests/package/release-files-test.sh" "$ORVEL_ROOT" "$ORVEL_ROOT/dist" \
    "$ORVEL_BUILD_DIR" "$ORVEL_WINDOWS_BUILD_DIR" "$ORVEL_BUILD_DIR/tests/package/scratch"
