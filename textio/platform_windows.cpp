// The text I/O layer on Windows: descriptors are indexes into a small table
// of system handles (0, 1 and 2 are the standard handles), refusals are the
// system's error codes, names and console text are UTF-8 here and UTF-16 for
// the system, and the interrupt keys reach a console control handler.
// Nothing goes through the C runtime's descriptors, so no text mode can turn
// a line end into CR CR LF; the standard descriptors are set binary all the
// same, for anything else that might write on them.
#include "textio/platform.hpp"

#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <stdlib.h>
#include <windows.h>

#include <atomic>
#include <iterator>

#include "textio/refusals.hpp"

namespace canal::platform {

// The table names the system's codes by their values: they are these.
static_assert(windows::fileNotFound == ERROR_FILE_NOT_FOUND && windows::pathNotFound == ERROR_PATH_NOT_FOUND &&
              windows::tooManyOpenFiles == ERROR_TOO_MANY_OPEN_FILES && windows::accessDenied == ERROR_ACCESS_DENIED &&
              windows::invalidHandle == ERROR_INVALID_HANDLE && windows::invalidDrive == ERROR_INVALID_DRIVE &&
              windows::currentDirectory == ERROR_CURRENT_DIRECTORY && windows::writeProtect == ERROR_WRITE_PROTECT &&
              windows::badUnit == ERROR_BAD_UNIT && windows::sharingViolation == ERROR_SHARING_VIOLATION &&
              windows::lockViolation == ERROR_LOCK_VIOLATION && windows::handleDiskFull == ERROR_HANDLE_DISK_FULL &&
              windows::badNetPath == ERROR_BAD_NETPATH && windows::deviceNotExist == ERROR_DEV_NOT_EXIST &&
              windows::badNetName == ERROR_BAD_NET_NAME && windows::fileExists == ERROR_FILE_EXISTS &&
              windows::invalidParameter == ERROR_INVALID_PARAMETER && windows::diskFull == ERROR_DISK_FULL &&
              windows::invalidName == ERROR_INVALID_NAME && windows::badPathname == ERROR_BAD_PATHNAME &&
              windows::alreadyExists == ERROR_ALREADY_EXISTS &&
              windows::filenameExcedRange == ERROR_FILENAME_EXCED_RANGE &&
              windows::fileTooLarge == ERROR_FILE_TOO_LARGE && windows::directory == ERROR_DIRECTORY &&
              windows::noUnicodeTranslation == ERROR_NO_UNICODE_TRANSLATION);

std::int32_t openFailureNumber(Error error) { return windows::openFailureNumber(error); }

std::int32_t writeFailureNumber(Error error) { return windows::writeFailureNumber(error); }

namespace {

// The files of a run: the two channels and the names tested on the way.
constexpr int firstFileDescriptor = 3;
constexpr int maxDescriptors = firstFileDescriptor + 16;
HANDLE handles[maxDescriptors] = {};

HANDLE handleOf(int fd) {
    switch (fd) {
        case standardInput: return GetStdHandle(STD_INPUT_HANDLE);
        case standardOutput: return GetStdHandle(STD_OUTPUT_HANDLE);
        case standardError: return GetStdHandle(STD_ERROR_HANDLE);
        default: return fd >= firstFileDescriptor && fd < maxDescriptors ? handles[fd] : INVALID_HANDLE_VALUE;
    }
}

Error enterHandle(HANDLE handle, int& fd) {
    for (int i = firstFileDescriptor; i < maxDescriptors; ++i) {
        if (handles[i] == nullptr) {
            handles[i] = handle;
            fd = i;
            return 0;
        }
    }
    CloseHandle(handle);
    return ERROR_TOO_MANY_OPEN_FILES;
}

// A name of at most 259 UTF-8 bytes is at most 259 UTF-16 units.
constexpr int wideNameCapacity = 300;

// The system's form of a UTF-8 name; false (with the refusal) when it is not UTF-8.
bool toWide(const char* name, wchar_t (&wide)[wideNameCapacity], Error& error) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, wideNameCapacity);
    if (n > 0) return true;
    error = static_cast<Error>(GetLastError());
    if (error == ERROR_INSUFFICIENT_BUFFER) error = ERROR_FILENAME_EXCED_RANGE;
    return false;
}

constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens with read-write access, else read-only, else write-only; the refusal
// is the one of the first attempt when all three fail.
Error openTryingAccess(const char* name, DWORD disposition, int& fd) {
    wchar_t wide[wideNameCapacity];
    Error refusal = 0;
    if (!toWide(name, wide, refusal)) return refusal;
    for (DWORD access : {GENERIC_READ | GENERIC_WRITE, DWORD{GENERIC_READ}, DWORD{GENERIC_WRITE}}) {
        HANDLE handle = CreateFileW(wide, access, shareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return enterHandle(handle, fd);
        if (refusal == 0) refusal = static_cast<Error>(GetLastError());
    }
    return refusal;
}

bool isConsoleHandle(HANDLE handle) {
    DWORD mode;
    return GetConsoleMode(handle, &mode) != 0;
}

// UTF-8 text shown on a console as the characters it encodes, in pieces that
// end on whole characters.
Error writeToConsole(HANDLE console, const char* bytes, int n) {
    constexpr int piece = 512;
    wchar_t wide[piece];
    while (n > 0) {
        int take = n < piece ? n : piece;
        if (take < n) {
            while (take > 1 && (static_cast<unsigned char>(bytes[take]) & 0xC0) == 0x80) --take;
        }
        int units = MultiByteToWideChar(CP_UTF8, 0, bytes, take, wide, piece);
        DWORD written = 0;
        if (units > 0 && !WriteConsoleW(console, wide, static_cast<DWORD>(units), &written, nullptr)) {
            return static_cast<Error>(GetLastError());
        }
        bytes += take;
        n -= take;
    }
    return 0;
}

// Interrupts: 0 while the run goes on, 1 once its end has begun, 2 once the
// mend has, 3 once it writes to devices (a further interrupt ends at once).
std::atomic<int> interruptState{0};
void (*interruptMend)() = nullptr;
HANDLE mainThread = nullptr;

// The exit status of a process that Ctrl+C ended.
constexpr UINT controlCExit = 0xC000013AU;

// Runs on a thread of its own: the main thread is held still while the
// complete records are written, as a signal would hold it.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    int running = 0;
    if (!interruptState.compare_exchange_strong(running, 2)) {
        // The end is under way; once the mend waits on a device, a further
        // interrupt ends the process at once.
        if (running == 3) TerminateProcess(GetCurrentProcess(), controlCExit);
        return TRUE;
    }
    if (mainThread) SuspendThread(mainThread);
    if (interruptMend) interruptMend();
    TerminateProcess(GetCurrentProcess(), controlCExit);
    return TRUE;
}

// A read of the console that Ctrl+C cut short: the handler ends the process.
void waitForTheMendIfInterrupted() {
    if (interruptState.load() >= 2) {
        for (;;) Sleep(INFINITE);
    }
}

// Console input: the typed characters as UTF-8, held when one request cannot take them all.
struct ConsoleText {
    char bytes[4 * 132];
    int start = 0;
    int end = 0;
    wchar_t heldHigh = 0;  // the first half of a character split between two reads
};
ConsoleText consoleText;

int readConsole(HANDLE console, char* bytes, int n, Error& error) {
    while (consoleText.start == consoleText.end) {
        wchar_t wide[133];
        int units = 0;
        if (consoleText.heldHigh) {
            wide[units++] = consoleText.heldHigh;
            consoleText.heldHigh = 0;
        }
        DWORD got = 0;
        BOOL ok = ReadConsoleW(console, wide + units, 132, &got, nullptr);
        if (!ok && GetLastError() != ERROR_OPERATION_ABORTED) {
            error = static_cast<Error>(GetLastError());
            return -1;
        }
        if (got == 0) {
            // Ctrl+C ends a read with nothing; the handler's thread may still be starting.
            Sleep(100);
            waitForTheMendIfInterrupted();
            continue;
        }
        units += static_cast<int>(got);
        if (wide[units - 1] >= 0xD800 && wide[units - 1] < 0xDC00) consoleText.heldHigh = wide[--units];
        int k = WideCharToMultiByte(CP_UTF8, 0, wide, units, consoleText.bytes,
                                    static_cast<int>(sizeof consoleText.bytes), nullptr, nullptr);
        consoleText.start = 0;
        consoleText.end = k > 0 ? k : 0;
    }
    int take = consoleText.end - consoleText.start;
    if (take > n) take = n;
    for (int i = 0; i < take; ++i) bytes[i] = consoleText.bytes[consoleText.start + i];
    consoleText.start += take;
    error = 0;
    return take;
}

}  // namespace

void prepareStandardStreams() {
    static constexpr DWORD standardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (DWORD which : standardHandles) {
        HANDLE handle = GetStdHandle(which);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
        // Opened read-only: reading finds the end, writing is refused.
        HANDLE null = CreateFileW(L"NUL", GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (null != INVALID_HANDLE_VALUE) SetStdHandle(which, null);
    }
    for (int fd : {0, 1, 2}) {
        if (_get_osfhandle(fd) != -1) _setmode(fd, _O_BINARY);
    }
}

char** argumentsInUtf8(int& argc, char** argv) {
    // Each argument once in UTF-8; the command line holds at most 32767 units.
    static char storage[3 * 32768];
    static char* pointers[4096];
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argv;
    int used = 0;
    int taken = 0;
    for (; taken < count && taken + 1 < static_cast<int>(std::size(pointers)); ++taken) {
        int room = static_cast<int>(sizeof storage) - used;
        int k = WideCharToMultiByte(CP_UTF8, 0, wide[taken], -1, storage + used, room, nullptr, nullptr);
        if (k <= 0) break;
        pointers[taken] = storage + used;
        used += k;
    }
    LocalFree(wide);
    pointers[taken] = nullptr;
    argc = taken;
    return pointers;
}

bool isConsole(int fd) { return isConsoleHandle(handleOf(fd)); }

Error writeAll(int fd, const char* bytes, int n) {
    HANDLE handle = handleOf(fd);
    if (isConsoleHandle(handle)) return writeToConsole(handle, bytes, n);
    while (n > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes, static_cast<DWORD>(n), &written, nullptr)) {
            return static_cast<Error>(GetLastError());
        }
        bytes += written;
        n -= static_cast<int>(written);
    }
    return 0;
}

int readSome(int fd, char* bytes, int n, Error& error) {
    HANDLE handle = handleOf(fd);
    if (isConsoleHandle(handle)) return readConsole(handle, bytes, n, error);
    DWORD got = 0;
    error = 0;
    if (ReadFile(handle, bytes, static_cast<DWORD>(n), &got, nullptr)) return static_cast<int>(got);
    DWORD refusal = GetLastError();
    // A pipe whose writer has gone has ended.
    if (refusal == ERROR_BROKEN_PIPE || refusal == ERROR_HANDLE_EOF) return 0;
    error = static_cast<Error>(refusal);
    return -1;
}

Error cutFile(int fd, std::int64_t length) {
    HANDLE handle = handleOf(fd);
    LARGE_INTEGER at{};
    LARGE_INTEGER zero{};
    LARGE_INTEGER target{};
    target.QuadPart = length;
    if (!SetFilePointerEx(handle, zero, &at, FILE_CURRENT) || !SetFilePointerEx(handle, target, nullptr, FILE_BEGIN)) {
        return static_cast<Error>(GetLastError());
    }
    // The offset stays where it was, as a cut leaves it.
    Error error = SetEndOfFile(handle) ? 0 : static_cast<Error>(GetLastError());
    SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
    return error;
}

std::int64_t fileOffset(int fd) {
    HANDLE handle = handleOf(fd);
    if (GetFileType(handle) != FILE_TYPE_DISK) return -1;
    LARGE_INTEGER zero{};
    LARGE_INTEGER at{};
    return SetFilePointerEx(handle, zero, &at, FILE_CURRENT) ? at.QuadPart : -1;
}

Error closeFile(int fd) {
    if (fd < firstFileDescriptor || fd >= maxDescriptors || handles[fd] == nullptr) return ERROR_INVALID_HANDLE;
    HANDLE handle = handles[fd];
    handles[fd] = nullptr;
    return CloseHandle(handle) ? 0 : static_cast<Error>(GetLastError());
}

Error createExclusive(const char* name, int& fd) { return openTryingAccess(name, CREATE_NEW, fd); }

Error openExisting(const char* name, int& fd) { return openTryingAccess(name, OPEN_EXISTING, fd); }

Error openDevice(const char* systemName, int& fd) {
    // The system knows NUL, COMn, LPTn and PRN by these names itself.
    wchar_t wide[wideNameCapacity];
    Error refusal = 0;
    if (!toWide(systemName, wide, refusal)) return refusal;
    HANDLE handle = CreateFileW(wide, GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<Error>(GetLastError());
    return enterHandle(handle, fd);
}

bool isExistsRefusal(Error error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool isDirectory(const char* name) {
    wchar_t wide[wideNameCapacity];
    Error refusal = 0;
    if (!toWide(name, wide, refusal)) return false;
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    return {info.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

bool identityOfName(const char* name, FileIdentity& identity) {
    wchar_t wide[wideNameCapacity];
    Error refusal = 0;
    if (!toWide(name, wide, refusal)) return false;
    // No access asked: the file's attributes are enough, whoever holds it.
    HANDLE handle = CreateFileW(wide, 0, shareAll | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (known) identity = identityOf(info);
    return known;
}

bool describeOpenFile(int fd, OpenFile& file) {
    HANDLE handle = handleOf(fd);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        file = {};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    file.identity = identityOf(info);
    file.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    file.regular = !file.directory;
    return true;
}

void installInterruptHandler(void (*mend)()) {
    interruptMend = mend;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

void letNextInterruptEnd() { interruptState.store(3); }

void holdInterrupts() {
    int running = 0;
    if (interruptState.compare_exchange_strong(running, 1)) return;
    // The mend has begun on the handler's thread: it ends the process.
    if (running >= 2) {
        for (;;) Sleep(INFINITE);
    }
}

void maskFloatingPointTraps() { _controlfp(_MCW_EM, _MCW_EM); }

void exitProcess(int status) { _exit(status); }

}  // namespace canal::platform
