// Reports: read by canal-results' report library, whether canal ran from
// here or elsewhere. The table comes as canal-results' CSV, the figures as
// canal-sweep's summary lines, so that Python holds no figure of its own.

#include <memory>

#include "python/src/extension.hpp"
#include "results/csv.hpp"
#include "results/output.hpp"
#include "results/report.hpp"
#include "results/summary_text.hpp"
#include "sweep/outcome.hpp"
#include "sweep/summary_table.hpp"

namespace py = pybind11;

namespace canal::python {
namespace {

// A figure that is not shown becomes None, so its `value` never reaches Python as a number. Both
// branches are made py::object because the conditional needs one type.
py::object value(const results::ShownValue& v) {
    return v.shown ? py::object(py::float_(v.value)) : py::object(py::none());
}

// The keys follow the fields' names, except that `reaches` goes out as "NDIV". The stations and
// their places are two tuples matched by index.
py::dict headerValues(const results::ReportHeader& h) {
    py::dict d;
    d["B"] = value(h.B);
    d["n"] = value(h.n);
    d["Z"] = value(h.Z);
    d["hn"] = value(h.hn);
    d["Jf"] = value(h.Jf);
    d["LT"] = value(h.LT);
    d["Qo"] = value(h.Qo);
    d["Uo"] = value(h.Uo);
    d["Co"] = value(h.Co);
    d["TASC"] = value(h.TASC);
    d["QMAX"] = value(h.QMAX);
    d["TDEP"] = value(h.TDEP);
    d["NDIV"] = value(h.reaches);
    d["DX"] = value(h.DX);
    d["NN"] = value(h.NN);
    d["DT"] = value(h.DT);
    d["TMAX"] = value(h.TMAX);
    d["FREQ"] = value(h.FREQ);
    d["stations"] = py::make_tuple(value(h.station[0]), value(h.station[1]), value(h.station[2]));
    d["x"] = py::make_tuple(value(h.x[0]), value(h.x[1]), value(h.x[2]));
    return d;
}

// A report made elsewhere: the report reader's summary, with the run's
// end as the reader tells it (no exit status is known).
py::dict readReport(const std::string& path) {
    auto stream = std::make_unique<results::ReportStream>();
    sweep::VariantOutcome o;
    std::string error;
    {
        // No Python object may be made or touched in this block. An exception leaving it takes the
        // lock back first, as `unlocked` is destroyed on the way out.
        py::gil_scoped_release unlocked;
        results::ReportHeader header;
        if (!results::openReport(path.c_str(), *stream, header, error))
            throw std::runtime_error(path + ": " + error);
        // A failure here is kept in `haveReport` and thrown only after the block, so that the
        // stream is closed first.
        o.haveReport = results::summariseReport(*stream, header, o.summary, error);
        results::closeReport(*stream);
    }
    if (!o.haveReport) throw std::runtime_error(path + ": " + error);
    o.ending = results::describeRunEnd(o.summary.end.how);
    // describeOutcome wants a case and a variant for its summary lines; here they carry only the
    // report's path and file name.
    sweep::CaseFile file;
    file.path = path;
    sweep::Variant variant;
    // "runs/a.txt" gives "a.txt". Without a slash rfind returns npos, npos + 1 wraps to 0, and the
    // whole path is the name.
    variant.name = path.substr(path.rfind('/') + 1);
    return describeOutcome(file, variant, o);
}

// The table of the report at `path` as `canal-results csv` writes it, into `csvPath`.
void writeTable(const std::string& path, const std::string& csvPath) {
    // The lock can stay released to the end, since everything below is plain C++.
    py::gil_scoped_release unlocked;
    auto stream = std::make_unique<results::ReportStream>();
    auto out = std::make_unique<results::OutputFile>();
    results::ReportHeader header;
    std::string error;
    // The report is opened before the output, so one that cannot be opened leaves `csvPath`
    // untouched.
    if (!results::openReport(path.c_str(), *stream, header, error)) throw std::runtime_error(path + ": " + error);
    if (!results::openOutput(csvPath, *out, error)) {
        results::closeReport(*stream);
        throw std::runtime_error(csvPath + ": " + error);
    }
    // The conversion asks for `figures`, `counts` and `how`, but only its success and `error` are
    // used here.
    results::SummaryBuilder figures(header);
    results::CsvCounts counts;
    results::ReportEnd how;
    const bool converted = results::convertToCsv(*stream, figures, *out, counts, how, error);
    results::closeReport(*stream);
    if (!converted) {
        // A failed conversion abandons the output instead of closing it as a finished table.
        results::abandonOutput(*out);
        throw std::runtime_error(path + ": " + error);
    }
    // Closing can fail too, so the table counts as written only once this has succeeded.
    if (!results::closeOutput(*out, error)) throw std::runtime_error(csvPath + ": " + error);
}

// canal-results' summary of the report at `path`, as its text.
std::string summaryText(const std::string& path) {
    py::gil_scoped_release unlocked;
    auto stream = std::make_unique<results::ReportStream>();
    results::ReportHeader header;
    results::ReportSummary summary;
    std::string error;
    if (!results::openReport(path.c_str(), *stream, header, error)) throw std::runtime_error(path + ": " + error);
    const bool read = results::summariseReport(*stream, header, summary, error);
    // Closed before `read` is tested, so that a failed reading does not leave the stream open.
    results::closeReport(*stream);
    if (!read) throw std::runtime_error(path + ": " + error);
    return results::formatSummary(summary, path);
}

}  // namespace

// Serves both reports read from a path and runs made from Python, which add their own keys to the
// dict. It makes Python objects, so the caller must hold the interpreter's lock.
py::dict describeOutcome(const sweep::CaseFile& file, const sweep::Variant& variant, const sweep::VariantOutcome& o) {
    py::dict d;
    d["ending"] = o.ending;
    d["have_report"] = o.haveReport;
    d["summary_csv"] = sweep::summaryHeader(file) + sweep::summaryLines(file, variant, o);
    // Without a report the dict ends with the three keys above, so "have_report" must be tested
    // before "header" or "stable" is looked up.
    if (!o.haveReport) return d;
    const results::ReportSummary& s = o.summary;
    d["end"] = results::describeRunEnd(s.end.how);
    d["header"] = headerValues(s.header);
    d["rows"] = s.rows;
    d["stable"] = !s.unstable;
    d["warning"] = results::stabilityWarning(s);
    d["outflow_share"] = s.outflowShareKnown ? py::object(py::float_(s.outflowShare)) : py::object(py::none());
    return d;
}

void bindReport(py::module_& m) {
    // A std::runtime_error thrown by these functions reaches Python as RuntimeError, through
    // pybind11's own translation.
    m.def("read_report", &readReport, py::arg("path"));
    m.def("write_table", &writeTable, py::arg("path"), py::arg("csv_path"));
    m.def("summary_text", &summaryText, py::arg("path"));
}

}  // namespace canal::python
