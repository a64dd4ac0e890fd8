# No test reads or writes the user's settings: each gets a configuration folder of its own
# (tests that start the program give it a fresh one of their own as well).
set(VHK_TEST_CONFIG_HOME ${CMAKE_BINARY_DIR}/tests/config-home)

# Every test labelled "threaded" with what it starts: all the ThreadSanitizer build has to build.
add_custom_target(vhk_threaded_tests)

# What every test executable shares. Test code is compiled without optimisation in every
# build type: that halves the compile time of the largest part of a build, and the code under
# test keeps the build's own flags.
function(vhk_test_target name labels)
    target_compile_options(${name} PRIVATE -O0)
    if("threaded" IN_LIST labels)
        add_dependencies(vhk_threaded_tests ${name})
    endif()
endfunction()

# vhk_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable, registered with CTest as one test. Label threaded code "threaded"
# so that the ThreadSanitizer build runs it.
function(vhk_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main
                                          Threads::Threads)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "unit;${ARG_LABELS}" TIMEOUT 300
                         ENVIRONMENT "XDG_CONFIG_HOME=${VHK_TEST_CONFIG_HOME}/${name}")
    vhk_test_target(${name} "${ARG_LABELS}")
endfunction()

# vhk_add_qttest(<name> SOURCES ... [LIBS ...] [LABELS ...] [RUNNER script])
# One Qt Test executable, run offscreen; with RUNNER, run by that script (given the
# executable), which sets up the display it needs.
function(vhk_add_qttest name)
    cmake_parse_arguments(ARG "" "RUNNER" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                             AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test Qt6::Widgets)
    set(environment "XDG_CONFIG_HOME=${VHK_TEST_CONFIG_HOME}/${name}")
    if(ARG_RUNNER)
        add_test(NAME ${name} COMMAND ${ARG_RUNNER} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
        list(APPEND environment "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "gui;${ARG_LABELS}" TIMEOUT 300
                                            ENVIRONMENT "${environment}")
    vhk_test_target(${name} "${ARG_LABELS}")
endfunction()
