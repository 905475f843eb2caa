#!/usr/bin/env bash
# Builds the libraries the Windows cross-build needs and Debian ships no MinGW
# build of: static, from Debian's own source packages, into a prefix under the
# build folder. Each library is built once; a stamp file keeps it cached.
# Sourced by build-windows.sh after setup.sh.
set -euo pipefail

ORVEL_WINDOWS_DEPS_DIR="${ORVEL_WINDOWS_DEPS_DIR:-$ORVEL_BUILD_DIR/windows-deps}"
ORVEL_MINGW_PREFIX="$ORVEL_WINDOWS_DEPS_DIR/prefix"

# A private apt configuration that lists the sources of the distribution this
# machine installs from, so the machine's own apt state is left as it is.
orvel_windows_apt_options()
{
    local apt_dir="$ORVEL_WINDOWS_DEPS_DIR/apt"
    local options=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    if [ ! -f "$apt_dir/lists/.ready" ]; then
        mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
        local codename
        codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
        local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
        local signed=""
        [ -f "$keyring" ] && signed="[signed-by=$keyring] "
        apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' | sort -u |
            while read -r uri release; do
                if [ "$release" = "$codename" ]; then
                    echo "deb-src ${signed}$uri $codename main"
                fi
            done > "$apt_dir/sources.list"
        if [ ! -s "$apt_dir/sources.list" ]; then
            echo "No apt source for $codename is configured; cannot fetch library sources" >&2
            return 1
        fi
        apt-get "${options[@]}" update >&2
        touch "$apt_dir/lists/.ready"
    fi
    printf '%s\n' "${options[@]}"
}

orvel_windows_fetch_source()
{
    local package="$1"
    local sources_dir="$ORVEL_WINDOWS_DEPS_DIR/sources"
    local stamp="$sources_dir/$package.fetched"
    if [ -f "$stamp" ]; then
        return
    fi
    local options
    mapfile -t options < <(orvel_windows_apt_options)
    rm -rf "${sources_dir:?}/$package"
    mkdir -p "$sources_dir/$package"
    (cd "$sources_dir/$package" && apt-get "${options[@]}" source "$package" >&2)
    touch "$stamp"
}

# The unpacked source tree of a fetched package (apt-get source makes one folder).
orvel_windows_source_dir()
{
    find "$ORVEL_WINDOWS_DEPS_DIR/sources/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

orvel_windows_cmake_configure()
{
    local name="$1" source="$2"
    shift 2
    local build="$ORVEL_WINDOWS_DEPS_DIR/build/$name"
    rm -rf "$build"
    cmake -S "$source" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ORVEL_ROOT/cmake/MinGW-w64.cmake" \
        -DORVEL_MINGW_PREFIX="$ORVEL_MINGW_PREFIX" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$ORVEL_MINGW_PREFIX" \
        -DCMAKE_PREFIX_PATH="$ORVEL_MINGW_PREFIX" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" >&2
}

orvel_windows_cmake_install()
{
    local build="$ORVEL_WINDOWS_DEPS_DIR/build/$1"
    cmake --build "$build" -j "$(orvel_jobs)" >&2
    cmake --install "$build" >&2
}

orvel_windows_cmake_library()
{
    orvel_windows_cmake_configure "$@"
    orvel_windows_cmake_install "$1"
}

# Adds compile flags a static build needs to a library's pkg-config file.
orvel_windows_add_pc_cflags()
{
    local pc="$ORVEL_MINGW_PREFIX/lib/pkgconfig/$1.pc"
    grep -q -- "$2" "$pc" || sed -i "s|^Cflags:\(.*\)|Cflags:\1 $2|" "$pc"
}

orvel_windows_build_library()
{
    local package="$1"
    local stamp="$ORVEL_MINGW_PREFIX/.built-$package"
    [ -f "$stamp" ] && return
    orvel_windows_fetch_source "$package"
    local source
    source="$(orvel_windows_source_dir "$package")"
    echo "Building $package for Windows" >&2
    case "$package" in
        libpng1.6)
            orvel_windows_cmake_library "$package" "$source" \
                -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
            ;;
        libjpeg-turbo)
            orvel_windows_cmake_library "$package" "$source" \
                -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
            # JUCE reads the library's internal declarations (JPEG_INTERNALS).
            install -m 644 "$source/jpegint.h" "$ORVEL_MINGW_PREFIX/include/"
            # Declare 'boolean' whether or not windows.h came first: JUCE includes
            # the header inside a namespace after windows.h and names the type there.
            sed -i 's|^#ifndef __RPCNDR_H__.*|#if 1 /* declared even after windows.h */|' \
                "$ORVEL_MINGW_PREFIX/include/jconfig.h"
            ;;
        libogg)
            orvel_windows_cmake_library "$package" "$source" -DINSTALL_DOCS=OFF
            ;;
        libvorbis)
            orvel_windows_cmake_library "$package" "$source"
            ;;
        flac)
            orvel_windows_cmake_library "$package" "$source" \
                -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF \
                -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON \
                -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF # they would need MinGW's libssp at every link
            orvel_windows_add_pc_cflags flac -DFLAC__NO_DLL
            ;;
        expat)
            orvel_windows_cmake_configure "$package" "$source/expat" \
                -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
                -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
            # Debian's patches test 'XML_DTD == 1', as its own (autotools) build defines it.
            sed -i 's|^#define XML_DTD$|#define XML_DTD 1|' \
                "$ORVEL_WINDOWS_DEPS_DIR/build/$package/expat_config.h"
            orvel_windows_cmake_install "$package"
            orvel_windows_add_pc_cflags expat -DXML_STATIC
            ;;
        googletest)
            orvel_windows_cmake_library "$package" "$source" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
            ;;
    esac
    touch "$stamp"
}

orvel_windows_build_dependencies()
{
    local package
    for package in libpng1.6 libjpeg-turbo libogg libvorbis flac expat googletest; do
        orvel_windows_build_library "$package"
    done
}
