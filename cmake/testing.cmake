# What the tests need from the build machine.
#
# GoogleTest: the installed package or, for a build for another machine
# (CANAL_GTEST_SOURCE_DIR, /usr/src/googletest from libgtest-dev), built here
# from its sources.
#
# CANAL_EXE_FOR_TESTS: the program as the tests start it. For another
# machine, a script next to the program that runs it under the emulator, so
# that a test that starts the program in a child process starts it there.
if(CANAL_GTEST_SOURCE_DIR)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CANAL_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  set(CANAL_EXE_FOR_TESTS ${CMAKE_BINARY_DIR}/canal-emulated)
  file(GENERATE OUTPUT ${CANAL_EXE_FOR_TESTS}
       CONTENT "#!/bin/sh\nexec ${emulator} \"$<TARGET_FILE:canal>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Heavy tests run fewer cases under the emulator (5 to 20 times slower).
  set(CANAL_EMULATED ON)
else()
  set(CANAL_EXE_FOR_TESTS $<TARGET_FILE:canal>)
  set(CANAL_EMULATED OFF)
endif()
