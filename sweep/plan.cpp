/*
 * Turns a case file into a folder of runs to be made elsewhere, and later gathers what those runs
 * left. planSweep gives each variant a folder with finished answers, running canal in a scratch
 * folder where the step depends on it, then writes one shell command per variant and a Slurm
 * script that shares them out. collectSweep works from that folder alone: it rebuilds the variants
 * from the case copy, checks them against the stored table, reads their outcomes and writes the
 * summary. resolveAnswers settles the answers of a single case without making a sweep folder.
 */
#include "sweep/plan.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "common/file_descriptor.hpp"
#include "common/write_all.hpp"
#include "sweep/answers.hpp"
#include "sweep/auto_step.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/messages.hpp"
#include "sweep/outcome.hpp"
#include "sweep/run_files.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"
#include "sweep/time_step.hpp"
#include "sweep/validate.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {
namespace {

// Slurm refuses arrays above its MaxArraySize (1001 unless a site raises
// it); a run of canal takes milliseconds, so each task takes a share of the
// lines of jobs.txt.
constexpr std::size_t mostSlurmTasks = 1000;

// Runs canal on the answers up to the space step; it shows DTMAX, finds no
// answer to the step question and ends. Its output is searched as it comes.
bool probeShownDTMAX(const std::string& canal, const Folder& scratch, const std::string& head, double& shown,
                     std::string& error) {
    common::FileDescriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!devNull) {
        error = systemError("/dev/null");
        return false;
    }
    ChildStreams streams;
    streams.err = devNull.get();
    Child child;
    if (!startCanal(canal, scratch, streams, false, child, error)) return false;
    devNull.reset();
    ::signal(SIGPIPE, SIG_IGN);
    // The result is not looked at: if canal ends before it has read everything, the search of its
    // output below decides whether the probe worked.
    common::writeAll(child.in.get(), head);
    // Closing the input is what makes canal end at the step question; while it stayed open, canal
    // would wait for an answer and the read loop for canal.
    child.in.reset();
    // One watch serves all the blocks, since the text it looks for may be split between two reads.
    ShownDTMAXWatch watch;
    ShownDTMAX found = ShownDTMAX::notYet;
    char block[8192];
    for (;;) {
        ssize_t got = ::read(child.out.get(), block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Stopping here would leave canal writing to a pipe that nobody empties, and the reaping
        // below waiting for it.
        if (found != ShownDTMAX::notYet) continue;  // read on to the end of canal's output
        found = watch.feed(std::string_view(block, static_cast<std::size_t>(got)), shown);
    }
    int signal = 0;
    // How canal ended is not judged, since a probe runs out of answers by design; only the number
    // shown counts.
    reapCanal(child, signal);
    std::string ignored;
    scratch.remove(dialogueLogName, ignored);
    if (found != ShownDTMAX::number) {
        error = "canal showed no readable DTMAX for these answers";
        return false;
    }
    return true;
}

// One line of jobs.txt. A failed cd stops the line before rm or canal can act in the wrong folder.
// The semicolon before echo records canal's exit status whether it succeeded or not. The status
// goes to a .part file and is renamed last, so a status file means a finished run, and readOutcome
// takes its absence as "not run". The canal path is used after the cd, so it must hold from inside
// the variant's folder.
std::string jobLine(const std::string& canal, const std::string& folder, const std::string& results) {
    // What the job writes is removed first, so that a link left in its place
    // is not written through.
    return "cd " + shellQuoted(folder) + " && rm -f -- " + shellQuoted(results) + " " + std::string(dialogueLogName) +
           " " + std::string(consoleName) + " " + std::string(errorsName) + " " + std::string(statusName) + " " +
           asideName(statusName) + " && { " +
           shellQuoted(canal) + " < " + std::string(answersName) + " > " + std::string(consoleName) + " 2> " +
           std::string(errorsName) + "; echo $? > " + std::string(statusName) + ".part; } && mv " +
           std::string(statusName) + ".part " + std::string(statusName) + "\n";
}

std::string slurmScript(const std::string& dir, std::size_t variants) {
    const std::size_t tasks = variants < mostSlurmTasks ? variants : mostSlurmTasks;
    const std::string jobs = shellQuoted(dir + "/" + std::string(jobsName));
    return "#!/bin/sh\n"
           "# The sweep in " + dir + " as a Slurm job array: task i runs the lines\n"
           "# of jobs.txt whose number, less one, leaves i divided by the number of tasks.\n"
           "# Submit with 'sbatch slurm.sh', then 'canal-sweep collect' on the folder.\n"
           "#SBATCH --job-name=canal-sweep\n"
           "#SBATCH --array=0-" + std::to_string(tasks - 1) + "\n"
           "#SBATCH --ntasks=1\n"
           "#SBATCH --output=/dev/null\n"
           "awk -v task=\"$SLURM_ARRAY_TASK_ID\" -v tasks=" + std::to_string(tasks) +
           " '(NR - 1) % tasks == task' " + jobs + " | sh\n";
}

// The job lines need a full path: several of them run in the same shell, where each cd would
// otherwise start from the folder the line before went to.
std::string absoluteFolder(const std::string& dir) {
    if (!dir.empty() && dir[0] == '/') return dir;
    char* here = ::getcwd(nullptr, 0);
    std::string path = here != nullptr ? std::string(here) + "/" + dir : dir;
    std::free(here);
    return path;
}

}  // namespace

// Inside single quotes the shell takes everything literally except the quote itself, so each one
// closes the quoting, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty
// text gives '', still one argument.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// Writes to `chosen` only for an automatic step; for a fixed or relative one it stays as the
// caller left it.
bool resolveAnswers(const std::string& canal, const Folder& scratch, const Case& c, std::string& answers,
                    std::string& error, AutoStep* chosen) {
    const AnswerParts parts = answerParts(c);
    if (c.step.automatic) {
        AutoStep choice;
        if (!chooseAutoStep(canal, scratch, c, autoStepParallel(), nullptr, choice, error)) return false;
        // A step that the trials did not confirm is still used, with a warning; only a failure of
        // the trials themselves ends in false.
        if (!choice.found) reportWarning(unconfirmedStepWarning(choice));
        if (chosen != nullptr) *chosen = choice;
        answers = joinAnswers(parts, choice.answer);
        return true;
    }
    if (!c.step.relative) {
        answers = joinAnswers(parts, c.step.text);
        return true;
    }
    double shown = 0.0, seconds = 0.0;
    std::string step;
    // Only the head is given to the probe; the interval and duration come in afterwards, when the
    // DTMAX shown is turned into the step's answer.
    if (!probeShownDTMAX(canal, scratch, parts.head, shown, error)) return false;
    if (!relativeStepAnswer(shown, c.step.divisor, parts.interval, parts.duration, step, seconds, error))
        return false;
    answers = joinAnswers(parts, step);
    return true;
}

int planSweep(const CaseFile& file, const std::vector<Variant>& variants, const std::string& canal,
              const std::string& given) {
    const std::string dir = absoluteFolder(given);
    std::string error;
    // jobs.txt is one shell command a line, and slurm.sh names the folder in
    // a comment: a line end in a path would split a command, or make the
    // rest of a name a command of its own.
    for (const std::string& path : {dir, canal}) {
        if (path.find_first_of("\n\r") == std::string::npos) continue;
        reportError((path == dir ? "-o " : "--canal ") + shellQuoted(path) +
                    ": a name with a line end cannot stand in jobs.txt, one command a line");
        return exitUsage;
    }
    Folder folder;
    switch (prepareSweepFolder(dir, file, variants, false, folder, error)) {
        case FolderCheck::ready: break;
        case FolderCheck::notEmpty:
            reportError(dir + ": the folder is not empty (plan makes a new sweep: name a new or empty folder)");
            return exitUsage;
        case FolderCheck::otherSweep:
        case FolderCheck::refused: reportError(error); return exitUsage;
        case FolderCheck::failed: reportError(error); return exitFailure;
    }
    constexpr std::string_view scratchName = ".probe";
    Folder scratch;
    // The probes' folder goes whichever way the plan ends.
    struct ScratchRemoval {
        // References, because the scratch folder is opened only later, if at all: a descriptor
        // still negative at the end means there is nothing to remove. Being declared after both
        // folders, this object is destroyed first, while they are still open.
        const Folder& folder;
        const Folder& scratch;
        std::string_view name;
        ~ScratchRemoval() {
            std::string ignored;
            if (scratch.descriptor() >= 0) folder.removeFolder(name, ignored);
        }
    } removal{folder, scratch, scratchName};
    // The probes' and trials' folder, made when the first needs it.
    auto openScratch = [&] {
        if (scratch.descriptor() >= 0) return true;
        if (folder.makeFolder(scratchName) && folder.openFolder(scratchName, scratch, error)) return true;
        // makeFolder gives no error text, so an empty one means that errno holds the reason.
        reportError(error.empty() ? systemError(folder.pathOf(scratchName)) : error);
        return false;
    };
    // DTMAX depends on the channel and the grid only: one probe for each.
    std::map<std::string, std::string> stepAnswers;
    // Gathered in memory and written after the loop, so a plan that fails part way leaves no job
    // list that could be run.
    std::string jobs;
    for (const Variant& v : variants) {
        const Case c = variantCase(file, v);
        Folder variant;
        if (!prepareVariantFolder(folder, v.name, c.results, variant, error)) {
            reportError(error);
            return exitFailure;
        }
        const AnswerParts parts = answerParts(c);
        std::string step = c.step.text;
        if (c.step.automatic) {
            // Trials of each variant's own: every key changes the step.
            if (!openScratch()) return exitFailure;
            AutoStep choice;
            if (!chooseAutoStep(canal, scratch, c, autoStepParallel(), nullptr, choice, error)) {
                reportError(file.path + ": time.step: " + error + (file.sweep.empty() ? "" : " (variant " + v.name + ")"));
                return exitFailure;
            }
            if (!choice.found) reportWarning((file.sweep.empty() ? "" : v.name + ": ") + unconfirmedStepWarning(choice));
            // Kept beside the answers so that readOutcome can later tell how the step was chosen.
            if (!variant.writeAside(stepName, stepRecord(choice), error)) {
                reportError(error);
                return exitFailure;
            }
            step = choice.answer;
        } else if (c.step.relative) {
            const std::string key = parts.head + "|" + c.step.text;
            auto found = stepAnswers.find(key);
            if (found == stepAnswers.end()) {
                if (!openScratch()) return exitFailure;
                double shown = 0.0, seconds = 0.0;
                if (!probeShownDTMAX(canal, scratch, parts.head, shown, error) ||
                    !relativeStepAnswer(shown, c.step.divisor, parts.interval, parts.duration, step, seconds, error)) {
                    reportError(file.path + ": time.step: " + error + " (variant " + v.name + ")");
                    return exitFailure;
                }
                found = stepAnswers.emplace(key, step).first;
            }
            step = found->second;
        }
        if (!variant.writeAside(answersName, joinAnswers(parts, step), error)) {
            reportError(error);
            return exitFailure;
        }
        jobs += jobLine(canal, dir + "/" + v.name, c.results);
    }
    if (!folder.writeAside(jobsName, jobs, error) ||
        !folder.writeAside(slurmName, slurmScript(dir, variants.size()), error)) {
        reportError(error);
        return exitFailure;
    }
    // The command suggested repeats the folder as the user typed it, not the full path.
    reportNote(std::to_string(variants.size()) + (variants.size() == 1 ? " variant" : " variants") + " planned in " +
               dir + ": run the lines of " + std::string(jobsName) + ", then 'canal-sweep collect " + given + "'");
    return exitSuccess;
}

int collectSweep(const std::string& dir) {
    Folder folder;
    std::string error;
    switch (openSweepFolder(dir, folder, error)) {
        case FolderCheck::ready: break;
        case FolderCheck::failed: reportError(error); return exitFailure;
        default: reportError(error); return exitUsage;
    }
    CaseFile file;
    std::size_t count = 0;
    // The case is read from the copy in the sweep's folder, so edits made to the user's own file
    // since the plan have no effect here.
    if (!readCaseFile(folder, caseCopyName, file, error) || !countVariants(file, count, error)) {
        reportError(error);
        return exitUsage;
    }
    std::vector<Variant> variants = listVariants(file);
    std::string held;
    // The read is bounded by the size of the table expected, with 256 bytes to spare because a
    // single variant's stored name may be longer than the one listed here.
    if (folder.read(variantsName, variantsTable(file, variants).size() + 256, held, error) !=
        ReadStatus::read) {
        reportError(error);
        return exitUsage;
    }
    if (file.sweep.empty()) {
        // The one variant is named after the case file it was planned from;
        // it must be a name the case could have given it.
        std::size_t begin = held.find('\n') + 1, end = held.find('\n', begin);
        // Without a line end, find gives npos and adding 1 wraps to 0, hence the test on begin.
        // With a header of 7 characters and a name of 9, begin is 8 and end is 17. A table without
        // a complete second line leaves the name alone, for the comparison below to judge.
        if (begin > 0 && end != std::string::npos) {
            const std::string name = held.substr(begin, end - begin);
            if (isVariantName(name)) variants[0].name = name;
        }
    }
    // The whole text must match, names and values alike, so that outcomes are not put down to
    // variants with other data. This has to follow the renaming above, or a single variant would
    // be compared under the wrong name.
    if (held != variantsTable(file, variants)) {
        reportError(dir + ": " + std::string(variantsName) + " does not list the variants of " +
                    std::string(caseCopyName));
        return exitUsage;
    }
    // The results name and every value are those a run would take.
    std::vector<bool> finished;
    if (!validateVariants(file, variants, error) ||
        !checkVariantFolders(folder, variants, file.base.results, false, finished, error)) {
        reportError(error);
        return exitUsage;
    }
    std::vector<std::string> lines(variants.size());
    std::size_t notNormal = 0, notRun = 0;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        // A variant whose job has not run yet gives an outcome too, "not run", so collecting early
        // still makes a full table and can be repeated later.
        const VariantOutcome outcome = readOutcome(folder, variants[v].name, file.base.results);
        lines[v] = summaryLines(file, variants[v], outcome);
        notNormal += !outcome.normal;
        // A normal outcome needs exit status 0, which is read only from a finished run, so those
        // not run are also counted in notNormal and the subtraction below cannot go under zero. Of
        // 10 variants with 3 not normal, 1 of them not run, the note says 7 ended normally, 2 did
        // not, 1 not run.
        notRun += !outcome.finished;
    }
    if (!writeSummary(folder, file, variants, lines, error)) {
        reportError(error);
        return exitFailure;
    }
    std::string note = std::to_string(variants.size()) + (variants.size() == 1 ? " variant: " : " variants: ") +
                       std::to_string(variants.size() - notNormal) + " ended normally, " +
                       std::to_string(notNormal - notRun) + " did not";
    if (notRun > 0) note += ", " + std::to_string(notRun) + " not run";
    reportNote(note + "; the table is " + dir + "/" + std::string(summaryName));
    // Variants not yet run count here as well, so success means that the whole sweep is complete
    // and normal.
    return notNormal == 0 ? exitSuccess : exitSomeFailed;
}

}  // namespace canal::sweep
