#pragma once
// The operating system as the text I/O layer sees it: the standard streams
// and the files as small integer descriptors, their refusals as error codes,
// the console test, the interrupt keys and the end of the process. One
// implementation per system, each in its own file (platform_posix.cpp,
// platform_windows.cpp); no other file includes a system header.

#include <cstdint>

namespace canal::platform {

/// A refusal of the system: errno on POSIX, the system error code on
/// Windows; 0 is no refusal.
using Error = int;

/// The failure number (textio/failure_numbers.hpp) of an open or creation
/// that the system refused with `error`.
std::int32_t openFailureNumber(Error error);

/// The failure number of a write, cut or close that the system refused with `error`.
std::int32_t writeFailureNumber(Error error);

inline constexpr int standardInput = 0;
inline constexpr int standardOutput = 1;
inline constexpr int standardError = 2;

/// What tells two names of one file apart from two files.
struct FileIdentity {
    std::uint64_t volume = 0;  // device, or volume serial number
    std::uint64_t index = 0;   // inode, or file index
    bool operator==(const FileIdentity&) const = default;  // the same file, whatever its names
};

/// What an open descriptor leads to.
struct OpenFile {
    FileIdentity identity;
    bool regular = false;    // an ordinary file (not a device, a pipe or a directory)
    bool directory = false;
};

/// Start-up, before anything is opened: a closed standard stream is given the
/// null device (reading finds the end, writing is refused), every standard
/// stream is untranslated, and writing to a closed pipe or past a file-size
/// limit is a refused write instead of the end of the process.
void prepareStandardStreams();

/// The command-line arguments as UTF-8 (argv[0] included); valid for the whole run.
char** argumentsInUtf8(int& argc, char** argv);

/// True when the descriptor is a console (a terminal).
bool isConsole(int fd);

/// Writes all n bytes, retrying after interruptions. Returns 0 or the
/// refusal. Async-signal-safe.
Error writeAll(int fd, const char* bytes, int n);

/// Reads at most n bytes; returns the count (0 at the end of the input) or -1
/// with `error` set. An interrupted read is repeated.
int readSome(int fd, char* bytes, int n, Error& error);

/// Cuts the file to `length` bytes. Async-signal-safe.
Error cutFile(int fd, std::int64_t length);

/// The current offset of the file, or -1 when it has none. Async-signal-safe.
std::int64_t fileOffset(int fd);

/// Closes the descriptor. Returns 0 or the refusal.
Error closeFile(int fd);

/// Creates the named file, failing when it exists; read-write access is
/// tried first, then read-only, then write-only. Returns 0 with `fd` set, or
/// the refusal of the first attempt.
Error createExclusive(const char* name, int& fd);

/// Opens the existing named file with the access tried as above.
Error openExisting(const char* name, int& fd);

/// Opens a device for writing by its system name (NUL, COM1..COM4,
/// LPT1..LPT4, PRN), never waiting for a peer on the line.
Error openDevice(const char* systemName, int& fd);

/// True when the refusal says that a file of that name exists.
bool isExistsRefusal(Error error);

/// True when the name leads to a directory.
bool isDirectory(const char* name);

/// The identity of the file the name leads to; false when there is none.
bool identityOfName(const char* name, FileIdentity& identity);

/// What an open descriptor leads to; false when the system cannot tell.
bool describeOpenFile(int fd, OpenFile& file);

/// Installs `mend` to run when the user interrupts the run (Ctrl+C, Ctrl+Break,
/// a hang-up, a termination request); after it the process ends as the
/// system ends an interrupted process. An interrupt that the process
/// inherited as ignored stays ignored.
void installInterruptHandler(void (*mend)());

/// Inside the mend: from now on a further interrupt ends the process at once,
/// as the system ends an interrupted process. Async-signal-safe.
void letNextInterruptEnd();

/// From now on interrupts wait or are ignored: the end of the run has begun.
/// Async-signal-safe.
void holdInterrupts();

/// Masks every floating-point trap (invalid, divide-by-zero, overflow,
/// underflow, inexact): failures are found from the flags.
void maskFloatingPointTraps();

/// Ends the process at once with `status`. Async-signal-safe.
[[noreturn]] void exitProcess(int status);

}  // namespace canal::platform
