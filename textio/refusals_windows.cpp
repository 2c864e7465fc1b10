/*
 * Sorts Windows system error codes into the same failure numbers as the POSIX table, with one
 * stateless switch for opening and one for writing, so reports read alike on both systems.
 */
#include "textio/failure_numbers.hpp"
#include "textio/refusals.hpp"

namespace canal::platform::windows {

std::int32_t openFailureNumber(int error) {
    switch (error) {
        case invalidName: case badPathname: case filenameExcedRange:
        // invalidParameter and directory count as a bad name only when opening; on a write they
        // reach the default.
        case invalidParameter: case noUnicodeTranslation: case directory:
            return F::invalidName;
        case accessDenied: case sharingViolation: case lockViolation:
        case writeProtect: case currentDirectory:
            return F::accessRefused;
        case fileExists: case alreadyExists:
            return F::exists;
        case fileNotFound: case pathNotFound: case invalidDrive:
        case badNetPath: case badNetName: case deviceNotExist: case badUnit:
            return F::notFound;
        case tooManyOpenFiles:
            return F::tooManyFiles;
        default:
            return F::otherOpenFailure;
    }
}

std::int32_t writeFailureNumber(int error) {
    switch (error) {
        // A file too large for its volume or over its quota is reported as a full disk.
        case diskFull: case handleDiskFull: case fileTooLarge: case diskQuotaExceeded:
            return F::diskFull;
        // A handle opened read-only refuses writing and cutting with accessDenied.
        case accessDenied: case writeProtect: case lockViolation: case invalidHandle:
            return F::writeRefused;
        default:
            return F::otherWriteFailure;
    }
}

}  // namespace canal::platform::windows
