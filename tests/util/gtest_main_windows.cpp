// The main of the test programs on Windows: GoogleTest's, except that the
// process ends at once with the tests' status after its output is flushed.
// Under Wine a test program that returned from main now and then never
// ended: every test had passed and printed so, and the exit of the runtime
// hung until ctest's time limit.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    return status;
}
