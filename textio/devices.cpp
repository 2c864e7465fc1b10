#include "textio/devices.hpp"

namespace canal {
namespace {

struct DeviceName {
    std::string_view name;
    Device device;
};

// The serial ports are the platform's first four, the parallel ports its line
// printers; the printer is the first of them.
constexpr DeviceName deviceNames[] = {
    {"CON", {DeviceKind::StandardOutput}},
    {"USER", {DeviceKind::StandardOutput, nullptr, true}},
    {"ERR", {DeviceKind::StandardError}},
    {"NUL", {DeviceKind::Path, "/dev/null"}},
    {"AUX", {DeviceKind::Path, "/dev/ttyS0"}},
    {"LINE", {DeviceKind::Path, "/dev/ttyS0"}},
    {"COM1", {DeviceKind::Path, "/dev/ttyS0"}},
    {"COM2", {DeviceKind::Path, "/dev/ttyS1"}},
    {"COM3", {DeviceKind::Path, "/dev/ttyS2"}},
    {"COM4", {DeviceKind::Path, "/dev/ttyS3"}},
    {"LPT1", {DeviceKind::Path, "/dev/lp0"}},
    {"LPT2", {DeviceKind::Path, "/dev/lp1"}},
    {"LPT3", {DeviceKind::Path, "/dev/lp2"}},
    {"LPT4", {DeviceKind::Path, "/dev/lp3"}},
    {"PRN", {DeviceKind::Path, "/dev/lp0"}},
};

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace

Device findDevice(std::string_view name) {
    std::size_t dot = name.rfind('.');
    std::string_view base = name.substr(0, dot);
    bool hasExtension = dot != std::string_view::npos && dot + 1 < name.size();
    if (base.size() != 3 && base.size() != 4) return {};
    // ERR, LINE, LPTn and USER with an extension are ordinary file names.
    char first = upper(base[0]);
    if (hasExtension && (first == 'E' || first == 'L' || first == 'U')) return {};
    for (const DeviceName& entry : deviceNames) {
        if (sameIgnoringCase(base, entry.name)) return entry.device;
    }
    return {};
}

}  // namespace canal
