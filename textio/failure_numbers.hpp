#pragma once
// Every failure number of the program, by name. F numbers are the failures of
// reading, writing and opening (and the codes the free-form reads return for a
// malformed answer); M numbers are the floating-point failures. The two series
// overlap (F6101 and M6101 are different failures), so each has its own scope.
// The message table of the run-time failure report is keyed by these names.

#include <cstdint>

namespace canal {

struct F {
    // Malformed answers: the free-form reads return these as their status.
    static constexpr std::int32_t integerOutOfRange = 6100;
    static constexpr std::int32_t notAnInteger = 6101;
    static constexpr std::int32_t realBeyondDouble = 6102;
    static constexpr std::int32_t notAReal = 6103;
    static constexpr std::int32_t realBeyondSingle = 6104;
    static constexpr std::int32_t secondRadixMark = 6302;
    static constexpr std::int32_t radixOutOfRange = 6303;
    static constexpr std::int32_t repeatCountZero = 6502;
    static constexpr std::int32_t repeatInsideRepeat = 6503;
    static constexpr std::int32_t quotedForNumber = 6504;

    // Reading the console.
    static constexpr std::int32_t lineTooLong = 6407;      // a terminal line over 130 characters, or an endless one
    static constexpr std::int32_t inputUnreadable = 6500;  // the platform refused to read standard input
    static constexpr std::int32_t endOfInput = 6501;

    // Opening and creating a file (createNew returns the first six).
    static constexpr std::int32_t invalidName = 6412;
    static constexpr std::int32_t alreadyOpen = 6413;
    static constexpr std::int32_t accessRefused = 6414;
    static constexpr std::int32_t exists = 6415;
    static constexpr std::int32_t notFound = 6416;
    static constexpr std::int32_t tooManyFiles = 6417;
    static constexpr std::int32_t otherOpenFailure = 6418;

    // Writing a file or the console.
    static constexpr std::int32_t diskFull = 6420;  // no space left, or a file-size limit
    static constexpr std::int32_t writeRefused = 6421;
    static constexpr std::int32_t otherWriteFailure = 6422;
};

struct M {
    static constexpr std::int32_t invalid = 6101;
    static constexpr std::int32_t divideByZero = 6103;
    static constexpr std::int32_t overflow = 6104;
    static constexpr std::int32_t domain = 6201;       // sqrt of a negative, negative base to a fractional power
    static constexpr std::int32_t singularity = 6202;  // zero to a negative power
    static constexpr std::int32_t powerOverflow = 6203;
};

}  // namespace canal
