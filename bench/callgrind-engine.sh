#!/usr/bin/env bash
# Instructions per stereo sample of the processor at its defaults, counted by callgrind over
# every processBlock call of processBlockAtDefaults (blocks of 512 and 64, Follow 0 and 50 %).
# Counts do not depend on the machine's load, so one run is enough.
#   bench/callgrind-engine.sh [BUILD_DIR]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
benchmarks="$build/bench/OrvelBenchmarks"

if [ ! -x "$benchmarks" ]; then
    echo "no $benchmarks: configure with -DORVEL_BUILD_BENCHMARKS=ON and build first" >&2
    exit 1
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
function="QuillfernTemplateAudioProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&)"

# The collected instructions over processBlock's calls times the block length.
per_sample()
{
    local out="$1" block="$2"
    awk -v name="$function" -v block="$block" '
        # Names are compressed: the first fn= or cfn= of a function gives its number and name.
        /^c?fn=/ {
            id = $1; sub (/^c?fn=/, "", id)
            if (substr ($0, length ($1) + 2) == name) wanted = id
            pending = ($0 ~ /^cfn=/ && id == wanted)
            next
        }
        /^calls=/ { if (pending) { split ($1, c, "="); calls += c[2] } pending = 0; next }
        /^summary:|^totals:/ { total = $2 }
        END {
            if (calls == 0) { print "no calls of processBlock counted" > "/dev/stderr"; exit 1 }
            printf "%.1f", total / (calls * block)
        }' "$out"
}

declare -A result
for follow in 0 50; do
    for block in 512 64; do
        out="$scratch/callgrind.$block.$follow"
        valgrind --tool=callgrind --callgrind-out-file="$out" "--toggle-collect=$function" \
            "$benchmarks" --benchmark_filter="processBlockAtDefaults/block:$block/follow:$follow\$" \
            --benchmark_min_time=0.05 > /dev/null 2>&1
        result[$block.$follow]="$(per_sample "$out" "$block")"
        printf 'instructions per stereo sample, block %3d, Follow %2d %%: %s\n' "$block" "$follow" "${result[$block.$follow]}"
    done
done

awk -v a="${result[512.0]}" -v b="${result[512.50]}" \
    'BEGIN { printf "Follow 50 %% over 0 %% at blocks of 512: %+.1f %%\n", (b / a - 1) * 100 }'
