# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# ORVEL_MINGW_PREFIX names the folder holding the static libraries built for
# this target (scripts/windows-deps.sh); find_* and pkg-config look there and
# in the toolchain's own sysroot, and never in the build machine's libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORVEL_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVEL_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVEL_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVEL_MINGW_HOST}-windres)
set(CMAKE_AR ${ORVEL_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${ORVEL_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

if(NOT ORVEL_MINGW_PREFIX AND DEFINED ENV{ORVEL_MINGW_PREFIX})
    set(ORVEL_MINGW_PREFIX "$ENV{ORVEL_MINGW_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVEL_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVEL_MINGW_HOST})
if(ORVEL_MINGW_PREFIX)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${ORVEL_MINGW_PREFIX}")
    set(ENV{PKG_CONFIG_LIBDIR} "${ORVEL_MINGW_PREFIX}/lib/pkgconfig:${ORVEL_MINGW_PREFIX}/share/pkgconfig:/usr/${ORVEL_MINGW_HOST}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/${ORVEL_MINGW_HOST}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages come from the target's prefix first; JUCE's CMake support (and its
# native juceaide) is found among the build machine's packages.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The DLL and the executables import nothing but Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs JUCE's CMake package under the build machine's multiarch folder,
# which a cross-build does not search by itself.
if(NOT JUCE_DIR)
    file(GLOB ORVEL_NATIVE_JUCE_DIRS /usr/lib/*/cmake/JUCE-* /usr/lib/cmake/JUCE-*)
    if(ORVEL_NATIVE_JUCE_DIRS)
        list(GET ORVEL_NATIVE_JUCE_DIRS 0 ORVEL_NATIVE_JUCE_DIR)
        set(JUCE_DIR "${ORVEL_NATIVE_JUCE_DIR}" CACHE PATH "JUCE's CMake package" FORCE)
    endif()
endif()

# Tests run under Wine, in a prefix of their own inside the build folder (Wine
# writes several hundred megabytes there on first start).
find_program(ORVEL_WINE wine)
if(ORVEL_WINE)
    set(ORVEL_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The Wine prefix the tests run in")
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${ORVEL_WINE_PREFIX} WINEARCH=win64 WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml= ${ORVEL_WINE})
endif()
