/*
 * Reads the answers prepared for canal back through canal's line readers, to get the values they
 * yield and to find an answer that is refused. readAsCanal goes through the lines in question
 * order and stops at the first refusal, giving its key and reason; readStepAsCanal reads the time
 * step apart, starting from DTMAX. The readers share one console input, so each single read is
 * made under one mutex.
 */
#include "sweep/canal_reading.hpp"

#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "dialogue/acceptance.hpp"
#include "sweep/answers.hpp"
#include "textio/answer_text.hpp"
#include "textio/failure_numbers.hpp"

namespace canal::sweep {
namespace {

// Why canal does not take an answer, from the status of its reader.
std::string refusal(canal::ReadStatus status) {
    const std::string number = " (canal's F" + std::to_string(status) + ")";
    switch (status) {
        case F::integerOutOfRange: return "beyond the 32-bit integers canal reads, -2147483648 to 2147483647" + number;
        case F::realBeyondSingle:
        case F::realBeyondDouble: return "beyond the largest number canal's single precision holds" + number;
        case F::lineTooLong: return "longer than the line canal reads in one answer" + number;
        case endOfInput: return "canal finds no answer in it";
        default: return "canal does not read it as a number" + number;
    }
}

// The lines of an answer text, each with its line end.
std::vector<std::string> answerLines(const std::string& text) {
    // "3.0\n1.5" gives "3.0\n" and "1.5". An empty line is kept as "\n", so that later answers
    // keep their positions; an empty text gives no lines.
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(begin, end - begin));
        begin = end;
    }
    return lines;
}

// Holds references to the caller's key and reason, which stay as they are until a refusal. fail
// returns false so that it can stand on the right of || in real and integer.
struct Reading {
    std::string& key;
    std::string& reason;

    bool fail(std::string_view k, canal::ReadStatus status) {
        key = k;
        reason = refusal(status);
        return false;
    }
    bool real(std::string_view k, const std::string& line, float& value) {
        const canal::ReadStatus status = readRealLine(line, value);
        return status == readSucceeded || fail(k, status);
    }
    bool integer(std::string_view k, const std::string& line, std::int32_t& value) {
        const canal::ReadStatus status = readIntegerLine(line, value);
        return status == readSucceeded || fail(k, status);
    }
};

}  // namespace

namespace {
// Locked for one line at a time. It is not recursive, so a function holding it must not call one
// of the three readers below.
std::mutex consoleInput;  // canal's one console input, read by one thread at a time
}  // namespace

canal::ReadStatus readRealLine(const std::string& line, float& value) {
    std::lock_guard<std::mutex> lock(consoleInput);
    return readRealAnswer(line, value);
}

canal::ReadStatus readIntegerLine(const std::string& line, std::int32_t& value) {
    std::lock_guard<std::mutex> lock(consoleInput);
    return readIntegerAnswer(line, value);
}

canal::ReadStatus readIntegersLine(const std::string& line, std::span<std::int32_t> values) {
    std::lock_guard<std::mutex> lock(consoleInput);
    return readIntegersAnswer(line, values);
}

bool readAsCanal(const Case& c, CanalValues& v, std::string& key, std::string& reason) {
    // The answers as canal-sweep writes them, read line by line in the order
    // of canal's questions.
    const AnswerParts parts = answerParts(c);
    const std::vector<std::string> head = answerLines(parts.head);
    const std::vector<std::string> tail = answerLines(parts.byInterval ? parts.beforeEvery : parts.tail);
    Reading r{key, reason};
    std::size_t at = 0;
    // The rows must follow the order of the lines in head, since they are matched by position
    // alone. The references write straight into v, so after a refusal v keeps the fields read
    // before it.
    const struct {
        std::string_view key;
        float& value;
    } reals[] = {{"channel.B", v.B},     {"channel.Z", v.Z},       {"channel.Jf", v.Jf},
                 {"channel.n", v.n},     {"channel.hn", v.hn},     {"channel.LT", v.LT},
                 {"inflow.rise", v.TASC}, {"inflow.peak", v.QMAX}, {"inflow.fall", v.TDEP}};
    for (const auto& real : reals)
        if (!r.real(real.key, head.at(at++), real.value)) return false;

    // Stands when the choice below does not ask for a number of reaches; otherwise the next line
    // of head replaces it.
    v.NDIV = MAXDIV;
    const std::string& choice = head.at(at++);
    // canal keeps the first character of the line, a blank for an empty one.
    if (choosesReaches(choice.empty() || choice.front() == '\n' ? ' ' : choice.front())) {
        if (!r.integer("grid.reaches", head.at(at++), v.NDIV)) return false;
        // A number can be read well and still be refused here: 0 is an integer but below 1.
        if (!acceptsReaches(v.NDIV)) {
            key = "grid.reaches";
            reason = "must be from 1 to " + std::to_string(MAXDIV) + ", the most reaches canal has room for";
            return false;
        }
    }

    // tail is counted from its own first line: the duration at 0, the stations at 1 and, without
    // an interval, output.every at 2.
    at = 0;
    if (!r.real("time.duration", tail.at(at++), v.TMAX)) return false;
    const canal::ReadStatus stations = readIntegersLine(tail.at(at++), std::span<std::int32_t>(v.STATION));
    if (stations != readSucceeded) return r.fail("output.stations", stations);
    // With an interval, FREQ waits for the step.
    if (parts.byInterval) return true;
    return r.integer("output.every", tail.at(at++), v.FREQ);
}

bool readStepAsCanal(const std::string& answer, float DTMAX, float& DT, std::string& reason) {
    // Set first, so that a read that leaves the value alone yields DTMAX.
    DT = DTMAX;
    const canal::ReadStatus status = readRealLine(answer + "\n", DT);
    if (status == readSucceeded) return true;
    reason = refusal(status);
    return false;
}

}  // namespace canal::sweep
