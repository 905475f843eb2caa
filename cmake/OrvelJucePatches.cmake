# JUCE's VST3 wrapper as Debian ships it, with the fixes in cmake/juce-patches/: the
# wrapper's folder is copied into the build tree, the patches are applied to the copy and
# the VST3 target compiles the copy. Debian's own files stay as they are, and a patch that
# no longer applies (another JUCE) stops the configuration instead of building without it.
find_program(ORVEL_PATCH_PROGRAM patch REQUIRED)

function(orvel_patch_juce_vst3_wrapper)
    set(target juce_audio_plugin_client_VST3)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(original "")

    foreach(source IN LISTS sources)
        if(source MATCHES "/juce_audio_plugin_client_VST3\\.cpp$")
            set(original "${source}")
        endif()
    endforeach()

    if(NOT original)
        message(FATAL_ERROR "JUCE's VST3 wrapper source not found in ${target}: ${sources}")
    endif()

    get_filename_component(client "${original}" DIRECTORY)
    set(root "${CMAKE_BINARY_DIR}/juce-patched")
    set(copy "${root}/juce_audio_plugin_client")
    file(REMOVE_RECURSE "${root}")
    file(COPY "${client}/VST3" "${client}/utility" "${original}" DESTINATION "${copy}")

    # The patches are written against LF line ends; Debian's file has CRLF.
    set(wrapper "${copy}/VST3/juce_VST3_Wrapper.cpp")
    file(READ "${wrapper}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${wrapper}" "${text}")

    file(GLOB patches "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce-patches/*.patch")
    list(FILTER patches EXCLUDE REGEX "/2[0-9]-[^/]*\\.patch$") # the LV2 wrapper's
    list(SORT patches)

    foreach(patch IN LISTS patches)
        execute_process(COMMAND "${ORVEL_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -d "${root}" -i "${patch}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to JUCE's VST3 wrapper (${original}):\n${output}")
        endif()
    endforeach()

    list(TRANSFORM sources REPLACE "^${original}$" "${copy}/juce_audio_plugin_client_VST3.cpp")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches} "${original}")
endfunction()

# The LV2 wrapper likewise, with the patches numbered 20 to 29, in a copy of its own: the
# copy holds the utility folder too, and the patches point the wrapper at the copy's
# message thread.
function(orvel_patch_juce_lv2_wrapper)
    set(target juce_audio_plugin_client_LV2)
    if(NOT TARGET ${target})
        return()
    endif()

    get_target_property(sources ${target} INTERFACE_SOURCES)
    set(original "")

    foreach(source IN LISTS sources)
        if(source MATCHES "/juce_audio_plugin_client_LV2\\.cpp$")
            set(original "${source}")
        endif()
    endforeach()

    if(NOT original)
        message(FATAL_ERROR "JUCE's LV2 wrapper source not found in ${target}: ${sources}")
    endif()

    get_filename_component(client "${original}" DIRECTORY)
    set(root "${CMAKE_BINARY_DIR}/juce-patched-lv2")
    set(copy "${root}/juce_audio_plugin_client")
    file(REMOVE_RECURSE "${root}")
    file(COPY "${client}/LV2" "${client}/utility" "${original}" DESTINATION "${copy}")

    # The patches are written against LF line ends; some of Debian's files have CRLF.
    file(GLOB_RECURSE copied "${copy}/*")
    foreach(file IN LISTS copied)
        file(READ "${file}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${file}" "${text}")
    endforeach()

    file(GLOB patches "${CMAKE_CURRENT_SOURCE_DIR}/cmake/juce-patches/2[0-9]-*.patch")
    list(SORT patches)

    foreach(patch IN LISTS patches)
        execute_process(COMMAND "${ORVEL_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch -d "${root}" -i "${patch}"
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${patch} does not apply to JUCE's LV2 wrapper (${original}):\n${output}")
        endif()
    endforeach()

    list(TRANSFORM sources REPLACE "^${original}$" "${copy}/juce_audio_plugin_client_LV2.cpp")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches} "${original}")
endfunction()
