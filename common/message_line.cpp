/*
 * Builds the whole message in one string, reserved to its exact length, for the caller to write at
 * once.
 */
#include "common/message_line.hpp"

namespace canal::common {

std::string messageLine(std::string_view program, std::string_view message, std::string_view lineEnd) {
    std::string line;
    line.reserve(program.size() + 2 + message.size() + lineEnd.size());
    line += program;
    line += ": ";
    line += message;
    line += lineEnd;
    return line;
}

}  // namespace canal::common
