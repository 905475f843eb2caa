# Fuzzing of the state and preset reading. The harnesses need JUCE and the system's
# code compiled with clang and the sanitizers, so they are a project of their own
# (fuzz/), configured into <build>/fuzz and built once with the rest; its build is
# incremental afterwards. ctest runs each fuzzer for a bounded time, starting from
# the seed corpus and every input kept from earlier finds. Native test builds only.
option(ORVEL_BUILD_FUZZERS "Build the libFuzzer harnesses and run them as tests" ON)
set(ORVEL_FUZZ_SECONDS 60 CACHE STRING "How long ctest runs each fuzzer")
set(ORVEL_FUZZ_BUILD_JOBS 6 CACHE STRING "Parallel jobs for the fuzzers' own build")

if(ORVEL_BUILD_FUZZERS AND ORVEL_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING)
    find_program(ORVEL_FUZZ_CXX NAMES clang++-14 clang++ REQUIRED)
    find_program(ORVEL_FUZZ_CC NAMES clang-14 clang REQUIRED)

    include(ExternalProject)
    set(fuzz_dir ${CMAKE_BINARY_DIR}/fuzz)
    ExternalProject_Add(OrvelFuzzers
        SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
        BINARY_DIR ${fuzz_dir}
        CMAKE_ARGS
            -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DCMAKE_C_COMPILER=${ORVEL_FUZZ_CC}
            -DCMAKE_CXX_COMPILER=${ORVEL_FUZZ_CXX}
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${fuzz_dir} --parallel ${ORVEL_FUZZ_BUILD_JOBS}
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${fuzz_dir}/StateFuzzer ${fuzz_dir}/PresetFuzzer)

    foreach(kind state preset)
        if(kind STREQUAL "state")
            set(fuzzer StateFuzzer)
        else()
            set(fuzzer PresetFuzzer)
        endif()

        # New finds go to the build tree; the repository's seeds and regressions are only read.
        file(MAKE_DIRECTORY ${fuzz_dir}/work/${kind} ${fuzz_dir}/artifacts)
        add_test(NAME ${fuzzer}
            COMMAND ${fuzz_dir}/${fuzzer}
                -max_total_time=${ORVEL_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=4096
                -print_final_stats=1 -artifact_prefix=${fuzz_dir}/artifacts/${kind}-
                ${fuzz_dir}/work/${kind}
                ${PROJECT_SOURCE_DIR}/fuzz/corpus/${kind}
                ${PROJECT_SOURCE_DIR}/fuzz/regressions/${kind})
        set_tests_properties(${fuzzer} PROPERTIES LABELS fuzz TIMEOUT 600)
    endforeach()
endif()
