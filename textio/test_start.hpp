#pragma once
// Test support: starting the text I/O layer as the program's entry point does,
// with the given command-line arguments after the program name.

#include <string>
#include <vector>

#include "textio/start.hpp"

namespace canal::test {

/// Runs startTextIo with "canal" and `args` as the command line. The
/// arguments live until the next call (the argument cursor refers to them).
inline void startAsTheProgram(std::vector<std::string> args = {}) {
    static std::vector<std::string> storage;
    static std::vector<char*> argv;
    storage = std::move(args);
    storage.insert(storage.begin(), "canal");
    argv.clear();
    for (auto& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    startTextIo(static_cast<int>(storage.size()), argv.data());
}

}  // namespace canal::test
