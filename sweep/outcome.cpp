#include "sweep/outcome.hpp"

#include <charconv>

#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

// "run-time error F6501: READ(CON)" on canal's standard error gives "F6501".
std::string failureCode(const std::string& folder) {
    std::string errors, error;
    if (!readWholeFile(folder + "/" + std::string(errorsName), errors, error)) return {};
    constexpr std::string_view lead = "run-time error ";
    std::size_t at = errors.find(lead);
    if (at == std::string::npos) return {};
    std::size_t begin = at + lead.size();
    std::size_t end = errors.find_first_of(":\r\n", begin);
    return errors.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

bool canalFoundDiskFull(const std::string& folder) {
    std::string errors, error;
    return readWholeFile(folder + "/" + std::string(errorsName), errors, error) &&
           errors.find("- no space left on the disk") != std::string::npos;
}

VariantOutcome readOutcome(const std::string& folder, const std::string& resultsName) {
    VariantOutcome o;
    std::string status, error;
    if (!readWholeFile(folder + "/" + std::string(statusName), status, error)) {
        o.ending = "not run";
        return o;
    }
    o.finished = true;
    int value = -1;
    auto [end, ec] = std::from_chars(status.data(), status.data() + status.size(), value);
    if (ec != std::errc() || (end != status.data() + status.size() && *end != '\n')) value = -1;
    o.exitStatus = value;

    // Large (it holds the read block): one for each thread that reads outcomes.
    thread_local results::ReportStream stream;
    results::ReportHeader header;
    if (results::openReport((folder + "/" + resultsName).c_str(), stream, header, error)) {
        o.haveReport = results::summariseReport(stream, header, o.summary, error);
        results::closeReport(stream);
    }

    if (o.exitStatus < 0) {
        o.ending = "status.txt unreadable";
    } else if (o.exitStatus > 128) {
        o.ending = "killed by signal " + std::to_string(o.exitStatus - 128);
    } else if (o.exitStatus == 1) {
        std::string code = failureCode(folder);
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

}  // namespace canal::sweep
