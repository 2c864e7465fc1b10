/*
 * Passes the arguments to runCommandLine, whose result becomes the exit status.
 */
#include "results/command_line.hpp"

int main(int argc, char** argv) { return canal::results::runCommandLine(argc, argv); }
