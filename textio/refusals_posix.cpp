/*
 * Sorts errno values into failure numbers with two stateless switches, one for opening and one for
 * writing, because the same value can mean different things in each.
 */
#include <cerrno>

#include "textio/failure_numbers.hpp"
#include "textio/refusals.hpp"

namespace canal::platform::posix {

std::int32_t openFailureNumber(int error) {
    switch (error) {
        // EINVAL counts as a bad name here, but as refused access in writeFailureNumber.
        case EINVAL: case ENAMETOOLONG: case EILSEQ:
            return F::invalidName;
        case EISDIR: case EACCES: case EPERM: case EROFS: case ETXTBSY: case EBUSY:
            return F::accessRefused;
        case EEXIST:
            return F::exists;
        case ENOENT: case ENOTDIR: case ELOOP: case ENXIO: case ENODEV:
            return F::notFound;
        case EMFILE: case ENFILE:
            return F::tooManyFiles;
        // Values not listed, such as EIO, still get a number, so a refusal is never left unmapped.
        default:
            return F::otherOpenFailure;
    }
}

std::int32_t writeFailureNumber(int error) {
    switch (error) {
        case ENOSPC: case EDQUOT: case EFBIG:
            return F::diskFull;
        // A descriptor opened read-only refuses writing and cutting with EBADF or EINVAL.
        case EACCES: case EPERM: case EROFS: case EBADF: case EINVAL:
            return F::writeRefused;
        default:
            return F::otherWriteFailure;
    }
}

}  // namespace canal::platform::posix
