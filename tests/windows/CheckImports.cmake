cmake_minimum_required(VERSION 3.22)
# Fails when a Windows binary imports a DLL that Windows itself does not provide:
# a MinGW runtime DLL or a library linked dynamically by mistake. A DLL counts as
# Windows' own when the Wine prefix's system folder has it and neither the
# toolchain nor the libraries built for it ship a DLL of that name (Wine brings
# some, zlib1.dll among them, that Windows does not).
# -DOBJDUMP=<tool> -DSYSTEM_DIR=<system32> -DTOOLCHAIN_DIRS=<dir;...> -DBINARIES=<file;...>
set(toolchain_dlls)
foreach(dir IN LISTS TOOLCHAIN_DIRS)
    file(GLOB_RECURSE found "${dir}/*.dll")
    foreach(path IN LISTS found)
        get_filename_component(name "${path}" NAME)
        string(TOLOWER "${name}" name)
        list(APPEND toolchain_dlls "${name}")
    endforeach()
endforeach()
if(NOT toolchain_dlls)
    message(FATAL_ERROR "no DLL found among the toolchain's files: ${TOOLCHAIN_DIRS}")
endif()

foreach(binary IN LISTS BINARIES)
    execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE headers RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot read ${binary}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
    if(NOT imports)
        message(FATAL_ERROR "${binary} lists no imported DLL: not a Windows binary?")
    endif()
    foreach(import IN LISTS imports)
        string(REPLACE "DLL Name: " "" dll "${import}")
        string(TOLOWER "${dll}" dll)
        if(NOT EXISTS "${SYSTEM_DIR}/${dll}" OR dll IN_LIST toolchain_dlls)
            message(FATAL_ERROR "${binary} imports ${dll}, which Windows does not provide")
        endif()
    endforeach()
endforeach()
