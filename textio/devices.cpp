#include "textio/devices.hpp"

namespace canal {
namespace {

struct DeviceName {
    std::string_view name;
    Device device;
};

// "AUX" and "LINE" are opened as "COM1"; the other devices by their own
// name, which the platform layer maps onto the system's devices.
constexpr DeviceName deviceNames[] = {
    {"CON", {DeviceKind::StandardOutput}},
    {"USER", {DeviceKind::StandardOutput, nullptr, true}},
    {"ERR", {DeviceKind::StandardError}},
    {"NUL", {DeviceKind::System, "NUL"}},
    {"AUX", {DeviceKind::System, "COM1"}},
    {"LINE", {DeviceKind::System, "COM1"}},
    {"COM1", {DeviceKind::System, "COM1"}},
    {"COM2", {DeviceKind::System, "COM2"}},
    {"COM3", {DeviceKind::System, "COM3"}},
    {"COM4", {DeviceKind::System, "COM4"}},
    {"LPT1", {DeviceKind::System, "LPT1"}},
    {"LPT2", {DeviceKind::System, "LPT2"}},
    {"LPT3", {DeviceKind::System, "LPT3"}},
    {"LPT4", {DeviceKind::System, "LPT4"}},
    {"PRN", {DeviceKind::System, "PRN"}},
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
