# The compiler options of every target of the project.

# Warnings are shown in every build; they stop the build only where the
# project's own developers and CI want them to (the presets and .ci/run turn
# CANAL_WERROR on). A distribution or a user building with another compiler
# or other flags gets the warnings, not a failed build.
option(CANAL_WERROR "Treat compiler warnings as errors" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${CANAL_WERROR})
add_compile_options(-Wall -Wextra)

# The numbers are the interface: no contraction into fused multiply-adds, no
# fast-math, no host-specific instruction sets. The run traps invalid,
# divide-by-zero and overflow (textio/fpmath), so the floating-point
# exceptions must happen where the source has them: GCC keeps them by default,
# Clang only with -ftrapping-math (without it a comparison with a NaN does not
# trap under Clang).
add_compile_options(-ffp-contract=off -fno-fast-math -ftrapping-math)

option(CANAL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(CANAL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
