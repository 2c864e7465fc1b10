#pragma once
// The checked write of the companions: all of the bytes or a failure.

#include <string_view>

namespace canal::common {

/// Writes all of `bytes` to `fd`, again after an interrupted or a short
/// write; false with errno set when it cannot (EIO for a write that took
/// nothing).
bool writeAll(int fd, std::string_view bytes);

}  // namespace canal::common
