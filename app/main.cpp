#include "solver/driver.hpp"
#include "textio/files.hpp"

int main(int argc, char** argv) {
    canal::startTextIo(argc, argv);
    canal::runProgram();
}
