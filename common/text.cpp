/*
 * Formats numbers, joins lists and breaks text into lines for display. Both wrapText forms share
 * one greedy loop, which adds words to a line while the measured width allows.
 */
#include "common/text.hpp"

#include <cstdio>

namespace canal::common {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string listOf(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With three items, i = 1 adds a comma and i = 2, the last, adds the word and.
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

std::vector<std::string> wrapText(const std::string& text, std::size_t width) {
    return wrapText(text, static_cast<double>(width), [](const std::string& line) { return static_cast<double>(line.size()); });
}

std::vector<std::string> wrapText(const std::string& text, double width,
                                  const std::function<double(const std::string&)>& widthOf) {
    std::vector<std::string> lines;
    std::string current;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        // Two blanks in a row, or one at the start, give an empty word here.
        if (word.empty()) continue;
        // An empty line takes any word, so a word that is too wide still gets placed and the loop
        // moves on.
        if (!current.empty() && widthOf(current + " " + word) > width) {
            lines.push_back(current);
            current.clear();
        }
        current += (current.empty() ? "" : " ") + word;
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace canal::common
