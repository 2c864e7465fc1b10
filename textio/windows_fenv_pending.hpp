#pragma once
// TEMPORARY (windows branch): the MinGW C runtime has no fedisableexcept,
// which startFloatingPoint calls to mask every floating-point exception. This
// header, forced into fpmath.cpp by textio/CMakeLists.txt on Windows only,
// masks them with the runtime's own control word. Remove it, and its line in
// textio/CMakeLists.txt, once fpmath.cpp masks the exceptions portably.

#include <float.h>

#include <cfenv>

inline int fedisableexcept(int) {
    _controlfp(_MCW_EM, _MCW_EM);
    return 0;
}
