# The tests and the benchmarks. BUILD_TESTING (from include(CTest), on by
# default) builds the tests; what they need (GoogleTest, Python 3) is looked
# for only then. The benchmarks are built with the tests when Google
# Benchmark is found, unless CANAL_BENCHMARKS is off.

option(CANAL_BENCHMARKS "Build the benchmarks with the tests when Google Benchmark is found" ON)
set(CANAL_BUILD_BENCHMARKS OFF)

if(BUILD_TESTING)
  set(canal_without_tests "or configure with -DBUILD_TESTING=OFF to build the programs without their tests")
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR "The tests need GoogleTest: install libgtest-dev "
                        "(scripts/install-dependencies installs everything), ${canal_without_tests}.")
  endif()
  include(GoogleTest)
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_FOUND)
    message(FATAL_ERROR "The tests need Python 3 (the reference model): install python3 "
                        "(scripts/install-dependencies installs everything), ${canal_without_tests}.")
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

# canal_add_tests(<library>... [PREFIX <prefix>] [RUNS <executable>...] [TIMEOUT <seconds>])
#
# One test executable per *_test.cpp of the calling folder, named <prefix>
# and the file name (the prefix keeps apart the tests of folders that have
# files of the same name), linked with the libraries and GoogleTest. Every
# test knows the checkout as CANAL_SOURCE_DIR. The executables named after
# RUNS are the ones the tests run: they are built before the tests, which
# find each one's path as CANAL_<NAME>_EXE (canal: CANAL_EXE, canal-results:
# CANAL_RESULTS_EXE). TIMEOUT bounds each test, however ctest is run (a
# test property outlasts ctest's --timeout). Does nothing when the tests are
# not built.
function(canal_add_tests)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PREFIX;TIMEOUT" "RUNS")
  set(properties)
  if(arg_TIMEOUT)
    set(properties PROPERTIES TIMEOUT ${arg_TIMEOUT})
  endif()
  set(definitions CANAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  foreach(executable IN LISTS arg_RUNS)
    string(TOUPPER "${executable}_EXE" macro)
    string(MAKE_C_IDENTIFIER "${macro}" macro)
    list(APPEND definitions ${macro}="$<TARGET_FILE:${executable}>")
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(name ${test} NAME_WE)
    set(name ${arg_PREFIX}${name})
    add_executable(${name} ${test})
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE ${definitions})
    if(arg_RUNS)
      add_dependencies(${name} ${arg_RUNS})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 ${properties})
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
