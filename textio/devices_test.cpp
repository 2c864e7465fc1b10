#include "textio/devices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canal {
namespace {

struct DeviceCase {
    const char* name;
    DeviceKind kind;
    std::string path;
};

TEST(FindDevice, KnowsTheNamesWithTheirExtensionRules) {
    const std::vector<DeviceCase> cases = {
        {"CON", DeviceKind::StandardOutput, ""},
        {"con.txt", DeviceKind::StandardOutput, ""},
        {"USER", DeviceKind::StandardOutput, ""},
        {"user.txt", DeviceKind::None, ""},
        {"user.", DeviceKind::StandardOutput, ""},
        {"ERR", DeviceKind::StandardError, ""},
        {"Err.log", DeviceKind::None, ""},
        {"nul", DeviceKind::Path, "/dev/null"},
        {"NUL.TXT", DeviceKind::Path, "/dev/null"},
        {"AUX", DeviceKind::Path, "/dev/ttyS0"},
        {"aux.dat", DeviceKind::Path, "/dev/ttyS0"},
        {"LINE", DeviceKind::Path, "/dev/ttyS0"},
        {"line.dat", DeviceKind::None, ""},
        {"COM1", DeviceKind::Path, "/dev/ttyS0"},
        {"com4.x", DeviceKind::Path, "/dev/ttyS3"},
        {"LPT1", DeviceKind::Path, "/dev/lp0"},
        {"lpt4", DeviceKind::Path, "/dev/lp3"},
        {"lpt1.txt", DeviceKind::None, ""},
        {"PRN.out", DeviceKind::Path, "/dev/lp0"},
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
        EXPECT_EQ(device.path ? std::string(device.path) : std::string(), c.path) << c.name;
    }
    EXPECT_TRUE(findDevice("user").isUser);
}

}  // namespace
}  // namespace canal
