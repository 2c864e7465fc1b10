// A run: canal as a child process in a folder of its own, on the answers of
// a case, as canal-sweep runs a variant (the same files in the folder: the
// answers, the console, the errors and the status), and its outcome read as
// canal-sweep reads it.

#include <cerrno>
#include <csignal>
#include <pybind11/stl.h>

#include "common/file_descriptor.hpp"
#include "python/src/extension.hpp"
#include "results/report.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/cores.hpp"
#include "sweep/fit.hpp"
#include "sweep/jobs.hpp"
#include "sweep/outcome.hpp"
#include "sweep/plan.hpp"
#include "sweep/run_files.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/verify.hpp"

namespace py = pybind11;

namespace canal::python {
namespace {

// Runs the variant `name` of the case in the folder `leaf` of `parent`
// (made, or emptied of a run's files), with the canal given or found.
py::dict runVariant(const LoadedCase& c, const std::string& name, const std::string& canalGiven,
                    const std::string& parent, const std::string& leaf) {
    const sweep::Variant& variant = findVariant(c, name);
    const sweep::Case one = sweep::variantCase(c.file, variant);
    const std::string canal = canalProgram(canalGiven);
    sweep::VariantOutcome outcome;
    std::string folderPath, error, caseError;
    int status = -1;
    {
        py::gil_scoped_release unlocked;
        sweep::Folder dir, folder;
        std::string answers;
        common::FileDescriptor in, errors, console;
        bool ready = dir.open(parent, error) && sweep::prepareVariantFolder(dir, leaf, one.results, folder, error);
        if (ready) {
            folderPath = folder.path();
            sweep::AutoStep choice;
            if (!sweep::resolveAnswers(canal, folder, one, answers, error, &choice)) {
                caseError = c.file.path + ": time.step: " + error;
                ready = false;
                error.clear();
            } else if (one.step.automatic) {
                // How the step was chosen, for the summary, as canal-sweep keeps it.
                ready = folder.writeAside(sweep::stepName, sweep::stepRecord(choice), error);
            }
        }
        ready = ready && folder.writeAside(sweep::answersName, answers, error) &&
                folder.openRegular(sweep::answersName, in, error) == sweep::ReadStatus::read;
        if (ready) errors = folder.create(sweep::errorsName, error);
        if (ready && errors) console = folder.create(sweep::consoleName, error);
        ready = ready && errors && console;
        sweep::Child child;
        if (ready) {
            sweep::ChildStreams streams;
            streams.in = in.get();
            streams.out = console.get();
            streams.err = errors.get();
            ready = sweep::startCanal(canal, folder, streams, false, child, error);
        }
        if (ready) {
            in.reset();
            console.reset();
            errors.reset();
            int signal = 0;
            status = sweep::reapCanal(child, signal);
            ready = folder.writeAside(sweep::statusName, std::to_string(status) + "\n", error);
        }
        if (ready) outcome = sweep::readOutcome(folder, one.results);
    }
    if (!caseError.empty()) throw CaseError(caseError);
    if (!error.empty()) throw std::runtime_error(error);
    // An interruption (Ctrl+C) that came during the run, which it has ended too.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    py::dict d = describeOutcome(c.file, variant, outcome);
    d["status"] = status;
    d["normal"] = outcome.normal;
    d["folder"] = folderPath;
    d["results"] = one.results;
    // The run ended as its report tells (a normal end or a stop), rather
    // than failing or being killed.
    d["reported"] = outcome.haveReport &&
                    outcome.ending.rfind(results::describeRunEnd(outcome.summary.end.how), 0) == 0;
    d["canal"] = canal;
    return d;
}

// A command of canal-sweep run without the interpreter's lock (its runs
// take long, and other threads go on): its exit status, or the interruption
// (Ctrl+C) that came meanwhile and ended its runs.
template <class Command>
int commandStatus(const Command& command) {
    int status;
    {
        py::gil_scoped_release unlocked;
        status = command();
    }
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    return status;
}

// `canal-sweep verify` of the case in the folder `dir` (absent or empty):
// its exit status; the table is DIR/verify.csv.
int verifyCase(const LoadedCase& c, const std::string& dir, unsigned jobs, const std::string& canalGiven) {
    sweep::VerifySetup setup;
    setup.canal = canalProgram(canalGiven);
    setup.dir = dir;
    setup.jobs = jobs;
    return commandStatus([&] { return sweep::verifyCase(c.file, c.variants, setup); });
}

// `canal-sweep fit` of the case in the folder `dir`: its exit status; the
// table is DIR/fit.csv, the best run DIR/best.
int fitCase(const LoadedCase& c, const std::string& dir, const std::string& observed, int station,
            const std::vector<std::string>& parameters, int mostRuns, const std::string& canalGiven) {
    sweep::FitSetup setup;
    setup.canal = canalProgram(canalGiven);
    setup.dir = dir;
    setup.observed = observed;
    setup.station = station;
    setup.parameters = parameters;
    setup.mostRuns = mostRuns;
    return commandStatus([&] { return sweep::fitCase(c.file, setup); });
}

}  // namespace

void bindRun(py::module_& m) {
    m.def("verify_case", &verifyCase, py::arg("case"), py::arg("dir"), py::arg("jobs"), py::arg("canal"));
    m.attr("verify_file_name") = std::string(sweep::verifyName);
    m.def("fit_case", &fitCase, py::arg("case"), py::arg("dir"), py::arg("observed"), py::arg("station"),
          py::arg("parameters"), py::arg("most_runs"), py::arg("canal"));
    m.attr("fit_file_name") = std::string(sweep::fitName);
    m.attr("fit_best_name") = std::string(sweep::bestName);
    m.attr("fit_default_most_runs") = sweep::defaultFitRuns;
    m.attr("fit_fewest_runs") = sweep::fewestFitRuns;
    m.attr("fit_most_runs") = sweep::mostFitRuns;
    m.attr("fit_default_parameter") = sweep::defaultFitParameter();
    m.attr("fewest_jobs") = sweep::fewestJobs;
    m.attr("most_jobs") = sweep::mostJobs;
    m.def("default_jobs", &sweep::coreCount, "The runs at a time when none is said: the cores this process may use");
    m.def("run_variant", &runVariant, py::arg("case"), py::arg("variant"), py::arg("canal"), py::arg("parent"),
          py::arg("leaf"));
    py::dict names;
    names["answers"] = std::string(sweep::answersName);
    names["console"] = std::string(sweep::consoleName);
    names["errors"] = std::string(sweep::errorsName);
    names["status"] = std::string(sweep::statusName);
    names["log"] = std::string(sweep::dialogueLogName);
    m.attr("run_file_names") = names;
}

}  // namespace canal::python
