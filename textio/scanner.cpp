#include "textio/scanner.hpp"

#include "textio/console.hpp"
#include "textio/console_input.hpp"
#include "textio/conversion.hpp"

namespace canal {
namespace {

using Separator = FreeFormScan::Separator;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool opensQuote(char c) { return c == '\'' || c == '"' || c == '('; }

ReadStatus statusOf(InputMark mark) { return mark == InputMark::TooLong ? F::lineTooLong : endOfInput; }

ScanStep fail(FreeFormScan& scan, ReadStatus status) {
    scan.status = status;
    return ScanStep::Failed;
}

// Collects one item from its first character c up to the separator that ends
// it. Blanks, commas and slashes inside quotes or parentheses belong to it.
ScanStep collectItem(FreeFormScan& scan, char c) {
    scan.length = 0;
    scan.tooLong = false;
    scan.quoted = opensQuote(c);
    char closing = 0;
    for (;;) {
        InputMark mark = peekInput(c);
        if (mark == InputMark::LineEnd) {
            consumeLineEnd();
            scan.last = Separator::Blank;
            scan.lineEndConsumed = true;
            return ScanStep::Value;
        }
        if (mark != InputMark::Character) return fail(scan, statusOf(mark));
        if (closing == 0) {
            if (isBlank(c)) {
                advanceInput();
                scan.last = Separator::Blank;
                return ScanStep::Value;
            }
            if (c == ',') {
                advanceInput();
                scan.last = Separator::Comma;
                return ScanStep::Value;
            }
            if (c == '/') return ScanStep::Value;  // left for the next variable: it ends the answer
            if (opensQuote(c) && (scan.length == 0 || scan.item[scan.length - 1] == '*')) {
                closing = c == '(' ? ')' : c;
            }
        } else if (c == closing) {
            closing = 0;
        }
        // An item longer than the scan holds is consumed to its end and rejected.
        if (scan.length < FreeFormScan::itemCapacity) {
            scan.item[scan.length++] = c;
        } else {
            scan.tooLong = true;
        }
        advanceInput();
    }
}

// Splits off repeat counts: 'r*value' hands r copies of value, 'r*' r null values.
ScanStep expandRepeat(FreeFormScan& scan) {
    std::string_view text(scan.item, static_cast<std::size_t>(scan.length));
    for (;;) {
        const std::size_t star = text.find('*');
        if (star == std::string_view::npos) {
            scan.value = text;
            return ScanStep::Value;
        }
        std::int32_t count = 0;
        if (ReadStatus status = convertInteger(text.substr(0, star), count)) return fail(scan, status);
        if (count <= 0) return fail(scan, F::repeatCountZero);
        const std::string_view value = text.substr(star + 1);
        if (value.empty()) {
            scan.copies = count - 1;
            scan.copiesAreNull = true;
            return ScanStep::Null;
        }
        if (opensQuote(value.front())) return fail(scan, F::quotedForNumber);
        if (count == 1) {
            text = value;  // one copy: the value is read as an item of its own
            continue;
        }
        if (value.find('*') != std::string_view::npos) return fail(scan, F::repeatInsideRepeat);
        scan.copies = count - 1;
        scan.copiesAreNull = false;
        scan.value = value;
        return ScanStep::Value;
    }
}

}  // namespace

void consumeLineEnd() {
    advanceInput();
    afterAnswer();
}

ScanStep scanNext(FreeFormScan& scan, ReadStatus malformed) {
    if (scan.copies > 0) {
        --scan.copies;
        return scan.copiesAreNull ? ScanStep::Null : ScanStep::Value;
    }
    char c = 0;
    for (;;) {
        InputMark mark = peekInput(c);
        if (mark == InputMark::LineEnd) {
            // A line end before an item is one more blank: the answer goes on in the next line.
            consumeLineEnd();
            continue;
        }
        if (mark != InputMark::Character) return fail(scan, statusOf(mark));
        if (isBlank(c)) {
            advanceInput();
            continue;
        }
        if (c == ',') {
            advanceInput();
            scan.lineEndConsumed = false;
            // Blanks around one comma are one separator.
            if (scan.last == Separator::Blank) {
                scan.last = Separator::Comma;
                continue;
            }
            return ScanStep::Null;
        }
        break;
    }
    scan.lineEndConsumed = false;
    if (c == '/') {
        advanceInput();
        return ScanStep::Slash;
    }
    if (collectItem(scan, c) == ScanStep::Failed) return ScanStep::Failed;
    if (scan.quoted) return fail(scan, F::quotedForNumber);
    if (scan.tooLong) return fail(scan, malformed);
    return expandRepeat(scan);
}

void endScan(const FreeFormScan& scan, ReadStatus status) {
    if (status == readSucceeded) {
        if (scan.lineEndConsumed) return;
        char c;
        for (;;) {
            InputMark mark = peekInput(c);
            if (mark == InputMark::LineEnd) {
                consumeLineEnd();
                return;
            }
            if (mark != InputMark::Character) return;  // the values read stand
            advanceInput();
        }
    }
    // A terminal request holds exactly the typed line; its line end is dropped
    // unseen, so the console line stays open and the question asked again
    // begins on a new line.
    if (status > 0 && isInteractive()) dropInput();
}

}  // namespace canal
