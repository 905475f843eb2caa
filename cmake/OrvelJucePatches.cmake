# JUCE's modules as Debian ships them, with the fixes in cmake/juce-patches/: each module a
# patch names (its paths start with the module's folder) is copied whole into the build
# tree, the patches are applied to the copies, and the module's sources compile from the
# copy in every target that links the module. Debian's own files stay as they are, and a
# patch that no longer applies (another JUCE) stops the configuration instead of building
# without it. A whole module is copied so that its headers, reached by relative and by
# <module/...> paths alike, are one file each: clang, unlike GCC, does not merge two
# copies of a header under #pragma once.
find_program(ORVEL_PATCH_PROGRAM patch REQUIRED)
set(ORVEL_JUCE_PATCHES_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")

function(orvel_patch_juce_modules)
    get_target_property(core_includes juce_core INTERFACE_INCLUDE_DIRECTORIES)
    set(modules_dir "")

    foreach(dir IN LISTS core_includes)
        if(EXISTS "${dir}/juce_core/juce_core.h")
            set(modules_dir "${dir}")
        endif()
    endforeach()

    if(NOT modules_dir)
        message(FATAL_ERROR "JUCE's module folder not found in juce_core's include directories: ${core_includes}")
    endif()

    set(root "${CMAKE_BINARY_DIR}/juce-patched")
    file(REMOVE_RECURSE "${root}")

    file(GLOB patches "${ORVEL_JUCE_PATCHES_DIR}/*.patch")
    list(SORT patches)
    set(modules "")
    set(patched_files "")

    foreach(patch IN LISTS patches)
        file(STRINGS "${patch}" targets REGEX "^\\+\\+\\+ b/")

        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" path "${line}")
            string(REGEX REPLACE "/.*$" "" module "${path}")
            list(APPEND modules "${module}")
            list(APPEND patched_files "${path}")
        endforeach()
    endforeach()

    list(REMOVE_DUPLICATES modules)
    list(REMOVE_DUPLICATES patched_files)

    foreach(module IN LISTS modules)
        if(NOT IS_DIRECTORY "${modules_dir}/${module}")
            message(FATAL_ERROR "a patch in cmake/juce-patches names ${module}, which is no JUCE module in ${modules_dir}")
        endif()

        file(COPY "${modules_dir}/${module}" DESTINATION "${root}")
    endforeach()

    # The patches are written against LF line ends; Debian's files have CRLF.
    foreach(path IN LISTS patched_files)
        if(EXISTS "${root}/${path}")
            file(READ "${root}/${path}" text)
            string(REPLACE "\r\n" "\n" text "${text}")
            file(WRITE "${root}/${path}" "${text}")
        endif()
    endforeach()

    foreach(patch IN LISTS patches)
        execute_process(COMMAND "${ORVEL_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -d "${root}" -i "${patch}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to JUCE's modules (${modules_dir}):\n${output}")
        endif()
    endforeach()

    # Every JUCE target (those so far are JUCE's own) whose sources lie in a patched module
    # compiles the copy instead.
    get_property(juce_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)

    foreach(target IN LISTS juce_targets)
        get_target_property(sources ${target} INTERFACE_SOURCES)

        if(sources)
            foreach(module IN LISTS modules)
                list(TRANSFORM sources REPLACE "^${modules_dir}/${module}/" "${root}/${module}/")
            endforeach()

            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
        endif()
    endforeach()

    # A target that includes a patched module's headers by <module/...> paths (the VST3
    # wrapper includes juce_VST3Common.h so) puts this folder first among its includes.
    set(ORVEL_PATCHED_JUCE_DIR "${root}" PARENT_SCOPE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})
endfunction()
