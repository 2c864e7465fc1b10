#pragma once
// One variant's canal in `canal-sweep run`, from its start to its exit.

#include <string>

#include "common/file_descriptor.hpp"
#include "sweep/answers.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/folder.hpp"

namespace canal::sweep {

struct VariantRun {
    Child child;
    Folder folder;
    common::FileDescriptor console;  // console.txt, when canal's output comes through a pipe
    bool relative = false;           // the step is given once canal shows DTMAX
    double divisor = 1.0;
    AnswerParts parts;
    std::string answers;  // everything given to canal
};

}  // namespace canal::sweep
