#pragma once
// The device names a file name may stand for.

#include <cstdint>
#include <string_view>

namespace canal {

enum class DeviceKind : std::uint8_t { None, StandardOutput, StandardError, System };

struct Device {
    DeviceKind kind = DeviceKind::None;
    const char* systemName = nullptr;  // for DeviceKind::System: NUL, COM1..COM4, LPT1..LPT4 or PRN
    bool isUser = false;         // "USER", reported under the name "CON"
};

/// The device a file name designates, or DeviceKind::None for an ordinary file.
Device findDevice(std::string_view name);

}  // namespace canal
