# The CLAP headers (plain C, MIT licence): Debian ships no package of them, but its
# qtractor source package carries a copy. They are fetched into the build tree at
# configure time, through an apt configuration of the build tree's own so the machine's
# apt set-up stays as it is (as scripts/windows-deps.sh fetches the Windows libraries),
# and nothing of them is kept in the repository. ORVEL_CLAP_SDK_DIR names a folder
# holding include/clap/clap.h instead, for a CLAP SDK from elsewhere.
#
# Defines the INTERFACE target orvel_clap_headers, whose include folder holds clap/clap.h.

set(ORVEL_CLAP_SDK_DIR "" CACHE PATH "A CLAP SDK folder holding include/clap/clap.h; empty fetches the headers from Debian's qtractor source package")

# The package whose source carries the headers, and the folder in its source tree.
set(ORVEL_CLAP_SOURCE_PACKAGE qtractor)
set(ORVEL_CLAP_SOURCE_SUBDIR src/clap)

# The major version whose ABI the wrapper is written against, and the oldest minor.
set(ORVEL_CLAP_REQUIRED_MAJOR 1)
set(ORVEL_CLAP_REQUIRED_MINOR 1)

# MAJOR.MINOR.REVISION from a clap/version.h.
function(orvel_clap_header_version version_header out_var)
    file(READ "${version_header}" text)
    foreach(part MAJOR MINOR REVISION)
        if(NOT text MATCHES "#define CLAP_VERSION_${part}[ (]+(uint32_t\\)[ ]*)?([0-9]+)")
            message(FATAL_ERROR "${version_header} gives no CLAP_VERSION_${part}")
        endif()
        set(${part} ${CMAKE_MATCH_2})
    endforeach()
    set(${out_var} "${MAJOR}.${MINOR}.${REVISION}" PARENT_SCOPE)
endfunction()

function(orvel_clap_check_version version source)
    string(REPLACE "." ";" parts "${version}")
    list(GET parts 0 major)
    list(GET parts 1 minor)
    if(NOT major EQUAL ORVEL_CLAP_REQUIRED_MAJOR OR minor LESS ORVEL_CLAP_REQUIRED_MINOR)
        message(FATAL_ERROR "The CLAP headers in ${source} are version ${version}; "
                            "the wrapper needs ${ORVEL_CLAP_REQUIRED_MAJOR}.${ORVEL_CLAP_REQUIRED_MINOR} or a later ${ORVEL_CLAP_REQUIRED_MAJOR}.x")
    endif()
endfunction()

function(orvel_clap_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        string(REPLACE ";" " " command "${ARGN}")
        message(FATAL_ERROR "Fetching the CLAP headers: '${command}' failed:\n${output}")
    endif()
endfunction()

# Downloads the source package (apt checks it against the signed index) and unpacks the
# headers, their licence and the change log that states their version.
function(orvel_clap_fetch destination)
    set(work "${CMAKE_BINARY_DIR}/clap-sdk-fetch")
    set(apt "${work}/apt")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${apt}/sources.list.d" "${apt}/lists/partial" "${apt}/cache/archives/partial" "${work}/source")

    file(STRINGS /etc/os-release codename_line REGEX "^VERSION_CODENAME=")
    string(REGEX REPLACE "^VERSION_CODENAME=\"?([^\"]*)\"?$" "\\1" codename "${codename_line}")
    find_program(ORVEL_APT_GET apt-get REQUIRED)
    execute_process(COMMAND ${ORVEL_APT_GET} indextargets --format "$(REPO_URI) $(RELEASE)" "Created-By: Packages"
                    OUTPUT_VARIABLE targets RESULT_VARIABLE result)
    set(signed "")
    if(EXISTS /usr/share/keyrings/debian-archive-keyring.gpg)
        set(signed "[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] ")
    endif()
    set(sources "")
    string(REPLACE "\n" ";" targets "${targets}")
    list(REMOVE_DUPLICATES targets)
    foreach(target IN LISTS targets)
        if(target MATCHES "^([^ ]+) ${codename}$")
            string(APPEND sources "deb-src ${signed}${CMAKE_MATCH_1} ${codename} main\n")
        endif()
    endforeach()
    if(sources STREQUAL "")
        message(FATAL_ERROR "No apt source for '${codename}' is configured, so the CLAP headers cannot be fetched; "
                            "set ORVEL_CLAP_SDK_DIR to a CLAP SDK, or ORVEL_BUILD_CLAP=OFF")
    endif()
    file(WRITE "${apt}/sources.list" "${sources}")

    set(options
        -o "Dir::Etc::SourceList=${apt}/sources.list"
        -o "Dir::Etc::SourceParts=${apt}/sources.list.d"
        -o "Dir::State::Lists=${apt}/lists"
        -o "Dir::Cache=${apt}/cache"
        -o "APT::Sandbox::User=root")
    message(STATUS "Fetching the CLAP headers from Debian's ${ORVEL_CLAP_SOURCE_PACKAGE} source package")
    orvel_clap_run(${ORVEL_APT_GET} ${options} update)
    execute_process(COMMAND ${ORVEL_APT_GET} ${options} source --download-only ${ORVEL_CLAP_SOURCE_PACKAGE}
                    WORKING_DIRECTORY "${work}/source" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Fetching the CLAP headers: apt-get source ${ORVEL_CLAP_SOURCE_PACKAGE} failed:\n${output}")
    endif()

    file(GLOB dsc "${work}/source/${ORVEL_CLAP_SOURCE_PACKAGE}_*.dsc")
    file(GLOB orig "${work}/source/${ORVEL_CLAP_SOURCE_PACKAGE}_*.orig.tar.*")
    list(LENGTH orig count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "Fetching the CLAP headers: no single upstream tarball in ${work}/source")
    endif()
    file(STRINGS "${dsc}" package_version REGEX "^Version: ")
    string(REGEX REPLACE "^Version: " "" package_version "${package_version}")

    file(ARCHIVE_EXTRACT INPUT "${orig}" DESTINATION "${work}/unpacked"
         PATTERNS "*/${ORVEL_CLAP_SOURCE_SUBDIR}/include/*" "*/${ORVEL_CLAP_SOURCE_SUBDIR}/LICENSE"
                  "*/${ORVEL_CLAP_SOURCE_SUBDIR}/ChangeLog.md")
    file(GLOB unpacked "${work}/unpacked/*/${ORVEL_CLAP_SOURCE_SUBDIR}")
    if(NOT EXISTS "${unpacked}/include/clap/clap.h")
        message(FATAL_ERROR "The ${ORVEL_CLAP_SOURCE_PACKAGE} ${package_version} source holds no ${ORVEL_CLAP_SOURCE_SUBDIR}/include/clap/clap.h")
    endif()

    # The copy claims its version at the top of its change log ("# Changes in 1.1.6");
    # the header must say the same, or the copy is a mix of two releases.
    orvel_clap_header_version("${unpacked}/include/clap/version.h" header_version)
    file(STRINGS "${unpacked}/ChangeLog.md" claimed REGEX "^# Changes in [0-9]+\\.[0-9]+\\.[0-9]+" LIMIT_COUNT 1)
    string(REGEX REPLACE "^# Changes in ([0-9.]+).*" "\\1" claimed "${claimed}")
    if(NOT claimed STREQUAL header_version)
        message(FATAL_ERROR "The CLAP headers of ${ORVEL_CLAP_SOURCE_PACKAGE} ${package_version} say version "
                            "${header_version} in clap/version.h but ${claimed} in their change log")
    endif()
    orvel_clap_check_version("${header_version}" "${ORVEL_CLAP_SOURCE_PACKAGE} ${package_version}")

    file(REMOVE_RECURSE "${destination}")
    file(COPY "${unpacked}/include" "${unpacked}/LICENSE" "${unpacked}/ChangeLog.md" DESTINATION "${destination}")
    file(WRITE "${destination}/SOURCE" "${ORVEL_CLAP_SOURCE_PACKAGE} ${package_version}\n")
    file(REMOVE_RECURSE "${work}")
    message(STATUS "CLAP headers ${header_version} from ${ORVEL_CLAP_SOURCE_PACKAGE} ${package_version}")
endfunction()

function(orvel_add_clap_headers)
    if(ORVEL_CLAP_SDK_DIR)
        set(sdk "${ORVEL_CLAP_SDK_DIR}")
        if(NOT EXISTS "${sdk}/include/clap/clap.h")
            message(FATAL_ERROR "ORVEL_CLAP_SDK_DIR (${sdk}) holds no include/clap/clap.h")
        endif()
        orvel_clap_header_version("${sdk}/include/clap/version.h" version)
        orvel_clap_check_version("${version}" "${sdk}")
    else()
        # Fetched once per build tree; a later configure finds them there.
        set(sdk "${CMAKE_BINARY_DIR}/clap-sdk")
        if(NOT EXISTS "${sdk}/SOURCE")
            orvel_clap_fetch("${sdk}")
        endif()
    endif()

    # Other build trees of this source (the Windows cross-build, the sanitizer's) take the
    # same folder as their ORVEL_CLAP_SDK_DIR instead of fetching again.
    set(ORVEL_CLAP_HEADERS_FOLDER "${sdk}" CACHE INTERNAL "The CLAP SDK folder of this build")

    add_library(orvel_clap_headers INTERFACE)
    target_include_directories(orvel_clap_headers SYSTEM INTERFACE "${sdk}/include")
endfunction()

orvel_add_clap_headers()
