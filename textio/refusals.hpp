#pragma once
// How each system's refusals become failure numbers (textio/failure_numbers.hpp).
// The platform file of a system maps its refusals with its own table
// (platform::openFailureNumber and platform::writeFailureNumber); both tables
// build on every system, so that each can be tested anywhere.

#include <cstdint>

namespace canal::platform {

namespace posix {
/// An open or creation refused with the errno value `error`.
std::int32_t openFailureNumber(int error);
/// A write, cut or close refused with the errno value `error`.
std::int32_t writeFailureNumber(int error);
}  // namespace posix

namespace windows {
// The system error codes of Windows that the table names, by their values.
inline constexpr int fileNotFound = 2;            // ERROR_FILE_NOT_FOUND
inline constexpr int pathNotFound = 3;            // ERROR_PATH_NOT_FOUND
inline constexpr int tooManyOpenFiles = 4;        // ERROR_TOO_MANY_OPEN_FILES
inline constexpr int accessDenied = 5;            // ERROR_ACCESS_DENIED
inline constexpr int invalidHandle = 6;           // ERROR_INVALID_HANDLE
inline constexpr int invalidDrive = 15;           // ERROR_INVALID_DRIVE
inline constexpr int currentDirectory = 16;       // ERROR_CURRENT_DIRECTORY
inline constexpr int writeProtect = 19;           // ERROR_WRITE_PROTECT
inline constexpr int badUnit = 20;                // ERROR_BAD_UNIT
inline constexpr int sharingViolation = 32;       // ERROR_SHARING_VIOLATION
inline constexpr int lockViolation = 33;          // ERROR_LOCK_VIOLATION
inline constexpr int handleDiskFull = 39;         // ERROR_HANDLE_DISK_FULL
inline constexpr int badNetPath = 53;             // ERROR_BAD_NETPATH
inline constexpr int deviceNotExist = 55;         // ERROR_DEV_NOT_EXIST
inline constexpr int badNetName = 67;             // ERROR_BAD_NET_NAME
inline constexpr int fileExists = 80;             // ERROR_FILE_EXISTS
inline constexpr int invalidParameter = 87;       // ERROR_INVALID_PARAMETER
inline constexpr int diskFull = 112;              // ERROR_DISK_FULL
inline constexpr int invalidName = 123;           // ERROR_INVALID_NAME
inline constexpr int badPathname = 161;           // ERROR_BAD_PATHNAME
inline constexpr int alreadyExists = 183;         // ERROR_ALREADY_EXISTS
inline constexpr int filenameExcedRange = 206;    // ERROR_FILENAME_EXCED_RANGE
inline constexpr int fileTooLarge = 223;          // ERROR_FILE_TOO_LARGE
inline constexpr int directory = 267;             // ERROR_DIRECTORY
inline constexpr int noUnicodeTranslation = 1113; // ERROR_NO_UNICODE_TRANSLATION
inline constexpr int diskQuotaExceeded = 1295;    // ERROR_DISK_QUOTA_EXCEEDED

/// An open or creation refused with the system error code `error`.
std::int32_t openFailureNumber(int error);
/// A write, cut or close refused with the system error code `error`.
std::int32_t writeFailureNumber(int error);
}  // namespace windows

}  // namespace canal::platform
