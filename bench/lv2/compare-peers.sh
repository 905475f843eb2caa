#!/usr/bin/env bash
# Times the built LV2 beside the cheapest of Debian's LV2 modulation effects (mda-lv2, swh-lv2)
# in one run on one core: alternated rounds, the minimum per case, ns per stereo sample at
# blocks of 512 and 64. Only ratios within one run mean anything on a shared machine.
#   bench/lv2/compare-peers.sh [BUILD_DIR] [CORE] [ROUNDS]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
core="${2:-3}"
rounds="${3:-25}"
bundle_dir="$build/QuillfernOrvel3_artefacts/Release/LV2"

if [ ! -d "$bundle_dir/Orvel v3.lv2" ]; then
    echo "no LV2 bundle in $bundle_dir: build the project first" >&2
    exit 1
fi

host="$build/bench/lvbench"
if [ ! -x "$host" ] || [ "$here/lvbench.c" -nt "$host" ]; then
    gcc -O2 -w -o "$host" "$here/lvbench.c" $(pkg-config --cflags --libs lilv-0) -lm -ldl
fi

# The built bundle first, so an installed Orvel v3 is not the one timed.
LV2_PATH="$bundle_dir:/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2" \
    taskset -c "$core" "$host" bench "$here/peers.txt" -r "$rounds" -f 96000
