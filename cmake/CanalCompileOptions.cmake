# The compiler options of every target of the project.

# Warnings are shown in every build; they stop the build only where the
# project's own developers and CI want them to (the developer presets, every
# preset but `default`, turn CANAL_WERROR on; .ci/run fails on a warning of
# the default build). A distribution or a user building with another
# compiler or other flags, or with the default preset, gets the warnings,
# not a failed build.
option(CANAL_WERROR "Treat compiler warnings as errors" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${CANAL_WERROR})
add_compile_options(-Wall -Wextra)

# The numbers are the interface: no contraction into fused multiply-adds, no
# fast-math, no host-specific instruction sets. The run finds invalid,
# divide-by-zero and overflow from the floating-point flags (textio/fpmath),
# so the operations must raise them where the source has them and not be moved
# across the look at the flags: GCC keeps them by default, Clang only with
# -ftrapping-math (without it a comparison with a NaN need not raise invalid
# under Clang). WebAssembly has no flags to keep: the web build replays
# every piece instead (textio/fpmath.hpp), and its Clang refuses the option.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(NOT EMSCRIPTEN)
  add_compile_options(-ftrapping-math)
endif()

option(CANAL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CANAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
