#include "sweep/outcome.hpp"

#include <cerrno>
#include <charconv>
#include <unistd.h>

#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

// canal's exit status as the status file holds it ("2\n"), and what canal
// writes on its standard error: more than a run writes is not read.
constexpr std::size_t longestStatus = 64;
constexpr std::size_t mostErrorsRead = 65536;
constexpr std::size_t longestStepRecord = 256;

std::string canalErrors(const Folder& variant) {
    std::string errors, error;
    variant.read(errorsName, mostErrorsRead, errors, error);
    return errors;
}

// "run-time error F6501: READ(CON)" on canal's standard error gives "F6501".
std::string failureCode(const Folder& variant) {
    const std::string errors = canalErrors(variant);
    constexpr std::string_view lead = "run-time error ";
    std::size_t at = errors.find(lead);
    if (at == std::string::npos) return {};
    std::size_t begin = at + lead.size();
    std::size_t end = errors.find_first_of(":\r\n", begin);
    return errors.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

bool canalFoundDiskFull(const Folder& variant) {
    return canalErrors(variant).find("- no space left on the disk") != std::string::npos;
}

VariantOutcome readOutcome(const Folder& variant, const std::string& resultsName) {
    VariantOutcome o;
    std::string status, error;
    const ReadStatus read = variant.read(statusName, longestStatus, status, error);
    if (read == ReadStatus::absent) {
        o.ending = "not run";
        return o;
    }
    o.finished = true;
    int value = -1;
    auto [end, ec] = std::from_chars(status.data(), status.data() + status.size(), value);
    if (read != ReadStatus::read || ec != std::errc() || (end != status.data() + status.size() && *end != '\n'))
        value = -1;
    o.exitStatus = value;
    std::string record;
    o.stepChosen = variant.read(stepName, longestStepRecord, record, error) == ReadStatus::read &&
                   readStepRecord(record, o.step);

    // Large (it holds the read block): one for each thread that reads outcomes.
    thread_local results::ReportStream stream;
    results::ReportHeader header;
    common::FileDescriptor report;
    // The report reader opens a path: the one of the descriptor opened here,
    // which is a regular file of this folder and stays the same file (where
    // the system shows no such paths, the file's own, checked just before).
    std::string reportPath;
    if (variant.openRegular(resultsName, report, error) == ReadStatus::read) {
        reportPath = "/proc/self/fd/" + std::to_string(report.get());
        if (::access(reportPath.c_str(), R_OK) != 0) reportPath = variant.pathOf(resultsName);
    }
    if (!reportPath.empty() && results::openReport(reportPath.c_str(), stream, header, error)) {
        o.haveReport = results::summariseReport(stream, header, o.summary, error);
        results::closeReport(stream);
    }

    if (o.exitStatus < 0) {
        o.ending = "status.txt unreadable";
    } else if (o.exitStatus > 128) {
        o.ending = "killed by signal " + std::to_string(o.exitStatus - 128);
    } else if (o.exitStatus == 1) {
        std::string code = failureCode(variant);
        o.ending = code.empty() ? "run-time failure" : "run-time failure " + code;
    } else if (!o.haveReport) {
        o.ending = "no results report";
    } else {
        o.ending = results::describeRunEnd(o.summary.end.how);
        // canal-results' stability warning: the figures are not to be used.
        if (o.summary.unstable) o.ending += ", unstable";
    }
    o.normal = o.exitStatus == 0 && o.haveReport && o.summary.end.how == results::RunEnd::normal &&
               !o.summary.unstable;
    return o;
}

VariantOutcome readOutcome(const Folder& dir, const std::string& name, const std::string& resultsName) {
    Folder variant;
    std::string error;
    if (dir.openFolder(name, variant, error)) return readOutcome(variant, resultsName);
    VariantOutcome o;
    // A folder that cannot be opened (a link put in place since it was
    // checked) holds nothing readable.
    o.finished = errno != ENOENT;
    o.ending = o.finished ? "status.txt unreadable" : "not run";
    return o;
}

}  // namespace canal::sweep
