// The companions' libraries for the page (canal-library.js): the case
// library of canal-sweep, which turns a case file into the answers of its
// runs, and the report library of canal-results, which reads a results file
// and judges it. The page calls these functions and shows what they return
// (JSON text): it keeps no rule of its own about either file.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "results/report.hpp"
#include "results/summary.hpp"
#include "results/summary_text.hpp"
#include "sweep/answers.hpp"
#include "sweep/case_file.hpp"
#include "sweep/time_step.hpp"
#include "sweep/variants.hpp"

namespace {

// Text as a JSON string, every byte below 0x20 (and above 0x7e, the
// file's own Latin-1 bytes) escaped.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A value of the report as the report shows it (its own digits), null for
// a field of asterisks.
std::string number(const canal::results::ShownValue& v) { return v.shown ? std::string(v.view()) : "null"; }

// The same as its text, "***" for asterisks.
std::string text(const canal::results::ShownValue& v) { return v.shown ? quoted(v.view()) : "\"***\""; }

std::string result;  // what the last call returns, kept until the next

const char* give(std::string text) {
    result = std::move(text);
    return result.c_str();
}

// The step of the case's run being replayed, taken from what canal shows.
struct StepWatch {
    double divisor = 1.0;
    bool done = false;
    canal::sweep::ShownDTMAXWatch watch;
    canal::sweep::AnswerParts parts;
};
std::unique_ptr<StepWatch> stepWatch;
// The answers of each run of the case file read last, in the order listed.
std::vector<canal::sweep::AnswerParts> caseParts;

}  // namespace

extern "C" {

/// The runs of the case file `path` (in this module's files): {"error":
/// LINE} when it holds no case, otherwise {"runs": [...]}, each run with its name and
/// its answers, split around the time step when that is a fraction of the
/// DTMAX canal shows ("relative" with its "divisor": the page gives the
/// step once canal has shown DTMAX, canal_case_step).
EMSCRIPTEN_KEEPALIVE const char* canal_case_runs(const char* path) {
    using namespace canal::sweep;
    CaseFile file;
    std::string error;
    if (!readCaseFile(path, file, error))
        return give("{\"error\":" + quoted(error) + "}");
    // The depth of a Q0 is found by canal's uniform-flow computation where it
    // fails or not, which canal-sweep learns from the floating-point flags:
    // WebAssembly has none, so the page does not look for that depth.
    bool Q0 = file.base.Q0Given;
    for (const SweptKey& key : file.sweep) Q0 = Q0 || key.rule->key == "Q0";
    if (Q0)
        return give("{\"error\":" + quoted(file.path + ": channel.Q0: not in the page (its depth is found by canal-sweep): give hn") + "}");
    bool automatic = file.base.step.automatic;
    for (const SweptKey& key : file.sweep) automatic = automatic && key.rule->key != "step";
    if (automatic)
        return give("{\"error\":" +
                    quoted(file.path + ": time.step: \"auto\" is not in the page (canal-sweep finds it by trial runs): "
                                       "give the step in seconds or as DTMAX/k") +
                    "}");
    std::string out = "{\"runs\":[";
    bool first = true;
    caseParts.clear();
    for (const Variant& variant : listVariants(file)) {
        const Case c = variantCase(file, variant);
        const AnswerParts parts = answerParts(c);
        caseParts.push_back(parts);
        if (!first) out += ',';
        first = false;
        out += "{\"name\":" + quoted(variant.name) + ",\"results\":" + quoted(c.results);
        if (c.step.relative) {
            char divisor[64];
            std::snprintf(divisor, sizeof divisor, "%.17g", c.step.divisor);
            out += ",\"relative\":true,\"divisor\":" + std::string(divisor) + ",\"head\":" + quoted(parts.head);
        } else {
            out += ",\"relative\":false,\"answers\":" + quoted(joinAnswers(parts, c.step.text));
        }
        out += '}';
    }
    return give(out + "]}");
}

/// Starts watching canal's output for the DTMAX it shows, for a step of
/// DTMAX / `divisor`, in the run `run` of those canal_case_runs listed.
EMSCRIPTEN_KEEPALIVE void canal_case_watch(double divisor, int run) {
    stepWatch = std::make_unique<StepWatch>();
    stepWatch->divisor = divisor;
    if (run >= 0 && static_cast<std::size_t>(run) < caseParts.size()) stepWatch->parts = caseParts[static_cast<std::size_t>(run)];
}

/// Feeds the next bytes of canal's output: "" while DTMAX has not been
/// shown whole; then {"step": ANSWER, "tail": ANSWERS} (the answer to the
/// step question and those after it, as canal-sweep gives them: with an
/// interval, FREQ follows from the step) or {"error": REASON}, once.
EMSCRIPTEN_KEEPALIVE const char* canal_case_step(const char* bytes, int length) {
    using namespace canal::sweep;
    if (!stepWatch || stepWatch->done) return give("");
    double shown = 0.0;
    const ShownDTMAX found = stepWatch->watch.feed(std::string_view(bytes, static_cast<std::size_t>(length)), shown);
    if (found == ShownDTMAX::notYet) return give("");
    stepWatch->done = true;
    std::string answer, reason;
    double seconds = 0.0;
    const AnswerParts& parts = stepWatch->parts;
    if (found == ShownDTMAX::number &&
        relativeStepAnswer(shown, stepWatch->divisor, parts.interval, parts.duration, answer, seconds, reason))
        return give("{\"step\":" + quoted(answer) + ",\"tail\":" + quoted(tailAnswers(parts, answer)) + "}");
    if (found != ShownDTMAX::number) reason = "canal's DTMAX cannot be read";
    return give("{\"error\":" + quoted(reason) + "}");
}

/// The results file at `path` (in this module's files) read and judged as
/// canal-results reads it: {"error": REASON} when it is no results report;
/// otherwise its stations (node numbers and x as the header shows them, text),
/// its rows (the time and Q, H, U of each station, as the table shows them,
/// null for asterisks), the ending, the warning of an unstable run (empty
/// when it is not) and the whole summary text.
EMSCRIPTEN_KEEPALIVE const char* canal_report(const char* path) {
    using namespace canal::results;
    auto stream = std::make_unique<ReportStream>();
    ReportHeader header;
    std::string error;
    if (!openReport(path, *stream, header, error)) return give("{\"error\":" + quoted(error) + "}");
    SummaryBuilder builder(header);
    std::string T = "[", Q[3] = {"[", "[", "["}, H[3] = {"[", "[", "["}, U[3] = {"[", "[", "["};
    ReportRow row;
    ReportEnd end;
    long rows = 0;
    for (;;) {
        const ReadResult read = readRow(*stream, row, end, error);
        if (read == ReadResult::failed) {
            closeReport(*stream);
            return give("{\"error\":" + quoted(error) + "}");
        }
        if (read == ReadResult::end) break;
        builder.addRow(row);
        const char* comma = rows++ ? "," : "";
        T += comma + number(row.T);
        for (int s = 0; s < 3; ++s) {
            Q[s] += comma + number(row.Q[s]);
            H[s] += comma + number(row.H[s]);
            U[s] += comma + number(row.U[s]);
        }
    }
    closeReport(*stream);
    const ReportSummary& summary = builder.finish(end);
    const std::string_view file = std::string_view(path).substr(std::string_view(path).rfind('/') + 1);
    std::string out = "{\"stations\":[";
    for (int s = 0; s < 3; ++s)
        out += std::string(s ? "," : "") + "{\"node\":" + text(summary.header.station[s]) +
               ",\"x\":" + text(summary.header.x[s]) + "}";
    out += "],\"T\":" + T + "]";
    for (const auto& [key, series] : {std::pair{"Q", Q}, std::pair{"H", H}, std::pair{"U", U}})
        out += std::string(",\"") + key + "\":[" + series[0] + "]," + series[1] + "]," + series[2] + "]]";
    out += ",\"end\":" + quoted(describeRunEnd(summary.end.how)) + ",\"warning\":" + quoted(stabilityWarning(summary)) +
           ",\"summary\":" + quoted(formatSummary(summary, std::string(file))) + "}";
    return give(out);
}

}  // extern "C"
