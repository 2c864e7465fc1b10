/*
 * Turns the command line into one call of a subcommand and its outcome into an exit status. The
 * options are parsed into variables the subcommands share; collect then works from its folder
 * alone, while the others first have the case file read, its variants listed and checked. Printing
 * answers looks for canal only when the time step depends on it, whereas running, planning,
 * fitting and verifying need it found beforehand. Failures are reported once, where they are met,
 * and returned as a status, with refused input kept apart from work that could not be done.
 */
#include "sweep/command_line.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "common/write_all.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/case_file.hpp"
#include "sweep/cores.hpp"
#include "sweep/fit.hpp"
#include "sweep/jobs.hpp"
#include "sweep/messages.hpp"
#include "sweep/plan.hpp"
#include "sweep/run_files.hpp"
#include "sweep/runner.hpp"
#include "sweep/scratch_folder.hpp"
#include "sweep/validate.hpp"
#include "sweep/variants.hpp"
#include "sweep/verify.hpp"

#ifndef CANAL_VERSION
// Has to be a string literal: the version flag joins it to "canal-sweep " by literal
// concatenation.
#define CANAL_VERSION "unknown"
#endif

namespace canal::sweep {
namespace {

// One line for a sweep, however many variants: the first, and a count.
void reportWarnings(const std::vector<std::string>& warnings) {
    // Three warnings give the first followed by " (and 2 other variants)"; exactly two give the
    // singular " (and 1 other variant)", hence the test against 2.
    if (!warnings.empty())
        reportWarning(warnings.front() +
                      (warnings.size() == 1 ? std::string()
                                            : " (and " + std::to_string(warnings.size() - 1) +
                                                  (warnings.size() == 2 ? " other variant)" : " other variants)")));
}

// A case file read, its variants listed and every one checked; a base flow
// canal cannot show as given is said, and with `warn` a step above the
// Courant limit at the flood peak, each kind on a line of its own.
bool loadCase(const std::string& path, CaseFile& file, std::vector<Variant>& variants, bool warn) {
    std::string error;
    std::size_t count = 0;
    // The count comes before the list is built, so a sweep refused by countVariants is never
    // expanded. The || stops at the first failure, and `error` then holds that failure's reason.
    if (!readCaseFile(path, file, error) || !countVariants(file, count, error)) {
        reportError(error);
        return false;
    }
    variants = listVariants(file);
    std::vector<std::string> warnings, baseFlowWarnings;
    // A null pointer in place of the list tells validateVariants that the step warnings are not
    // wanted; base-flow warnings are collected either way.
    if (!validateVariants(file, variants, error, warn ? &warnings : nullptr, &baseFlowWarnings)) {
        reportError(error);
        return false;
    }
    reportWarnings(baseFlowWarnings);
    reportWarnings(warnings);
    return true;
}

// Prints the answers of one variant. Without a sweep the name may be left out, but a name that is
// given must match the only variant; with a sweep it is required. `variants` must not be empty,
// since its first entry is the default and is quoted in the refusals.
int printAnswers(const CaseFile& file, const std::vector<Variant>& variants, const std::string& name,
                 const std::string& canalGiven) {
    const Variant* variant = &variants.front();
    if (file.sweep.empty() && !name.empty() && name != variant->name) {
        reportError(file.path + ": no variant is named " + name + " (the case has no sweep: its one variant is " +
                    variant->name + ")");
        return exitUsage;
    }
    if (!file.sweep.empty()) {
        if (name.empty()) {
            reportError(file.path + ": the sweep has " + std::to_string(variants.size()) +
                        " variants: name one with --variant (the first is " + variants.front().name + ")");
            return exitUsage;
        }
        // Cleared before the search, so that an unknown name is noticed instead of falling back on
        // the first variant.
        variant = nullptr;
        for (const Variant& v : variants)
            if (v.name == name) variant = &v;
        if (variant == nullptr) {
            reportError(file.path + ": no variant is named " + name + " (the first is " + variants.front().name + ")");
            return exitUsage;
        }
    }
    const Case c = variantCase(file, *variant);
    std::string canal, error, answers;
    // Declared outside the block below so that it still exists when resolveAnswers uses its
    // folder.
    ScratchFolder scratch;
    // A step written in seconds skips this block: `canal` stays empty, no scratch folder is made,
    // and the answers can be printed on a machine where canal is not found.
    if (c.step.relative || c.step.automatic) {
        // The step is a share of the DTMAX canal shows, or found by trial
        // runs: canal tells it.
        if (!findCanal(canalGiven, canal, error)) {
            reportError(error);
            return exitFailure;
        }
        if (!scratch.make("canal-sweep", error)) {
            reportError(error);
            return exitFailure;
        }
    }
    const bool resolved = resolveAnswers(canal, scratch.folder(), c, answers, error);
    if (!resolved) {
        reportError(file.path + ": time.step: " + error);
        return exitFailure;
    }
    // Only the answers go to standard output, and messages are reported separately, so the output
    // can be piped straight into canal. A failed write gives a failure status, so a cut-off answer
    // stream does not pass for a whole one.
    if (!common::writeAll(STDOUT_FILENO, answers)) {
        reportError(systemError("standard output"));
        return exitFailure;
    }
    return exitSuccess;
}

}  // namespace

// Returns the exit status of the program. The order of the steps matters: parse, then collect,
// then load the case, then answers, then find canal, then the commands that need it.
int runCommandLine(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG) and is told, rather than
    // the signal ending the program with a file half written.
    std::signal(SIGXFSZ, SIG_IGN);

    CLI::App app{"Runs canal on the answers of a case file, once or for every variant of its [sweep]."};
    app.name("canal-sweep");
    app.set_version_flag("--version", "canal-sweep " CANAL_VERSION);
    app.require_subcommand(1);
    app.footer(
        "Exit status: 0 every variant ended normally, 3 some did not, 1 the sweep could not run or was "
        "interrupted, 2 a command line, case file or output folder refused.");

    // Several subcommands bind their options to these same variables. That works because exactly
    // one subcommand is accepted per call, so their values cannot mix. An option left out keeps
    // the value set here, which is how `jobs` defaults to the number of cores.
    std::string casePath, variantName, canalGiven, dir;
    unsigned jobs = coreCount();
    bool resume = false;

    CLI::App* answers = app.add_subcommand(
        "answers", "Print the answers a case gives canal, one per line (a step relative to DTMAX, or \"auto\", is "
                   "found by runs of canal on this machine)");
    answers->add_option("CASE", casePath, "the case file")->required();
    answers->add_option("--variant", variantName, "the variant of a sweep, by its folder name");
    answers->add_option("--canal", canalGiven, "the canal program (default: beside canal-sweep, else on the PATH)");

    CLI::App* run = app.add_subcommand("run", "Run every variant, N at a time, and write DIR/summary.csv");
    run->add_option("CASE", casePath, "the case file")->required();
    run->add_option("-j,--jobs", jobs, "runs at a time (default: the number of cores)")->check(CLI::Range(fewestJobs, mostJobs));
    run->add_option("-o,--output", dir, "the sweep's folder (default: the case file's name with -sweep)");
    run->add_flag("--resume", resume, "go on with the sweep in a folder that holds one: run what is not finished");
    run->add_option("--canal", canalGiven, "the canal program (default: beside canal-sweep, else on the PATH)");

    CLI::App* plan = app.add_subcommand(
        "plan", "Write the variant folders, DIR/jobs.txt and a Slurm script (a step relative to DTMAX, or \"auto\", "
                "is found by runs of canal on this machine first)");
    plan->add_option("CASE", casePath, "the case file")->required();
    plan->add_option("-o,--output", dir, "the sweep's folder")->required();
    plan->add_option("--canal", canalGiven, "the canal program the jobs run");

    CLI::App* verify = app.add_subcommand(
        "verify", "Run each variant at three discretisations refined by 2 and write DIR/verify.csv: the "
                  "discretisation error of every figure at each station");
    verify->add_option("CASE", casePath, "the case file")->required();
    verify->add_option("-j,--jobs", jobs, "runs at a time (default: the number of cores)")->check(CLI::Range(fewestJobs, mostJobs));
    verify->add_option("-o,--output", dir, "the folder of the runs and of verify.csv")->required();
    verify->add_flag("--resume", resume, "go on with the runs of a verify in a folder that holds one");
    verify->footer(
        "Exit status: 0 the peak discharge converged at every station compared in both families, 3 it did not "
        "somewhere (the table says where), 1 the runs could not be made or were interrupted, 2 a command line, "
        "case file or output folder refused.");
    verify->add_option("--canal", canalGiven, "the canal program (default: beside canal-sweep, else on the PATH)");

    // The fit options write straight into this struct; its `canal` and `dir` are filled in after
    // parsing, once canal has been found.
    FitSetup fit;
    CLI::App* fitCommand = app.add_subcommand(
        "fit", "Find the values of keys of a case (default n) whose discharge at a station agrees best with an "
               "observed hydrograph (the least 1 - NSE), and write DIR/fit.csv and DIR/best");
    fitCommand->add_option("CASE", casePath, "the case file, without a [sweep] table")->required();
    fitCommand->add_option("--observed", fit.observed, "the observed hydrograph: CSV with the header time_s,Q_m3s")
        ->required();
    fitCommand->add_option("--station", fit.station, "the node observed: one of the case's stations")->required();
    fitCommand->add_option("--parameter", fit.parameters,
                           "KEY=LOW:HIGH, a key as [sweep] names it with its bounds (default " +
                               defaultFitParameter() + ")");
    fitCommand->add_option("--most-runs", fit.mostRuns,
                           "the most evaluations of the search, each a canal run but for values asked again (default " +
                               std::to_string(defaultFitRuns) + ")")
        ->check(CLI::Range(fewestFitRuns, mostFitRuns));
    fitCommand->add_option("-o,--output", dir, "the folder of the runs, fit.csv and best/")->required();
    fitCommand->add_option("--canal", canalGiven, "the canal program (default: beside canal-sweep, else on the PATH)");
    fitCommand->footer(
        "Exit status: 0 a best fit found, 3 no run gave one, 1 the runs could not be made or were interrupted, "
        "2 a command line, case file (one with a [sweep] among them), observed file, station or output folder "
        "refused.");

    CLI::App* collect = app.add_subcommand("collect", "Write DIR/summary.csv from the folders of a planned sweep");
    collect->add_option("DIR", dir, "the sweep's folder")->required();

    // The help or the version on standard output, whose writes and close are
    // checked: into a full device it is a failure, not a success.
    auto printed = [&app](const CLI::Error& e) {
        // exit() prints the text and gives the status. The C++ stream is flushed before the C one
        // is closed, and closing is checked too because some write errors show only then. Standard
        // output is gone afterwards, so the callers return at once.
        int status = app.exit(e);
        std::cout.flush();
        if (!std::cout || std::fflush(stdout) != 0 || std::fclose(stdout) != 0) {
            reportError(std::string("standard output: ") + std::strerror(errno));
            return exitFailure;
        }
        return status;
    };
    try {
        // CLI11 reports help and version requests as exceptions derived from ParseError. Their
        // handlers must stay ahead of the general one, or asking for help would end as a usage
        // error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return printed(e);
    } catch (const CLI::CallForAllHelp& e) {
        return printed(e);
    } catch (const CLI::CallForVersion& e) {
        return printed(e);
    } catch (const CLI::ParseError& e) {
        // The library's own error code is dropped in favour of exitUsage, keeping to the statuses
        // listed in the help.
        reportError(std::string(e.what()) + " (canal-sweep --help tells the commands)");
        return exitUsage;
    }

    // Has to come before the case is loaded: collect takes a folder and no case file, so
    // `casePath` is empty here.
    if (collect->parsed()) return collectSweep(dir);

    CaseFile file;
    std::vector<Variant> variants;
    // verify makes its own steps from the case's, halving them.
    if (!loadCase(casePath, file, variants, !verify->parsed())) return exitUsage;
    // Comes before the search for canal, since printAnswers makes that search itself and only for
    // a step that needs it.
    if (answers->parsed()) return printAnswers(file, variants, variantName, canalGiven);

    std::string canal, error;
    // Not finding canal counts as a sweep that could not run, status 1, and not as a refused
    // command line, status 2.
    if (!findCanal(canalGiven, canal, error)) {
        reportError(error);
        return exitFailure;
    }
    if (plan->parsed()) return planSweep(file, variants, canal, dir);
    if (fitCommand->parsed()) {
        fit.canal = canal;
        fit.dir = dir;
        return fitCase(file, fit);
    }
    if (verify->parsed()) return verifyCase(file, variants, VerifySetup{canal, dir, jobs, resume});
    // Only the run subcommand can get this far, as each of the others has returned above.
    RunSetup setup;
    setup.canal = canal;
    // The stem carries neither folder nor extension, so "cases/river.toml" gives "river-sweep", a
    // relative name that does not include "cases/".
    setup.dir = dir.empty() ? file.stem + "-sweep" : dir;
    setup.jobs = jobs;
    setup.resume = resume;
    return runSweep(file, variants, setup);
}

}  // namespace canal::sweep
