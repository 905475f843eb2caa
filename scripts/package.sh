#!/usr/bin/env bash
# Builds the release files into dist/ from one build: the Debian package, the Linux
# tarball, the Windows installer and its portable zip, and SHA256SUMS. The Linux files
# come from build/ and the Windows files from build/windows (each configured when it is
# not yet, and brought up to date: nothing is rebuilt when test.sh has built it).
#
# Reproducible: every time stamp is SOURCE_DATE_EPOCH (the last commit's time unless
# set), archives list their files sorted, owned by root; so packaging the same build
# twice gives the same files, byte for byte (test.sh compares them).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
source "$ORVEL_ROOT/scripts/build-windows.sh"

ORVEL_DIST_DIR="${ORVEL_DIST_DIR:-$ORVEL_ROOT/dist}"
ORVEL_VERSION="$(tr -d '[:space:]' < "$ORVEL_ROOT/VERSION")"
ORVEL_PACKAGE_DIR="$ORVEL_BUILD_DIR/package"

SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$ORVEL_ROOT" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C.UTF-8

bundle_name="Orvel v3.vst3"
lv2_name="Orvel v3.lv2"
clap_name="Orvel v3.clap"

# What JUCE opens by name at run time, so no binary's NEEDED entries list it: the X
# libraries of its window code, and the fontconfig configuration its font lookup reads
# (without it the editor's own text draws blank).
runtime_libraries=(libX11.so.6 libXext.so.6 libXcursor.so.1 libXinerama.so.1 libXrender.so.1 libXrandr.so.2 libXss.so.1)
runtime_files=(/etc/fonts/fonts.conf)
runtime_packages=(fontconfig-config)

package_build()
{
    if [ ! -f "$ORVEL_BUILD_DIR/CMakeCache.txt" ]; then
        orvel_configure -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCHMARKS=OFF
    fi
    cmake --build "$ORVEL_BUILD_DIR" -j "$(orvel_jobs)" \
        --target QuillfernOrvel3_VST3 QuillfernOrvel3_LV2 OrvelClap QuillfernOrvel3_Standalone orvel-render

    orvel_windows_build_dependencies
    if [ ! -f "$ORVEL_WINDOWS_BUILD_DIR/CMakeCache.txt" ]; then
        orvel_windows_configure -DORVEL_BUILD_TESTS=OFF
    fi
    orvel_windows_build QuillfernOrvel3_VST3 OrvelClap QuillfernOrvel3_Standalone orvel-render
}

# Fixed modes and times for everything under a folder, so archives of it do not depend
# on the umask or on when the files were made.
normalise_tree()
{
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f -exec chmod go-w,a+r {} +
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Copies an ELF file without its symbols and build notes, as Debian's packages ship them.
install_stripped()
{
    install -D -m "$1" "$2" "$3"
    strip --remove-section=.comment --remove-section=.note --strip-unneeded "$3"
}

# A template with its @VERSION@, @DATE@ and @DEPENDS@ filled in.
substitute()
{
    local text
    text="$(cat "$1")"
    text="${text//@VERSION@/$ORVEL_VERSION}"
    text="${text//@DATE@/$2}"
    printf '%s\n' "${text//@DEPENDS@/$3}"
}

# The copyright file of the .deb, which the tarball and the Windows files carry too.
copyright_text()
{
    substitute "$ORVEL_ROOT/packaging/debian/copyright.in" "" ""
    echo
    # The licence text of the embedded Inter faces, from Debian's fonts-inter.
    awk '/^License: OFL-1.1$/ { copying = 1 } copying && /^$/ { exit } copying' "$ORVEL_ROOT/resources/Inter-LICENSE.txt"
}

# The Linux files as they install under /usr, with the package's docs and manual pages.
stage_linux()
{
    local root="$1"
    local artefacts="$ORVEL_BUILD_DIR/QuillfernOrvel3_artefacts/Release"
    local usr="$root/usr"

    mkdir -p "$usr/lib/vst3" "$usr/lib/lv2" "$usr/lib/clap" "$usr/bin"
    cp -R "$artefacts/VST3/$bundle_name" "$usr/lib/vst3/"
    cp -R "$artefacts/LV2/$lv2_name" "$usr/lib/lv2/"
    cp "$artefacts/CLAP/$clap_name" "$usr/lib/clap/"
    # Hosts dlopen the plug-ins: not executables, so mode 644 as Debian gives libraries.
    local library
    while IFS= read -r -d '' library; do
        strip --remove-section=.comment --remove-section=.note --strip-unneeded "$library"
        chmod 644 "$library"
    done < <(find "$usr/lib" \( -name '*.so' -o -name '*.clap' \) -print0)
    install_stripped 755 "$artefacts/Standalone/Orvel v3" "$usr/bin/orvel-v3"
    install_stripped 755 "$ORVEL_BUILD_DIR/tools/orvel-render/orvel-render" "$usr/bin/orvel-render"

    "$ORVEL_ROOT/scripts/install-desktop-entry.sh" /usr/bin "$usr/share" > /dev/null

    # AppStream components: the standalone application and the plug-ins as an add-on.
    local metainfo="$usr/share/metainfo" template
    mkdir -p "$metainfo"
    for template in "$ORVEL_ROOT"/packaging/linux/*.metainfo.xml.in; do
        substitute "$template" "$(date -u -d "@$SOURCE_DATE_EPOCH" +%F)" "" > "$metainfo/$(basename "$template" .in)"
    done

    local man="$usr/share/man/man1"
    local date
    date="$(date -d "@$SOURCE_DATE_EPOCH" '+%B %Y')"
    mkdir -p "$man"
    substitute "$ORVEL_ROOT/packaging/orvel-v3.1.in" "$date" "" > "$man/orvel-v3.1"
    # help2man takes the synopsis from a line that starts "Usage:".
    local help="$ORVEL_PACKAGE_DIR/help2man/orvel-render"
    mkdir -p "$(dirname "$help")"
    printf '#!/bin/sh\n"%s" "$@" | sed "1s/^usage:/Usage:/"\n' "$usr/bin/orvel-render" > "$help"
    chmod 755 "$help"
    help2man --no-info --section=1 --version-string="$ORVEL_VERSION" --name="render audio files through Orvel v3" \
        --include="$ORVEL_ROOT/packaging/debian/orvel-render.h2m" --output="$man/orvel-render.1" "$help"
    gzip -9n "$man/orvel-v3.1" "$man/orvel-render.1"

    local doc="$usr/share/doc/orvel-v3"
    mkdir -p "$doc"
    copyright_text > "$doc/copyright"
    substitute "$ORVEL_ROOT/packaging/debian/changelog.in" "$(date -R -d "@$SOURCE_DATE_EPOCH")" "" | gzip -9n > "$doc/changelog.gz"
    # The user's manual with the picture it shows beside it, as in every release file.
    cp "$ORVEL_ROOT/docs/manual.md" "$ORVEL_ROOT/docs/editor.png" "$doc/"

    normalise_tree "$root"
}

# The packages the binaries' shared libraries come from, as dpkg-shlibdeps finds them,
# and those of what JUCE opens at run time. dpkg-shlibdeps reads debian/control beside
# the staged root (debian/orvel-v3), and knows the root by its DEBIAN folder; a stub
# library linked to each run-time library (never shipped) lets it name their packages,
# versions included, as for the linked ones.
linux_depends()
{
    local root="$1"
    mkdir -p "$root/DEBIAN"
    local work
    work="$(dirname "$(dirname "$root")")"
    printf 'Source: orvel-v3\n\nPackage: orvel-v3\nArchitecture: amd64\n' > "$work/debian/control"
    gcc -shared -nostdlib -o "$work/runtime-libraries.so" -Wl,--no-as-needed "${runtime_libraries[@]/#/-l:}"
    (
        cd "$work"
        local binaries=()
        mapfile -t binaries < <(find "debian/$(basename "$root")/usr" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/bin/*' \) | sort)
        # The stub uses no symbol of its libraries: no "useless dependency" warnings.
        dpkg-shlibdeps --warnings=1 -O "${binaries[@]}" runtime-libraries.so
    ) | sed -n 's/^shlibs:Depends=//p' | { tr -d '\n'; printf ', %s' "${runtime_packages[@]}"; } |
        sed 's/, /\n/g' | sort -u | paste -sd, | sed 's/,/, /g'
}

# The shared libraries and files the binaries need, by name, for other distributions.
linux_libraries()
{
    local root="$1"
    {
        find "$root/usr" -type f \( -name '*.so' -o -name '*.clap' -o -path '*/bin/*' \) -exec objdump -p {} + | sed -n 's/^ *NEEDED *//p'
        printf '%s\n' "${runtime_libraries[@]}"
    } | sort -u | paste -sd' ' | fold -s -w 76 | sed 's/ *$//; s/^/    /'
    printf '    %s\n' "${runtime_files[@]}"
}

build_deb()
{
    local root="$1" depends="$2" output="$3"
    local size
    # Installed-Size as dpkg-gencontrol counts it: each file in whole KiB, each folder one.
    size="$(find "$root/usr" \( -type f -printf '%s\n' \) -o \( -printf '1024\n' \) |
        awk '{ total += int (($1 + 1023) / 1024) } END { print total }')"
    mkdir -p "$root/DEBIAN"
    sed -e "s|@VERSION@|$ORVEL_VERSION|" -e "s|@INSTALLED_SIZE@|$size|" -e "s|@DEPENDS@|$depends|" \
        "$ORVEL_ROOT/packaging/debian/control.in" > "$root/DEBIAN/control"
    (cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
    chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
    touch -d "@$SOURCE_DATE_EPOCH" "$root/DEBIAN" "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
    dpkg-deb --root-owner-group -Zxz --build "$root" "$output" > /dev/null
}

# A gzipped tar of one folder (named, so the archive holds that folder and nothing
# above it: extracting never touches the folder it lands in), with sorted names, root's
# ownership and fixed times.
reproducible_tar()
{
    local parent="$1" name="$2" output="$3"
    tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
        --format=gnu -C "$parent" -cf - "$name" | gzip -9n > "$output"
}

build_tarball()
{
    local usr="$1/usr" output="$2" depends="$3" libraries="$4"
    local name
    name="$(basename "$output" .tar.gz)"
    local top="$ORVEL_PACKAGE_DIR/tarball"
    local tree="$top/$name"
    mkdir -p "$tree/bin" "$tree/presets/Factory" "$tree/man"
    cp -R "$usr/lib/vst3/$bundle_name" "$usr/lib/lv2/$lv2_name" "$usr/lib/clap/$clap_name" "$tree/"
    cp "$usr/bin/orvel-v3" "$usr/bin/orvel-render" "$tree/bin/"
    cp "$ORVEL_ROOT"/presets/factory/*.qf "$tree/presets/Factory/"
    cp "$usr"/share/man/man1/*.1.gz "$tree/man/"
    cp "$usr/share/doc/orvel-v3/copyright" "$tree/COPYRIGHT"
    cp "$usr/share/doc/orvel-v3/manual.md" "$usr/share/doc/orvel-v3/editor.png" "$tree/"
    cp "$ORVEL_ROOT/LICENSE" "$tree/LICENSE"
    local text
    text="$(substitute "$ORVEL_ROOT/packaging/linux/INSTALL.in" "" "$(echo "$depends" | sed 's/, /\n    /g; s/^/    /')")"
    printf '%s\n' "${text//@LIBRARIES@/$libraries}" > "$tree/INSTALL"
    normalise_tree "$top"
    reproducible_tar "$top" "$name" "$output"
}

# The Windows files, laid out as the portable zip holds them and the installer reads them.
stage_windows()
{
    local tree="$1"
    local artefacts="$ORVEL_WINDOWS_BUILD_DIR/QuillfernOrvel3_artefacts/Release"
    mkdir -p "$tree/VST3" "$tree/CLAP" "$tree/Presets/Factory"
    cp -R "$artefacts/VST3/$bundle_name" "$tree/VST3/"
    cp "$artefacts/CLAP/$clap_name" "$tree/CLAP/"
    cp "$artefacts/Standalone/Orvel v3.exe" "$ORVEL_WINDOWS_BUILD_DIR/tools/orvel-render/orvel-render.exe" "$tree/"
    cp "$ORVEL_ROOT"/presets/factory/*.qf "$tree/Presets/Factory/"
    x86_64-w64-mingw32-strip --strip-unneeded "$tree/VST3/$bundle_name/Contents/x86_64-win/$bundle_name" \
        "$tree/CLAP/$clap_name" "$tree/Orvel v3.exe" "$tree/orvel-render.exe"
    substitute "$ORVEL_ROOT/packaging/windows/INSTALL.txt.in" "" "" | sed 's/$/\r/' > "$tree/INSTALL.txt"
    # The licence texts and the manual, with Windows' line ends so Notepad shows them as written.
    sed 's/$/\r/' "$ORVEL_ROOT/LICENSE" > "$tree/LICENSE.txt"
    copyright_text | sed 's/$/\r/' > "$tree/COPYRIGHT.txt"
    sed 's/$/\r/' "$ORVEL_ROOT/docs/manual.md" > "$tree/manual.md"
    cp "$ORVEL_ROOT/docs/editor.png" "$tree/"
    normalise_tree "$tree"
}

build_installer()
{
    local tree="$1" output="$2"
    local list="$ORVEL_PACKAGE_DIR/factory-files.nsh"
    local preset
    for preset in "$tree"/Presets/Factory/*.qf; do
        printf '    Delete "${PRESETS}\\Factory\\%s"\n' "$(basename "$preset")"
    done > "$list"
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$ORVEL_VERSION" -DSOURCE="$tree" -DFACTORY_LIST="$list" \
        -DOUTFILE="$output" "$ORVEL_ROOT/packaging/windows/Orvel-v3.nsi" > /dev/null
}

build_zip()
{
    local tree="$1" output="$2"
    local top
    top="$(dirname "$tree")"
    rm -f "$output"
    (cd "$top" && find "$(basename "$tree")" -type f | sort | zip -q -X -D -9 "$output" -@)
}

package_all()
{
    local deb="orvel-v3_${ORVEL_VERSION}_amd64.deb"
    local tarball="orvel-v3-${ORVEL_VERSION}-linux-x86_64.tar.gz"
    local installer="Orvel-v3-${ORVEL_VERSION}-Setup-x64.exe"
    local zip="Orvel-v3-${ORVEL_VERSION}-windows-x64.zip"

    # Release files of any version go, so SHA256SUMS covers what dist/ holds.
    rm -rf "$ORVEL_PACKAGE_DIR"
    mkdir -p "$ORVEL_PACKAGE_DIR" "$ORVEL_DIST_DIR"
    rm -f "$ORVEL_DIST_DIR"/orvel-v3_*_amd64.deb "$ORVEL_DIST_DIR"/orvel-v3-*-linux-x86_64.tar.gz \
        "$ORVEL_DIST_DIR"/Orvel-v3-*-Setup-x64.exe "$ORVEL_DIST_DIR"/Orvel-v3-*-windows-x64.zip "$ORVEL_DIST_DIR/SHA256SUMS"

    local linux_root="$ORVEL_PACKAGE_DIR/debian/orvel-v3"
    stage_linux "$linux_root"
    local depends
    depends="$(linux_depends "$linux_root")"
    build_tarball "$linux_root" "$ORVEL_DIST_DIR/$tarball" "$depends" "$(linux_libraries "$linux_root")"
    build_deb "$linux_root" "$depends" "$ORVEL_DIST_DIR/$deb"

    local windows_tree="$ORVEL_PACKAGE_DIR/windows/Orvel v3"
    stage_windows "$windows_tree"
    build_installer "$windows_tree" "$ORVEL_DIST_DIR/$installer"
    build_zip "$windows_tree" "$ORVEL_DIST_DIR/$zip"

    (cd "$ORVEL_DIST_DIR" && sha256sum "$deb" "$tarball" "$installer" "$zip" > SHA256SUMS)
    echo "Release files in $ORVEL_DIST_DIR:"
    (cd "$ORVEL_DIST_DIR" && ls -l "$deb" "$tarball" "$installer" "$zip" SHA256SUMS)
}

orvel_install_packages
package_build
package_all
