#pragma once
// The one-line messages of the companions on standard error.

#include <string>
#include <string_view>

namespace canal::common {

/// "PROGRAM: MESSAGE" and `lineEnd`: one line, written in one write so that
/// the messages of several processes sharing a standard error do not mix.
std::string messageLine(std::string_view program, std::string_view message, std::string_view lineEnd);

}  // namespace canal::common
