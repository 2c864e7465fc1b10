# The web build: canal compiled to WebAssembly by Debian's emscripten (package
# emscripten), for the page in web/ and for Node (`node canal.js`), whose runs
# the tests compare byte for byte with this machine's program. The tests run
# here under Node (the emulator), and in Chromium.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE canal_emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE canal_emscripten_missing)
if(canal_emscripten_missing OR NOT EXISTS "${canal_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "The web build needs emscripten: install the package emscripten "
                      "(scripts/install-dependencies installs it).")
endif()
include(${canal_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# What its C++ library lacks of C++20, under the standard's names, in front of
# every C++ source of this build alone.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/../web/compat/library_gaps.hpp")
