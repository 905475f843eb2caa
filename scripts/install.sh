#!/usr/bin/env bash
# Builds the plug-in in every format and installs it, with the renderer, for the current user.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

orvel_install_packages
orvel_configure -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF
cmake --build "$ORVEL_BUILD_DIR" -j "$(orvel_jobs)" \
    --target QuillfernOrvel3_VST3 QuillfernOrvel3_LV2 OrvelClap QuillfernOrvel3_Standalone orvel-render

artefacts="$ORVEL_BUILD_DIR/QuillfernOrvel3_artefacts/Release"

bundle_name="Orvel v3.vst3"
built_bundle="$artefacts/VST3/$bundle_name"
vst3_dir="$HOME/.vst3"

mkdir -p "$vst3_dir"
rm -rf "${vst3_dir:?}/$bundle_name"
cp -R "$built_bundle" "$vst3_dir/"
echo "Installed the VST3 plug-in: $vst3_dir/$bundle_name"

lv2_name="Orvel v3.lv2"
lv2_dir="$HOME/.lv2"
mkdir -p "$lv2_dir"
rm -rf "${lv2_dir:?}/$lv2_name"
cp -R "$artefacts/LV2/$lv2_name" "$lv2_dir/"
echo "Installed the LV2 plug-in: $lv2_dir/$lv2_name"

clap_name="Orvel v3.clap"
clap_dir="$HOME/.clap"
mkdir -p "$clap_dir"
install -m 644 "$artefacts/CLAP/$clap_name" "$clap_dir/$clap_name"
echo "Installed the CLAP plug-in: $clap_dir/$clap_name"

bin_dir="$HOME/.local/bin"
mkdir -p "$bin_dir"
install -m 755 "$artefacts/Standalone/Orvel v3" "$bin_dir/orvel-v3"
echo "Installed the standalone application: $bin_dir/orvel-v3"
install -m 755 "$ORVEL_BUILD_DIR/tools/orvel-render/orvel-render" "$bin_dir/orvel-render"
echo "Installed the renderer: $bin_dir/orvel-render"

"$ORVEL_ROOT/scripts/install-desktop-entry.sh" "$bin_dir"

# Factory presets: our own files are copied into Factory (replacing older copies of
# them); nothing else there, and nothing in User, is touched.
preset_dir="$HOME/.local/share/Quillfern/Orvel v3/Presets"
mkdir -p "$preset_dir/Factory" "$preset_dir/User"
cp -f "$ORVEL_ROOT"/presets/factory/*.qf "$preset_dir/Factory/"
echo "Installed the factory presets: $preset_dir/Factory"

mapfile -t system_copies < <("$ORVEL_ROOT/scripts/system-copies.sh")
if [ "${#system_copies[@]}" -gt 0 ]; then
    echo
    echo "Note: Orvel v3 is installed system-wide too:"
    printf '    %s\n' "${system_copies[@]}"
    echo "Hosts list both copies as two \"Orvel v3\", and LV2 hosts use the one in ~/.lv2."
    if dpkg-query -W -f='${Status}' orvel-v3 2>/dev/null | grep -q 'install ok installed'; then
        echo "Keep one: 'sudo apt remove orvel-v3', or remove this per-user copy (see the README, \"Install\")."
    else
        echo "Keep one: delete those files, or remove this per-user copy (see the README, \"Install\")."
    fi
fi
