/*
 * Measures text by an approximate width per character and uses that measure to fit headings into
 * lines. drawnWidth is the common ruler: shortenedInMiddle cuts a name by it, and wrapHeading and
 * overlayGridLines call both. Text is walked as UTF-8 by the bytes that begin a character, so a
 * cut never splits one. The functions share no mutable state and may be called in any order.
 */
#include "results/plot_heading.hpp"

#include <string_view>

#include "common/text.hpp"

namespace canal::results {
namespace {

// Bytes after the first of a UTF-8 character have the form 10xxxxxx; skipping them counts each
// character once.
bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The width of the character whose first byte is `c`.
double characterWidth(char c) {
    constexpr std::string_view narrow = " .,:;'!|()[]{}ijlftr-`\"", wide = "mwMW";
    if (static_cast<unsigned char>(c) >= 0x80) return 1.55;
    if (narrow.find(c) != std::string_view::npos) return 0.55;
    if (wide.find(c) != std::string_view::npos) return 1.55;
    if (c >= 'a' && c <= 'z') return 1.0;
    return 1.15;
}

// The bytes where the characters of `text` begin.
std::vector<std::size_t> characterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!continuationByte(text[i])) starts.push_back(i);
    return starts;
}

const std::string ellipsis = "\u2026";

}  // namespace

// For example, "a.txt" is 1 + 0.55 + 0.55 + 1 + 0.55 = 3.65 wide.
double drawnWidth(const std::string& text) {
    double width = 0;
    for (char c : text)
        if (!continuationByte(c)) width += characterWidth(c);
    return width;
}

std::string shortenedInMiddle(const std::string& name, double width) {
    if (drawnWidth(name) <= width) return name;
    // Characters taken in turn from the beginning and from the end while
    // they fit beside the ellipsis.
    const std::vector<std::size_t> starts = characterStarts(name);
    auto widthOf = [&](std::size_t k) { return characterWidth(name[starts[k]]); };
    double used = drawnWidth(ellipsis);
    std::size_t head = 0, tail = starts.size();  // name[0, head) and name[tail, end) are kept
    // The front goes first, and the first character that doesn't fit ends the loop. "abcdeghk" (8
    // wide) in a width of 5 starts at 1.55 for the ellipsis, takes a, k and b to reach 4.55, stops
    // at h and gives "ab…k".
    for (bool front = true; head < tail; front = !front) {
        const std::size_t k = front ? head : tail - 1;
        if (used + widthOf(k) > width) break;
        used += widthOf(k);
        if (front) ++head;
        else --tail;
    }
    const std::size_t headEnd = head < starts.size() ? starts[head] : name.size();
    const std::size_t tailBegin = tail < starts.size() ? starts[tail] : name.size();
    return name.substr(0, headEnd) + ellipsis + name.substr(tailBegin);
}

std::vector<std::string> wrapHeading(const std::string& text, double width) {
    std::string fitted;
    std::size_t at = 0;
    // With <=, a trailing space still yields its last, empty word, and empty text gets one pass.
    // Words are shortened before wrapping, so wrapText isn't handed one wider than a line.
    while (at <= text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        fitted += (at == 0 ? "" : " ") + shortenedInMiddle(text.substr(at, end - at), width);
        at = end + 1;
    }
    return common::wrapText(fitted, width, drawnWidth);
}

std::vector<std::string> overlayGridLines(const std::string& grid, const std::string& name, double width) {
    const std::string before = "(as in ", after = ", but for the data the legend gives)";
    const std::string whole = grid + "   " + before + name + after;
    if (drawnWidth(whole) <= width) return {whole};
    // The name gets what the note's fixed words leave of the width.
    return {grid, before + shortenedInMiddle(name, width - drawnWidth(before + after)) + after};
}

}  // namespace canal::results
