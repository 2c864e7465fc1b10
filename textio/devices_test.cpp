/*
 * Runs a table of file names through findDevice and compares the kind and system name of each
 * result; the flag that sets USER apart from CON is checked once, after the table.
 */
#include "textio/devices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canal {
namespace {

struct DeviceCase {
    const char* name;
    DeviceKind kind;
    // Empty where findDevice leaves the pointer null.
    std::string systemName;
};

TEST(FindDevice, KnowsTheNamesWithTheirExtensionRules) {
    // The name is split at its last dot: "user." has nothing after it and still matches USER,
    // while "NUL.a.b" leaves the base "NUL.a", whose five characters fail the length test.
    const std::vector<DeviceCase> cases = {
        {"CON", DeviceKind::StandardOutput, ""},
        {"con.txt", DeviceKind::StandardOutput, ""},
        {"USER", DeviceKind::StandardOutput, ""},
        {"user.txt", DeviceKind::None, ""},
        {"user.", DeviceKind::StandardOutput, ""},
        {"ERR", DeviceKind::StandardError, ""},
        {"Err.log", DeviceKind::None, ""},
        {"nul", DeviceKind::System, "NUL"},
        {"NUL.TXT", DeviceKind::System, "NUL"},
        {"AUX", DeviceKind::System, "COM1"},
        {"aux.dat", DeviceKind::System, "COM1"},
        {"LINE", DeviceKind::System, "COM1"},
        {"line.dat", DeviceKind::None, ""},
        {"COM1", DeviceKind::System, "COM1"},
        {"com4.x", DeviceKind::System, "COM4"},
        {"LPT1", DeviceKind::System, "LPT1"},
        {"lpt4", DeviceKind::System, "LPT4"},
        {"lpt1.txt", DeviceKind::None, ""},
        {"PRN.out", DeviceKind::System, "PRN"},
        {"COM5", DeviceKind::None, ""},
        {"NULL", DeviceKind::None, ""},
        {"NU", DeviceKind::None, ""},
        {"dir/NUL", DeviceKind::None, ""},
        {"a.NUL", DeviceKind::None, ""},
        {"NUL.a.b", DeviceKind::None, ""},
        {"RESULTS.TXT", DeviceKind::None, ""},
    };
    for (const DeviceCase& c : cases) {
        Device device = findDevice(c.name);
        EXPECT_EQ(device.kind, c.kind) << c.name;
        // Null becomes an empty string first, since std::string cannot be built from it; strings
        // also compare by text, not by address.
        EXPECT_EQ(device.systemName ? std::string(device.systemName) : std::string(), c.systemName) << c.name;
    }
    EXPECT_TRUE(findDevice("user").isUser);
}

}  // namespace
}  // namespace canal
