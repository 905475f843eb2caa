#!/usr/bin/env bash
# Builds everything and runs the whole test suite through ctest.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

orvel_install_packages
orvel_configure -DORVEL_BUILD_TESTS=ON -DORVEL_BUILD_BENCHMARKS=ON
cmake --build "$ORVEL_BUILD_DIR" -j "$(orvel_jobs)"
ctest --test-dir "$ORVEL_BUILD_DIR" --output-on-failure -j "$(orvel_jobs)"
