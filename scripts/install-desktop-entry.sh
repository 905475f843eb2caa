#!/usr/bin/env bash
# Installs the standalone application's desktop entry and its icon, for the current user
# unless told which data folder to fill.
#   install-desktop-entry.sh BIN_DIR [DATA_DIR]
# BIN_DIR holds orvel-v3; DATA_DIR is the data folder that gets applications/ and icons/
# (~/.local/share by default; the Debian package's staged usr/share). The icon goes
# into the hicolor theme there: the SVG, and PNGs at the usual sizes when rsvg-convert
# is there to draw them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin_dir="$1"
data_dir="${2:-$HOME/.local/share}"
icon_name="quillfern-orvel-v3"
icon_svg="$root/resources/orvel-v3.svg"
icons_dir="$data_dir/icons/hicolor"

mkdir -p "$icons_dir/scalable/apps"
install -m 644 "$icon_svg" "$icons_dir/scalable/apps/$icon_name.svg"

if command -v rsvg-convert > /dev/null; then
    for size in 16 22 24 32 48 64 128 256; do
        mkdir -p "$icons_dir/${size}x${size}/apps"
        rsvg-convert -w "$size" -h "$size" "$icon_svg" -o "$icons_dir/${size}x${size}/apps/$icon_name.png"
    done
fi

# Desktops that cache the theme see the new icon once its time stamp moves.
touch "$icons_dir"
if command -v gtk-update-icon-cache > /dev/null && [ -f "$icons_dir/index.theme" ]; then
    gtk-update-icon-cache -q -t "$icons_dir" || true
fi
echo "Installed the icon: $icons_dir/scalable/apps/$icon_name.svg"

applications_dir="$data_dir/applications"
mkdir -p "$applications_dir"
cat > "$applications_dir/quillfern-orvel-v3.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Orvel v3
GenericName=Chaotic modulation effect
Comment=Quillfern Orvel v3 as a standalone application
Exec="$bin_dir/orvel-v3"
Icon=$icon_name
Terminal=false
Categories=AudioVideo;Audio;
Keywords=audio;effect;modulation;chaos;Lorenz;
DESKTOP
echo "Installed the desktop entry: $applications_dir/quillfern-orvel-v3.desktop"
