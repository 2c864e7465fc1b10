#pragma once
// The name rules of the two open operations: blanks at both ends go, and a
// blank name is taken from the command line or asked for on the console.

#include <cstdint>
#include <string_view>

#include "textio/channel.hpp"

namespace canal {

/// A file name after the name rules, terminated for the platform.
struct FileName {
    char text[maxNameLength + 1] = {};
    int length = 0;

    std::string_view view() const { return {text, static_cast<std::size_t>(length)}; }
};

/// Keeps the command-line arguments (argv[0] is the program) for the blank
/// names to come; they must live for the whole run.
void keepNameArguments(int argc, char** argv);

/// The name to open: the one given, else the next command-line argument, else
/// one asked for on standard output until it is not blank. Returns 0, or
/// endOfInput when standard input ends while a name is asked for.
std::int32_t applyNameRules(std::string_view given, FileName& name);

}  // namespace canal
