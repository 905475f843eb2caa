#!/usr/bin/env bash
# Builds the plug-in and installs it for the current user.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

orvel_install_packages
orvel_configure -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF
cmake --build "$ORVEL_BUILD_DIR" --target QuillfernOrvel3_VST3 -j "$(orvel_jobs)"

bundle_name="Orvel v3.vst3"
built_bundle="$ORVEL_BUILD_DIR/QuillfernOrvel3_artefacts/Release/VST3/$bundle_name"
vst3_dir="$HOME/.vst3"

mkdir -p "$vst3_dir"
rm -rf "${vst3_dir:?}/$bundle_name"
cp -R "$built_bundle" "$vst3_dir/"
echo "Installed the VST3 plug-in: $vst3_dir/$bundle_name"

# Factory presets: our own files are copied into Factory (replacing older copies of
# them); nothing else there, and nothing in User, is touched.
preset_dir="$HOME/.local/share/Quillfern/Orvel v3/Presets"
mkdir -p "$preset_dir/Factory" "$preset_dir/User"
cp -f "$ORVEL_ROOT"/presets/factory/*.qf "$preset_dir/Factory/"
echo "Installed the factory presets: $preset_dir/Factory"
