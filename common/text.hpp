#pragma once
// Numbers and words as the companions lay them out in their tables and
// notes.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace canal::common {

/// `value` with `decimals` decimals, as printf's %.*f writes it.
std::string fixed(double value, int decimals);

/// The items as a list in words: "a", "a and b", "a, b and c".
std::string listOf(const std::vector<std::string>& items);

/// The words of `text` in lines of at most `width` characters (a longer word
/// stands alone).
std::vector<std::string> wrapText(const std::string& text, std::size_t width);
/// The same with a line's width measured by `widthOf` (the width a text is
/// drawn in, say), a line at most `width` of it.
std::vector<std::string> wrapText(const std::string& text, double width,
                                  const std::function<double(const std::string&)>& widthOf);

}  // namespace canal::common
