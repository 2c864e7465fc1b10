#pragma once
// The device names a file name may stand for.

#include <cstdint>
#include <string_view>

namespace canal {

enum class DeviceKind : std::uint8_t { None, StandardOutput, StandardError, Path };

struct Device {
    DeviceKind kind = DeviceKind::None;
    const char* path = nullptr;  // for DeviceKind::Path: the platform's device
    bool isUser = false;         // "USER", reported under the name "CON"
};

/// The device a file name designates, or DeviceKind::None for an ordinary file.
Device findDevice(std::string_view name);

}  // namespace canal
