#pragma once
// Outside text (a key, a value, a file name from the user's files) quoted in
// a message of a companion: a message is always one line of printable text,
// never a terminal command and never a forged second line.

#include <string>
#include <string_view>

namespace canal::common {

/// `text` with every byte a terminal would act on shown as an escape: the
/// control characters below 32 and DEL as \xHH (\t, \n and \r as such), a
/// backslash doubled, and every byte that is not part of valid UTF-8 as
/// \xHH. Valid UTF-8 above ASCII stays as it is, except the C1 controls
/// (U+0080 to U+009F), which some terminals obey: \u0080 to \u009F.
std::string printable(std::string_view text);

}  // namespace canal::common
