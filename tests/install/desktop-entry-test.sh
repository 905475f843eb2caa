#!/usr/bin/env bash
# Installs the desktop entry and icon into a scratch home and checks that each file lands
# where desktops look for it and that the entry names the icon that was installed.
#   desktop-entry-test.sh SOURCE_DIR SCRATCH_DIR
set -euo pipefail

source_dir="$1"
export HOME="$2/home"
rm -rf "$HOME"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source_dir/scripts/install-desktop-entry.sh" "$HOME/.local/bin" > /dev/null

entry="$HOME/.local/share/applications/quillfern-orvel-v3.desktop"
[ -f "$entry" ] || fail "no desktop entry at $entry"
icon_name="$(sed -n 's/^Icon=//p' "$entry")"
[ -n "$icon_name" ] || fail "the entry has no Icon="
case "$icon_name" in */*) fail "Icon= is a path, not a theme name: $icon_name" ;; esac
grep -qx "Exec=\"$HOME/.local/bin/orvel-v3\"" "$entry" || fail "Exec= does not name the installed program"

icons="$HOME/.local/share/icons/hicolor"
cmp -s "$icons/scalable/apps/$icon_name.svg" "$source_dir/resources/orvel-v3.svg" || fail "no scalable icon named $icon_name"

# Each PNG is a PNG of its folder's size (the width and height sit at bytes 16 to 23).
for size in 16 22 24 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/$icon_name.png"
    [ -f "$png" ] || fail "no $size pixel icon"
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$png is not a PNG"
    dimensions="$(od -An -j16 -N8 -tu1 "$png" | tr -s ' ' | sed 's/^ //')"
    expected="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
    [ "$dimensions" = "$expected" ] || fail "$png is not ${size}x${size} ($dimensions)"
done

echo "desktop entry and icon installed as expected"
