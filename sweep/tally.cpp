/*
 * Splits a sweep's variants into finished ones, whose table lines are read back from their
 * folders, and ones still to run, then tells how the sweep ended. Between the two calls the
 * pending variants' lines and notNormal must be brought up to date, since tellEnd takes both as
 * they stand. The table is written only when neither an error nor an interruption ended the runs.
 */
#include "sweep/tally.hpp"

#include "sweep/messages.hpp"
#include "sweep/outcome.hpp"
#include "sweep/run_files.hpp"
#include "sweep/summary_table.hpp"
#include "sweep/sweep_folder.hpp"

namespace canal::sweep {

Tally tallyFinished(const Folder& dir, const CaseFile& file, const std::vector<Variant>& variants,
                    const std::vector<bool>& finished) {
    Tally tally;
    // Slots go by variant index, so the table keeps the variants' order; a pending one's stays
    // empty here.
    tally.lines.resize(variants.size());
    for (std::size_t v = 0; v < variants.size(); ++v) {
        if (finished[v]) {
            const VariantOutcome outcome = readOutcome(dir, variants[v].name, file.base.results);
            tally.lines[v] = summaryLines(file, variants[v], outcome);
            ++tally.before;
            tally.notNormal += !outcome.normal;
        } else {
            tally.pending.push_back(v);
        }
    }
    return tally;
}

int tellEnd(const Folder& dir, const std::string& dirPath, const CaseFile& file, const std::vector<Variant>& variants,
            const Tally& tally, const SweepEnd& end) {
    // With 5 variants, 2 in before and 1 in finishedNow, the message says 3 of 5.
    const std::size_t done = tally.before + end.finishedNow;
    const std::string kept = std::to_string(done) + " of " + std::to_string(variants.size()) +
                             " variants finished and kept in " + dirPath +
                             "; run again with --resume to finish the rest";
    std::string error;
    // An error outranks an interruption, and its reason is told even when quiet.
    if (!end.error.empty()) {
        reportError(end.error);
        if (!sweepsQuiet()) reportError("stopped: " + kept);
    } else if (end.interruptedBy != 0) {
        reportError(sweepsQuiet() ? std::string("interrupted") : "interrupted: " + kept);
    } else if (!writeSummary(dir, file, variants, tally.lines, error)) {
        reportError(error);
    } else {
        reportNote(std::to_string(variants.size()) + (variants.size() == 1 ? " variant: " : " variants: ") +
                   std::to_string(variants.size() - tally.notNormal) + " ended normally, " +
                   std::to_string(tally.notNormal) + " did not; the table is " + dirPath + "/" +
                   std::string(summaryName));
        return tally.notNormal == 0 ? exitSuccess : exitSomeFailed;
    }
    return exitFailure;
}

}  // namespace canal::sweep
