#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it, naming the
# lines. Reformat with: git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
