#include "sweep/case_bounds.hpp"

#include <algorithm>
#include <vector>

namespace canal::sweep {
namespace {

// A scan of the bytes that follows the file as the parser reads it, as far
// as nesting goes: keys, table names, strings, comments, arrays and inline
// tables. It never fails on a syntax error: the parser finds that error, and
// before it reads a prefix of a valid file, whose nesting the scan counts
// exactly. Where the bytes are no valid file it may count a level too many,
// never one too few.
class NestingScan {
public:
    explicit NestingScan(std::string_view text) : t_(text) {}

    // False at the first place deeper than `deepestNesting`.
    bool run() {
        std::size_t tableDepth = 0;
        for (;;) {
            skipSpace();
            if (atEnd()) return true;
            if (peek() == '[') {
                ++i_;
                if (peek() == '[') ++i_;
                tableDepth = keyParts();
                if (tableDepth > deepestNesting) return false;
                skipLine();
                continue;
            }
            const std::size_t depth = tableDepth + keyParts();
            if (depth > deepestNesting) return false;
            skipBlanks();
            if (peek() == '=') ++i_;
            if (!value(depth)) return false;
            skipLine();
        }
    }

    std::size_t offset() const { return i_; }

private:
    struct Open {
        char kind;          // '[' or '{'
        std::size_t depth;  // the level of the bracket itself
    };

    bool atEnd() const { return i_ >= t_.size(); }
    char peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? t_[i_ + ahead] : '\0'; }

    void skipBlanks() {
        while (!atEnd() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
    }
    void skipComment() {
        if (peek() == '#')
            while (!atEnd() && t_[i_] != '\n') ++i_;
    }
    // Blanks, comments and line ends.
    void skipSpace() {
        for (;;) {
            skipBlanks();
            skipComment();
            if (atEnd() || (t_[i_] != '\n' && t_[i_] != '\r')) return;
            ++i_;
        }
    }
    // The rest of a line after a table's name or a value.
    void skipLine() {
        while (!atEnd() && t_[i_] != '\n') {
            if (t_[i_] == '"' || t_[i_] == '\'') {
                skipString();
            } else {
                ++i_;
            }
        }
    }
    // A string of any of the four kinds, from its opening quote.
    void skipString() {
        const char quote = t_[i_];
        const bool basic = quote == '"';
        if (peek(1) == quote && peek(2) == quote) {
            i_ += 3;
            while (!atEnd()) {
                if (basic && t_[i_] == '\\') {
                    i_ += 2;
                } else if (t_[i_] == quote && peek(1) == quote && peek(2) == quote) {
                    i_ += 3;
                    while (peek() == quote) ++i_;  // up to two quotes end the text itself
                    return;
                } else {
                    ++i_;
                }
            }
            return;
        }
        ++i_;
        while (!atEnd() && t_[i_] != '\n') {
            if (basic && t_[i_] == '\\') {
                i_ += 2;
                continue;
            }
            if (t_[i_++] == quote) return;
        }
    }
    static bool endsBareKey(char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '.' || c == '=' || c == '[' || c == ']' ||
               c == '{' || c == '}' || c == ',' || c == '#' || c == '"' || c == '\'';
    }
    // The parts of a key or a table's name, dotted: "a".b.'c' is three.
    std::size_t keyParts() {
        std::size_t parts = 0;
        for (;;) {
            skipBlanks();
            if (peek() == '"' || peek() == '\'') {
                skipString();
            } else {
                while (!atEnd() && !endsBareKey(t_[i_])) ++i_;
            }
            ++parts;
            skipBlanks();
            if (peek() != '.') return parts;
            ++i_;
        }
    }
    // Whether the next thing is `closer`, which ends the innermost bracket.
    bool closes(std::vector<Open>& open, char closer) {
        skipSpace();
        if (peek() != closer) return false;
        ++i_;
        open.pop_back();
        return true;
    }
    // A value at level `depth` (its key's), with all it holds.
    bool value(std::size_t depth) {
        std::vector<Open> open;
        enum class Next { value, item, key, after } next = Next::value;
        for (;;) {
            switch (next) {
                case Next::value: {
                    skipSpace();
                    const char c = peek();
                    if (c == '[' || c == '{') {
                        ++i_;
                        open.push_back({c, depth + 1});
                        if (depth + 1 > deepestNesting) return false;
                        next = c == '[' ? Next::item : Next::key;
                    } else if (c == '"' || c == '\'') {
                        skipString();
                        next = Next::after;
                    } else {
                        const std::size_t from = i_;
                        while (!atEnd() && !endsBareKey(t_[i_])) ++i_;
                        while (!atEnd() && t_[i_] == '.') {  // 1.5, and what a key part would take after it
                            ++i_;
                            while (!atEnd() && !endsBareKey(t_[i_])) ++i_;
                        }
                        if (i_ == from && !atEnd() && t_[i_] != '\n' && t_[i_] != ',' && t_[i_] != ']' &&
                            t_[i_] != '}')
                            ++i_;
                        next = Next::after;
                    }
                    break;
                }
                case Next::item:
                    if (closes(open, ']')) {
                        next = Next::after;
                    } else {
                        depth = open.back().depth;
                        next = Next::value;
                    }
                    break;
                case Next::key:
                    if (closes(open, '}')) {
                        next = Next::after;
                    } else {
                        depth = open.back().depth + keyParts();
                        if (depth > deepestNesting) return false;
                        skipBlanks();
                        if (peek() == '=') ++i_;
                        next = Next::value;
                    }
                    break;
                case Next::after: {
                    if (open.empty()) return true;
                    skipSpace();
                    if (atEnd()) return true;
                    const char c = peek();
                    if (c == ',') {
                        ++i_;
                        next = open.back().kind == '[' ? Next::item : Next::key;
                    } else if (c == ']' || c == '}') {
                        ++i_;
                        open.pop_back();
                    } else {
                        // More of a value (a date and its time) or no valid file.
                        depth = open.back().depth;
                        next = Next::value;
                    }
                    break;
                }
            }
            if (atEnd() && next != Next::after) return true;
        }
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

}  // namespace

std::string caseTooLarge(const std::string& path) {
    return path + ": larger than " + std::to_string(largestCaseFile) + " bytes (1 MiB), the most a case file may hold";
}

bool checkCaseBytes(const std::string& path, std::string_view text, std::string& error) {
    if (text.size() > largestCaseFile) {
        error = caseTooLarge(path);
        return false;
    }
    NestingScan scan(text);
    if (scan.run()) return true;
    const std::size_t at = std::min(scan.offset(), text.size());
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    error = path + ":" + std::to_string(line) + ": nested more than " + std::to_string(deepestNesting) +
            " levels deep (each part of a dotted name, each [ and each { is a level)";
    return false;
}

}  // namespace canal::sweep
