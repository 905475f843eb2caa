# The system's own sources and the JUCE switches they are built with, in one place for
# the plug-in's shared code (top-level CMakeLists.txt) and the fuzzers' copy (fuzz/).
get_filename_component(ORVEL_ROOT_DIR ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

file(STRINGS ${ORVEL_ROOT_DIR}/VERSION ORVEL_VERSION LIMIT_COUNT 1)

# The engine: plain C++, no JUCE.
file(GLOB ORVEL_ENGINE_SOURCES CONFIGURE_DEPENDS ${ORVEL_ROOT_DIR}/engine/*.cpp)

# Everything the processor and the editor add on top of the engine.
file(GLOB ORVEL_SHARED_SOURCES CONFIGURE_DEPENDS
    ${ORVEL_ROOT_DIR}/common/*.cpp
    ${ORVEL_ROOT_DIR}/processor/*.cpp
    ${ORVEL_ROOT_DIR}/presets/*.cpp
    ${ORVEL_ROOT_DIR}/preferences/*.cpp
    ${ORVEL_ROOT_DIR}/gui/*.cpp)

# Binary data: the embedded font faces and the factory bank.
file(GLOB ORVEL_FONT_FILES CONFIGURE_DEPENDS ${ORVEL_ROOT_DIR}/resources/*.otf)
file(GLOB ORVEL_FACTORY_PRESETS CONFIGURE_DEPENDS ${ORVEL_ROOT_DIR}/presets/factory/*.qf)

# JUCE switches every build of the shared code uses; each build adds its own hosting ones.
set(ORVEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1) # tests pump the message loop; the plug-in never runs a modal loop

# The engine's arithmetic is defined operation by operation: keep the compiler from fusing
# multiplies and adds so every build renders the same samples. MSVC's /fp:precise (its
# default) already forbids contraction.
function(orvel_keep_float_operations target scope)
    if(NOT MSVC)
        target_compile_options(${target} ${scope} -ffp-contract=off)
    endif()
endfunction()

# The engine as a library of its own: it sees no JUCE header, so a JUCE include in
# engine/ fails to build.
function(orvel_add_engine_library name)
    add_library(${name} STATIC ${ORVEL_ENGINE_SOURCES})
    target_include_directories(${name} PUBLIC ${ORVEL_ROOT_DIR})
    target_compile_features(${name} PUBLIC cxx_std_17)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    orvel_keep_float_operations(${name} PUBLIC)

    if(NOT MSVC)
        target_compile_options(${name} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wsign-compare -Wsign-conversion
                                               -Wunused-parameter -Wzero-as-null-pointer-constant)
    endif()
endfunction()
