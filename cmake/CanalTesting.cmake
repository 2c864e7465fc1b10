# The tests and the benchmarks. BUILD_TESTING (from include(CTest), on by
# default) builds the tests; what they need (GoogleTest, Python 3) is looked
# for only then. The benchmarks are built with the tests when Google
# Benchmark is found, unless CANAL_BENCHMARKS is off.

option(CANAL_BENCHMARKS "Build the benchmarks with the tests when Google Benchmark is found" ON)
set(CANAL_BUILD_BENCHMARKS OFF)

if(BUILD_TESTING)
  set(canal_without_tests "or configure with -DBUILD_TESTING=OFF to build the programs without their tests")
  # GoogleTest: the installed package or, for a build for another machine
  # (CANAL_GTEST_SOURCE_DIR, /usr/src/googletest from libgtest-dev), built
  # here from its sources.
  set(CANAL_GTEST_SOURCE_DIR "" CACHE PATH
      "GoogleTest sources to build the tests with (a cross-build), instead of the installed package")
  if(CANAL_GTEST_SOURCE_DIR)
    if(NOT EXISTS ${CANAL_GTEST_SOURCE_DIR}/CMakeLists.txt)
      message(FATAL_ERROR "No GoogleTest sources in ${CANAL_GTEST_SOURCE_DIR}: install libgtest-dev "
                          "(scripts/install-dependencies installs it), ${canal_without_tests}.")
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${CANAL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest)
    if(NOT GTest_FOUND)
      message(FATAL_ERROR "The tests need GoogleTest: install libgtest-dev "
                          "(scripts/install-dependencies installs it), ${canal_without_tests}.")
    endif()
  endif()
  include(GoogleTest)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_FOUND)
    message(FATAL_ERROR "The tests need Python 3 (the reference model): install python3 "
                        "(scripts/install-dependencies installs it), ${canal_without_tests}.")
  endif()

  if(CANAL_BENCHMARKS)
    find_package(benchmark QUIET)
    if(benchmark_FOUND)
      set(CANAL_BUILD_BENCHMARKS ON)
      message(STATUS "Benchmarks: built (Google Benchmark ${benchmark_VERSION})")
    else()
      message(STATUS "Benchmarks: not built, Google Benchmark not found (install libbenchmark-dev)")
    endif()
  else()
    message(STATUS "Benchmarks: not built (CANAL_BENCHMARKS is off)")
  endif()
else()
  message(STATUS "Tests and benchmarks: not built (BUILD_TESTING is off)")
endif()

# A build for another machine (a toolchain file that sets
# CMAKE_CROSSCOMPILING_EMULATOR, as the arm64 and windows presets' do) runs
# its tests under the emulator (Wine for Windows): CANAL_EMULATED, also a
# definition of every test, lets the heavy tests run fewer cases there (the
# emulator is 5 to 20 times slower, Wine about half a second a process),
# never fewer kinds.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(CANAL_EMULATED ON)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " canal_emulator)
else()
  set(CANAL_EMULATED OFF)
endif()
# The bounds on a test's time are those of a native build times this factor,
# as the tests' own bounds on a child's (canal::test::bound): 10 under an
# emulator, 3 under the sanitizers.
if(CANAL_EMULATED)
  set(canal_test_slowness 10)
elseif(CANAL_SANITIZE)
  set(canal_test_slowness 3)
else()
  set(canal_test_slowness 1)
endif()

# canal_program_for_tests(<var> <executable>)
#
# Sets <var> to the path by which a test on this machine (a Python script,
# say) starts <executable> in a child process: the built program itself or,
# under emulation, a script next to it in the build folder that runs it under
# the emulator.
function(canal_program_for_tests var executable)
  if(NOT CANAL_EMULATED)
    set(${var} "$<TARGET_FILE:${executable}>" PARENT_SCOPE)
    return()
  endif()
  set(script ${CMAKE_BINARY_DIR}/${executable}-emulated)
  get_property(made GLOBAL PROPERTY canal_emulated_${executable})
  if(NOT made)
    file(GENERATE OUTPUT ${script}
         CONTENT "#!/bin/sh\nexec ${canal_emulator} \"$<TARGET_FILE:${executable}>\" \"$@\"\n"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY canal_emulated_${executable} ON)
  endif()
  set(${var} ${script} PARENT_SCOPE)
endfunction()

# The Windows build made on Linux runs its tests under Wine, which shows the
# build machine's root as drive Z:: the paths the tests are given carry it.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(canal_test_drive "Z:")
else()
  set(canal_test_drive "")
endif()

# The main of the tests: GoogleTest's, on Windows one that ends the process
# at once after the tests (tests/util/gtest_main_windows.cpp).
if(BUILD_TESTING AND WIN32)
  add_library(canal_gtest_main STATIC ${PROJECT_SOURCE_DIR}/tests/util/gtest_main_windows.cpp)
  target_link_libraries(canal_gtest_main PUBLIC GTest::gtest)
  set(canal_gtest_main canal_gtest_main)
else()
  set(canal_gtest_main GTest::gtest_main)
endif()

# canal_add_tests(<library>... [PREFIX <prefix>] [RUNS <executable>...] [TIMEOUT <seconds>]
#                 [POSIX_ONLY <name>...] [SCALAR_TOO <name>...] [EXCEPT <name>...])
#
# One test executable per *_test.cpp of the calling folder, named <prefix>
# and the file name (the prefix keeps apart the tests of folders that have
# files of the same name), linked with the libraries and GoogleTest. Every
# test knows the checkout as CANAL_SOURCE_DIR. The executables named after
# RUNS are the ones the tests run: they are built before the tests, which
# find each one's path as CANAL_<NAME>_EXE (canal: CANAL_EXE, canal-results:
# CANAL_RESULTS_EXE): under emulation the script of canal_program_for_tests,
# for Windows the program itself on drive Z:. TIMEOUT bounds each test in a
# native build, however ctest is run (a test property outlasts ctest's
# --timeout), and is longer by the suite's factor under an emulator or the
# sanitizers. A
# *_posix_test.cpp, and the tests named after POSIX_ONLY (file names without
# .cpp: they use signals, pseudo-terminals, pipes or fork), are not built for
# Windows; a *_windows_test.cpp is built for Windows only. The tests named
# after SCALAR_TOO run a second time, with the suffix .ScalarNodes, under
# CANAL_SCALAR_NODES=1: the interior nodes then go one at a time, also in the
# programs they start. The tests named after EXCEPT are left to the folder,
# which builds them otherwise. Does nothing when the tests are not built.
function(canal_add_tests)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX;TIMEOUT" "RUNS;POSIX_ONLY;SCALAR_TOO;EXCEPT")
  set(properties)
  set(timeoutProperty)
  if(arg_TIMEOUT)
    math(EXPR timeout "${arg_TIMEOUT} * ${canal_test_slowness}")
    set(properties PROPERTIES TIMEOUT ${timeout})
    set(timeoutProperty TIMEOUT ${timeout})
  endif()
  # Listing the tests starts the test program once (under the emulator).
  math(EXPR discovery "60 * ${canal_test_slowness}")
  set(definitions CANAL_SOURCE_DIR="${canal_test_drive}${PROJECT_SOURCE_DIR}")
  if(CANAL_EMULATED)
    list(APPEND definitions CANAL_EMULATED)
  endif()
  foreach(executable IN LISTS arg_RUNS)
    string(TOUPPER "${executable}_EXE" macro)
    string(MAKE_C_IDENTIFIER "${macro}" macro)
    if(WIN32)
      # The tests run under Wine too: they start the program themselves.
      set(path "${canal_test_drive}$<TARGET_FILE:${executable}>")
    else()
      canal_program_for_tests(path ${executable})
    endif()
    list(APPEND definitions ${macro}="${path}")
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    if(name IN_LIST arg_EXCEPT)
      continue()
    elseif(WIN32 AND (name MATCHES "_posix_test$" OR name IN_LIST arg_POSIX_ONLY))
      continue()
    elseif(NOT WIN32 AND name MATCHES "_windows_test$")
      continue()
    endif()
    set(name ${arg_PREFIX}${name})
    add_executable(${name} ${test})
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest ${canal_gtest_main})
    target_compile_definitions(${name} PRIVATE ${definitions})
    if(arg_RUNS)
      add_dependencies(${name} ${arg_RUNS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${discovery} ${properties})
    if(name IN_LIST arg_SCALAR_TOO)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT ${discovery} TEST_SUFFIX .ScalarNodes
                           PROPERTIES ${timeoutProperty} ENVIRONMENT CANAL_SCALAR_NODES=1)
    endif()
  endforeach()
endfunction()

# canal_add_benchmarks(<library>... [PREFIX <prefix>])
#
# One benchmark executable per *_bench.cpp of the calling folder, named as
# canal_add_tests names the tests, linked with the libraries and Google
# Benchmark. Does nothing when the benchmarks are not built.
function(canal_add_benchmarks)
  if(NOT CANAL_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX" "")
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_bench.cpp)
  foreach(bench IN LISTS benches)
    get_filename_component(name ${bench} NAME_WE)
    set(name ${arg_PREFIX}${name})
    add_executable(${name} ${bench})
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endfunction()
