#!/usr/bin/env bash
# Checks the release files that scripts/package.sh wrote, as users meet them: the .deb
# (lintian, its dependencies, its files unpacked and loaded by JUCE's host and Ardour's
# scanner, installed and removed by dpkg in a scratch root), the tarball, and the
# Windows installer run silently under Wine in a scratch prefix (an upgrade from an
# older version, the installed bundle loaded by the Windows host test, a preset saved
# into User, the uninstall), against the portable zip's files. The CLAP plug-in of each
# is loaded and run as a host does (InstalledClapCheck). Each of them carries the
# manual (docs/manual.md with docs/editor.png), and the installer a Start-menu entry for it.
#   release-files-test.sh SOURCE_DIR DIST_DIR BUILD_DIR WINDOWS_BUILD_DIR SCRATCH_DIR
# Needs a display for Wine (test.sh runs it under xvfb-run).
set -euo pipefail

source_dir="$1"
dist="$2"
build="$3"
windows_build="$4"
scratch="$5"

version="$(tr -d '[:space:]' < "$source_dir/VERSION")"
deb="$dist/orvel-v3_${version}_amd64.deb"
tarball="$dist/orvel-v3-${version}-linux-x86_64.tar.gz"
installer="$dist/Orvel-v3-${version}-Setup-x64.exe"
zip="$dist/Orvel-v3-${version}-windows-x64.zip"
lv2_uri="https://quillfern.audio/plugins/orvel-v3"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

rm -rf "$scratch"
mkdir -p "$scratch"

step "SHA256SUMS covers every release file"
(cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "a checksum does not match"
listed="$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ')"
present="$(cd "$dist" && ls | grep -vx SHA256SUMS | sort | tr '\n' ' ')"
[ "$listed" = "$present" ] || fail "SHA256SUMS lists '$listed', dist/ holds '$present'"

step "lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

step "the package's dependencies resolve"
apt-get install --simulate "$deb" > "$scratch/apt-simulate.log" 2>&1 || { cat "$scratch/apt-simulate.log"; fail "apt cannot install the package"; }

# The plug-in, loaded through JUCE's host from where a release file put it.
load_installed_vst3()
{
    ORVEL_INSTALLED_VST3="$1" "$build/tests/package/InstalledPluginTests" --gtest_brief=1 ||
        fail "JUCE's host does not load $1"
}

# The CLAP plug-in, loaded and run as a host does, from where a release file put it.
load_installed_clap()
{
    "$build/tests/package/InstalledClapCheck" "$1" "$version" || fail "the CLAP plug-in at $1 does not load"
}

# What JUCE opens by name at run time (no NEEDED entry lists it) and the packages that
# must hold it: the X libraries of its window code and the fontconfig configuration.
runtime_libraries=(libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2 libXss.so.1)
step "Depends names the packages of what JUCE opens at run time"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in "${runtime_libraries[@]}"; do
    owner="$(dpkg -S "*/$library" | head -1 | cut -d: -f1)"
    [[ ", $depends," == *", $owner"[\ ,]* ]] || fail "Depends lacks $owner ($library): $depends"
done
[[ ", $depends," == *", fontconfig-config,"* ]] || fail "Depends lacks fontconfig-config: $depends"

step "the .deb's files, unpacked: JUCE's host, Ardour's scanner, lv2info, the CLAP plug-in, orvel-render"
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
bundle="$root/usr/lib/vst3/Orvel v3.vst3"
load_installed_vst3 "$bundle"
load_installed_clap "$root/usr/lib/clap/Orvel v3.clap"

scanner="$(command -v ardour-vst3-scanner || echo /usr/lib/ardour7/ardour-vst3-scanner)"
cache="$scratch/ardour-cache"
HOME="$scratch/ardour-home" XDG_CACHE_HOME="$cache" XDG_CONFIG_HOME="$scratch/ardour-config" \
    LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f "$bundle" || fail "Ardour's scanner failed"
grep -q "bundle=\"$bundle\"" "$cache"/ardour7/vst/*.v3i || fail "Ardour's cache does not name the installed bundle"
grep -q 'name="Orvel v3" vendor="Quillfern"' "$cache"/ardour7/vst/*.v3i || fail "Ardour's scanner did not see Orvel v3"

# Read whole (no grep -q): lv2info writing on to a closed pipe would fail the pipeline.
LV2_PATH="$root/usr/lib/lv2" lv2info "$lv2_uri" | grep "Name: *Orvel v3" > /dev/null || fail "lv2info does not find the installed LV2 bundle"

home="$scratch/home"
mkdir -p "$home"
[ "$(env -u DISPLAY HOME="$home" "$root/usr/bin/orvel-v3" --version)" = "Orvel v3 $version" ] || fail "orvel-v3 --version without a display"
status=0
env -u DISPLAY HOME="$home" "$root/usr/bin/orvel-v3" 2> "$scratch/no-display.txt" || status=$?
[ "$status" -eq 1 ] && grep -q display "$scratch/no-display.txt" || fail "orvel-v3 without a display: status $status"

step "the .deb's AppStream metainfo, its licences"
mapfile -t metainfo < <(find "$root/usr/share/metainfo" -name '*.metainfo.xml' | sort)
[ "${#metainfo[@]}" -eq 2 ] || fail "expected the application's and the plug-ins' metainfo, found ${#metainfo[@]}"
appstreamcli validate --no-net "${metainfo[@]}" || fail "appstreamcli rejects the metainfo"
grep -q '<launchable type="desktop-id">quillfern-orvel-v3.desktop</launchable>' "${metainfo[@]}" &&
    [ -f "$root/usr/share/applications/quillfern-orvel-v3.desktop" ] || fail "the metainfo does not launch the installed desktop entry"
grep -q "<release version=\"$version\"" "${metainfo[@]}" || fail "the metainfo names no release $version"
copyright="$root/usr/share/doc/orvel-v3/copyright"
grep -qx 'License: GPL-3+' "$copyright" && grep -qx 'License: OFL-1.1' "$copyright" || fail "the copyright file lacks a licence"
for file in manual.md editor.png; do
    cmp "$root/usr/share/doc/orvel-v3/$file" "$source_dir/docs/$file" || fail "the .deb's /usr/share/doc/orvel-v3/$file"
done
[ "$(HOME="$home" "$root/usr/bin/orvel-render" --version)" = "Orvel v3 $version" ] || fail "orvel-render --version"
sox -n -r 48000 -c 2 -b 16 "$scratch/in.wav" synth 0.25 sine 440 gain -6
HOME="$home" "$root/usr/bin/orvel-render" --preset "Jet Flanger" "$scratch/in.wav" "$scratch/out.wav" ||
    fail "orvel-render --preset NAME, with no preset folder in the home"
[ -s "$scratch/out.wav" ] || fail "orvel-render wrote nothing"

step "dpkg installs and removes the package in a scratch root, and leaves the user's files"
dpkg_root="$scratch/dpkg-root"
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates" "$dpkg_root/var/lib/dpkg/triggers"
touch "$dpkg_root/var/lib/dpkg/status" "$dpkg_root/var/lib/dpkg/available"
dpkg_in_root() { dpkg --root="$dpkg_root" --log=/dev/null --force-depends --force-script-chrootless "$@" > /dev/null 2>&1; }
dpkg_in_root -i "$deb" || fail "dpkg -i"
mapfile -t packaged < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./||; s|/$||' | grep -v '^$')
for path in "${packaged[@]}"; do
    [ -e "$dpkg_root/$path" ] || fail "dpkg did not install $path"
done
user_files=("home/user/.local/share/Quillfern/Orvel v3/Presets/User/Mine.qf" "usr/lib/vst3/Other.vst3/Contents/other.so")
for path in "${user_files[@]}"; do
    mkdir -p "$(dirname "$dpkg_root/$path")"
    echo mine > "$dpkg_root/$path"
done
dpkg_in_root --purge orvel-v3 || fail "dpkg --purge"
for path in "${packaged[@]}"; do
    case "$path" in usr | usr/lib | usr/lib/vst3) ;; # they hold the user's files
        *) [ ! -e "$dpkg_root/$path" ] || fail "removing the package left $path" ;;
    esac
done
for path in "${user_files[@]}"; do
    [ -f "$dpkg_root/$path" ] || fail "removing the package took $path"
done

step "the tarball: one top folder, extracted without touching the folder it lands in"
name="orvel-v3-${version}-linux-x86_64"
outside="$(tar -tzf "$tarball" | grep -v "^$name/" || true)"
[ -z "$outside" ] || fail "the tarball holds entries outside $name/: $outside"
landing="$scratch/landing"
mkdir -p "$landing"
chmod 700 "$landing"
tar -xzf "$tarball" -C "$landing"
[ "$(stat -c %a "$landing")" = 700 ] || fail "extracting the tarball changed its folder's mode to $(stat -c %a "$landing")"
top="$landing/$name"
cmp "$top/LICENSE" "$source_dir/LICENSE" || fail "the tarball's LICENSE"
for file in manual.md editor.png; do
    cmp "$top/$file" "$source_dir/docs/$file" || fail "the tarball's $file"
done
for library in "${runtime_libraries[@]}" fontconfig-config; do
    grep -qw -- "$library" "$top/INSTALL" || fail "INSTALL does not name $library"
done
for path in INSTALL COPYRIGHT bin/orvel-v3 bin/orvel-render "Orvel v3.lv2/manifest.ttl" "Orvel v3.clap" man/orvel-render.1.gz; do
    [ -f "$top/$path" ] || fail "the tarball has no $path"
done
diff <(cd "$source_dir/presets/factory" && ls) <(cd "$top/presets/Factory" && ls) || fail "the tarball's factory presets"
mkdir -p "$scratch/tarball-vst3"
cp -R "$top/Orvel v3.vst3" "$scratch/tarball-vst3/"
load_installed_vst3 "$scratch/tarball-vst3/Orvel v3.vst3"
load_installed_clap "$top/Orvel v3.clap"

step "the Windows installer under Wine: upgrade, load, save into User, uninstall"
export WINEPREFIX="$scratch/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init > /dev/null 2>&1
wineserver --wait
drive="$WINEPREFIX/drive_c"
common="$drive/Program Files/Common Files"
presets="$common/Quillfern/Orvel v3/Presets"
program="$drive/Program Files/Quillfern/Orvel v3"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvel v3.lnk"
manual_shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvel v3 Manual.lnk"
run_windows() { wine "$@"; wineserver --wait; }
# A value of the installed programs' entry as Wine's registry file writes it ("3.0.0").
uninstall_key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillfern Orvel v3]'
registry_value()
{
    # Through the environment: awk -v would read the backslashes as escapes.
    KEY="$uninstall_key" NAME="\"$1\"" awk '
        index ($0, ENVIRON["KEY"]) == 1 { inside = 1; next }
        inside && /^$/ { exit }
        inside && index ($0, ENVIRON["NAME"] "=") == 1 { print substr ($0, length (ENVIRON["NAME"]) + 2) }' "$WINEPREFIX/system.reg"
}

# An older version to upgrade from: the portable zip's files with one more factory
# preset, which the upgrade must remove.
unzip -q "$zip" -d "$scratch/portable"
old_tree="$scratch/old/Orvel v3"
mkdir -p "$scratch/old"
cp -R "$scratch/portable/Orvel v3" "$old_tree"
cp "$old_tree/Presets/Factory/Default.qf" "$old_tree/Presets/Factory/Retired.qf"
for preset in "$old_tree"/Presets/Factory/*.qf; do
    printf '    Delete "${PRESETS}\\Factory\\%s"\n' "$(basename "$preset")"
done > "$scratch/old/factory-files.nsh"
makensis -V1 -INPUTCHARSET UTF8 -X"SetCompressor /FINAL zlib" -DVERSION=2.9.0 -DSOURCE="$old_tree" \
    -DFACTORY_LIST="$scratch/old/factory-files.nsh" -DOUTFILE="$scratch/old/Setup-2.9.0.exe" \
    "$source_dir/packaging/windows/Orvel-v3.nsi" > /dev/null
run_windows "$scratch/old/Setup-2.9.0.exe" /S
[ -f "$presets/Factory/Retired.qf" ] && [ "$(registry_value DisplayVersion)" = '"2.9.0"' ] || fail "the older version did not install"
mkdir -p "$presets/User"
echo '<Quillfern/>' > "$presets/User/From Before.qf"

run_windows "$installer" /S
[ ! -e "$presets/Factory/Retired.qf" ] || fail "the upgrade kept the older version's factory preset"
[ "$(registry_value DisplayVersion)" = "\"$version\"" ] || fail "the upgrade did not register $version"
[ -f "$presets/User/From Before.qf" ] || fail "the upgrade took a User preset"

# What the installer put in place is the portable zip's files.
portable="$scratch/portable/Orvel v3"
cmp "$portable/VST3/Orvel v3.vst3/Contents/x86_64-win/Orvel v3.vst3" "$common/VST3/Orvel v3.vst3/Contents/x86_64-win/Orvel v3.vst3" ||
    fail "the installed VST3 differs from the zip's"
cmp "$portable/CLAP/Orvel v3.clap" "$common/CLAP/Orvel v3.clap" || fail "the installed CLAP plug-in differs from the zip's"
cmp "$portable/Orvel v3.exe" "$program/Orvel v3.exe" || fail "the installed standalone differs from the zip's"
cmp "$portable/orvel-render.exe" "$program/orvel-render.exe" || fail "the installed renderer differs from the zip's"
diff -r "$portable/Presets/Factory" "$presets/Factory" || fail "the installed factory presets differ from the zip's"
[ -f "$shortcut" ] || fail "no Start-menu entry"
for licence in LICENSE.txt COPYRIGHT.txt manual.md editor.png; do
    cmp "$portable/$licence" "$program/$licence" || fail "the installed $licence differs from the zip's"
done
cmp <(tr -d '\r' < "$portable/LICENSE.txt") "$source_dir/LICENSE" || fail "the zip's LICENSE.txt"
cmp <(tr -d '\r' < "$portable/manual.md") "$source_dir/docs/manual.md" || fail "the zip's manual.md"
cmp "$portable/editor.png" "$source_dir/docs/editor.png" || fail "the zip's editor.png"
[ -f "$manual_shortcut" ] || fail "no Start-menu entry for the manual"
strings -a "$manual_shortcut" | grep -xF 'C:\Program Files\Quillfern\Orvel v3\manual.md' > /dev/null ||
    fail "the manual's Start-menu entry does not open the installed manual.md"
[ "$(registry_value DisplayName)" = '"Orvel v3"' ] || fail "the installed programs list no Orvel v3"
[ "$(registry_value Publisher)" = '"Quillfern"' ] || fail "no publisher in the installed programs"
[ "$(registry_value EstimatedSize)" != "dword:00000000" ] && [ -n "$(registry_value EstimatedSize)" ] || fail "no size in the installed programs"
registry_value UninstallString | grep -F 'Uninstall.exe' > /dev/null || fail "no uninstaller registered"

ORVEL_INSTALLED_VST3='C:\Program Files\Common Files\VST3\Orvel v3.vst3' ORVEL_USER_PRESET="Saved.qf" \
    wine "$windows_build/tests/package/InstalledPluginTests.exe" --gtest_brief=1 || fail "the Windows host test on the installed plug-in"
wineserver --wait
[ -f "$presets/User/Saved.qf" ] || fail "no preset saved into User"
wine "$windows_build/tests/package/InstalledClapCheck.exe" 'C:\Program Files\Common Files\CLAP\Orvel v3.clap' "$version" ||
    fail "the installed Windows CLAP plug-in does not load"
wineserver --wait
# A CLAP folder with another plug-in in it, which the uninstaller must leave.
echo other > "$common/CLAP/Other.clap"

# A reinstall into another folder leaves no empty folder where it was. (NSIS takes /D=
# unquoted, and Wine would quote a path with a space.)
run_windows "$installer" /S '/D=C:\Audio\Quillfern\Orvel'
[ -f "$drive/Audio/Quillfern/Orvel/Orvel v3.exe" ] || fail "the reinstall into another folder"
[ ! -e "$drive/Program Files/Quillfern" ] || fail "the reinstall into another folder left $(find "$drive/Program Files/Quillfern")"

run_windows 'C:\Audio\Quillfern\Orvel\Uninstall.exe' /S
for path in "$common/VST3/Orvel v3.vst3" "$common/CLAP/Orvel v3.clap" "$presets/Factory" "$drive/Audio/Quillfern" "$shortcut" "$manual_shortcut"; do
    [ ! -e "$path" ] || fail "the uninstaller left $path"
done
[ -z "$(registry_value DisplayName)" ] || fail "the uninstaller left the installed programs' entry"
[ -f "$presets/User/Saved.qf" ] && [ -f "$presets/User/From Before.qf" ] || fail "the uninstaller took the User presets"
[ -f "$common/CLAP/Other.clap" ] || fail "the uninstaller took another plug-in's CLAP file"

# The prefix takes most of a gigabyte; what failed keeps it for a look.
wineserver -k || true
rm -rf "$WINEPREFIX"
echo "release files checked"
