#pragma once
// canal as a child process: where it is, and how one is started in a
// variant's folder with its standard streams on files or pipes.

#include <string>
#include <sys/types.h>

#include "common/file_descriptor.hpp"
#include "sweep/folder.hpp"

namespace canal::sweep {

/// Finds canal: `given` when not empty, else the canal beside this program,
/// else the first on the PATH. Returns false with one line in `error` when
/// there is none or it cannot be executed; `path` is absolute.
bool findCanal(const std::string& given, std::string& path, std::string& error);

/// The standard streams of a child: a descriptor to give it (a file or the
/// child's end of a pipe), or -1 for a pipe whose other end the caller gets.
struct ChildStreams {
    int in = -1;
    int out = -1;
    int err = -1;
};

struct Child {
    pid_t pid = -1;
    common::FileDescriptor in;   // the caller's end of a standard input pipe, if any
    common::FileDescriptor out;  // the caller's end of a standard output pipe, if any
};

/// Starts canal in `folder`, in a process group of its own when
/// `ownGroup` (it then gets no signal from the terminal: the caller passes
/// them on to the group, which also holds what canal starts). Descriptors
/// given in `streams` are the child's and stay the caller's to close.
/// Returns false with the reason in `error`.
bool startCanal(const std::string& canal, const Folder& folder, const ChildStreams& streams, bool ownGroup,
                Child& child, std::string& error);

/// Waits for an ended child; returns its status as a shell shows it
/// (the exit status, or 128 plus the signal), and closes its descriptors.
int reapCanal(Child& child, int& signal);

}  // namespace canal::sweep
