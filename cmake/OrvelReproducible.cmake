# Builds of one commit are the same bytes wherever and whenever they are made.
#
# Paths: the source and build folders are mapped to fixed names in everything the
# compiler writes (__FILE__, debug info), so the folder a build is made in leaves no trace.
#
# Time: JUCE's Time::getCompilationDate reads __DATE__ and __TIME__, which GCC takes from
# SOURCE_DATE_EPOCH when it is set. The compiler gets the time of the commit that set
# the version: it changes only when VERSION does, so an ordinary commit rebuilds nothing
# more than it touches (the environment's SOURCE_DATE_EPOCH, which package.sh sets to
# the last commit's time for the archives, would change the command of every file).
# The linker's build ID is a hash of the output, so it follows once the input is fixed.
execute_process(COMMAND git -C "${CMAKE_CURRENT_SOURCE_DIR}" log -1 --format=%ct -- VERSION
    OUTPUT_VARIABLE ORVEL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE orvel_git_result ERROR_QUIET)
if(NOT orvel_git_result EQUAL 0 OR ORVEL_SOURCE_DATE_EPOCH STREQUAL "")
    # Outside a git checkout: the version file's own time.
    file(TIMESTAMP "${CMAKE_CURRENT_SOURCE_DIR}/VERSION" ORVEL_SOURCE_DATE_EPOCH "%s" UTC)
endif()

foreach(language C CXX)
    set(CMAKE_${language}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ORVEL_SOURCE_DATE_EPOCH})
endforeach()

add_compile_options(
    "-ffile-prefix-map=${CMAKE_CURRENT_SOURCE_DIR}=."
    "-ffile-prefix-map=${CMAKE_CURRENT_BINARY_DIR}=build")

if(MINGW)
    # A PE header holds the link time unless told otherwise.
    add_link_options(-Wl,--no-insert-timestamp)
endif()
