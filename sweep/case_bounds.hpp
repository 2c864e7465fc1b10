#pragma once
// What a case file may be before it is parsed: the parser takes every level
// of nesting on its stack and every byte into memory, so a file deeper or
// larger than any case needs is refused on its bytes, before the parser
// sees them.

#include <cstddef>
#include <string>
#include <string_view>

namespace canal::sweep {

/// The largest case file, in bytes (1 MiB): a real case holds a few hundred.
inline constexpr std::size_t largestCaseFile = std::size_t{1} << 20;

/// The deepest nesting of a case file: each part of a dotted key or of a
/// table's name, each [ of an array and each { of an inline table is a
/// level, counted from the top of the file (a key of a table [channel] is
/// at level 2). A real case goes 4 deep.
inline constexpr std::size_t deepestNesting = 64;

/// The line that refuses the case file `path` for its size.
std::string caseTooLarge(const std::string& path);

/// Whether `text`, the bytes of the case file `path`, is within both
/// bounds; otherwise false with one line naming the file and the bound in
/// `error`. Text in strings and comments is no nesting.
bool checkCaseBytes(const std::string& path, std::string_view text, std::string& error);

}  // namespace canal::sweep
