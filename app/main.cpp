#include <string_view>

#include "solver/driver.hpp"
#include "textio/start.hpp"
#include "textio/platform.hpp"

#ifndef CANAL_VERSION
#define CANAL_VERSION "unknown"
#endif

namespace {

constexpr std::string_view helpText =
    "Usage: canal [FILE...]\r\n"
    "       canal --help | --version\r\n"
    "\r\n"
    "Computes how a flood wave travels down a prismatic open channel (the de\r\n"
    "Saint-Venant equations, marched with an explicit finite-difference scheme)\r\n"
    "and writes a report of discharge, depth and velocity at three stations.\r\n"
    "\r\n"
    "canal asks its questions on the console, in Portuguese, one value at a time;\r\n"
    "the answers can also come from a file: canal < answers.txt. Each FILE is a\r\n"
    "file name, taken in turn when the name of the results file is left blank.\r\n"
    "\r\n"
    "Files written:\r\n"
    "  DIALOG.DAT      in the current folder, a copy of the dialogue without the\r\n"
    "                  answers, replaced on every run\r\n"
    "  results file    the name given as the last answer; it must not exist yet\r\n"
    "\r\n"
    "Exit status: 0 normal end; 2 the scheme stopped the run (Courant condition,\r\n"
    "negative depth, time that cannot advance); 1 a run-time failure (the answers\r\n"
    "ran out, a file cannot be written, the data make the computation impossible).\r\n"
    "\r\n"
    "Examples of answer files: share/doc/canal/examples where canal is installed\r\n"
    "(/usr/share/doc/canal/examples from the Debian package), examples/ in the\r\n"
    "source. More in the manual page: man canal; see also canal-results.\r\n";

constexpr std::string_view versionText = "canal " CANAL_VERSION "\r\n";

// Writes all of `text` on standard output; false when it cannot.
bool writeStandardOutput(std::string_view text) {
    return canal::platform::writeAll(canal::platform::standardOutput, text.data(), static_cast<int>(text.size())) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Alone on the command line,
    // --help and --version answer on standard output before anything is
    // opened. Every other command line keeps its meaning: its arguments are
    // file names for a blank results-file name, "--help" among them.
    if (argc == 2) {
        const std::string_view only = argv[1];
        if (only == "--help") return writeStandardOutput(helpText) ? 0 : 1;
        if (only == "--version") return writeStandardOutput(versionText) ? 0 : 1;
    }
    canal::startTextIo(argc, argv);
    canal::runProgram();
}
