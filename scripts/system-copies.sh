#!/usr/bin/env bash
# Prints each system-wide copy of Orvel v3 (the Debian package's, or one copied by hand
# as the tarball's INSTALL tells), one path a line. install.sh warns with it: hosts list
# a per-user and a system-wide plug-in as two, and LV2 hosts quietly prefer ~/.lv2.
#   system-copies.sh [ROOT]   (ROOT: the root folder to look in, / by default)
set -euo pipefail

root="${1:-}"
for path in \
    "/usr/lib/vst3/Orvel v3.vst3" "/usr/local/lib/vst3/Orvel v3.vst3" \
    "/usr/lib/lv2/Orvel v3.lv2" "/usr/local/lib/lv2/Orvel v3.lv2" \
    "/usr/lib/clap/Orvel v3.clap" "/usr/local/lib/clap/Orvel v3.clap" \
    /usr/bin/orvel-v3 /usr/local/bin/orvel-v3; do
    if [ -e "$root$path" ]; then
        echo "$path"
    fi
done
