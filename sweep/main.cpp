/*
 * Hands the program's arguments to runCommandLine and returns its exit status.
 */
#include "sweep/command_line.hpp"

int main(int argc, char** argv) { return canal::sweep::runCommandLine(argc, argv); }
