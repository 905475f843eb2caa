#!/usr/bin/env bash
# system-copies.sh finds the Debian package's files and hand-copied ones under
# /usr/local, and nothing in a root without them.
#   system-copies-test.sh SOURCE_DIR SCRATCH_ROOT
set -euo pipefail

source_dir="$1"
root="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$root"
mkdir -p "$root/usr/lib/vst3/Other.vst3" "$root/usr/bin"
touch "$root/usr/bin/orvel-render"

found="$("$source_dir/scripts/system-copies.sh" "$root")"
[ -z "$found" ] || fail "found copies in a root without any: $found"

mkdir -p "$root/usr/lib/vst3/Orvel v3.vst3" "$root/usr/local/lib/lv2/Orvel v3.lv2"
touch "$root/usr/bin/orvel-v3"
expected="$(printf '%s\n' "/usr/lib/vst3/Orvel v3.vst3" "/usr/local/lib/lv2/Orvel v3.lv2" /usr/bin/orvel-v3)"
found="$("$source_dir/scripts/system-copies.sh" "$root")"
[ "$found" = "$expected" ] || fail "found '$found', expected '$expected'"
echo "system-wide copies found"
