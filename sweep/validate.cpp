/*
 * Decides, before canal is run, whether it would take the answers of a case and march on them, by
 * repeating canal's reading and arithmetic and stopping at the first rule that fails. A case
 * passes from the values as read, through DTMAX, to the step answer and DT, on which the checks of
 * duration, row frequency and interval then depend. For a whole sweep, the number of variants is
 * found from the list lengths alone, while validation builds each variant's case, checks it and
 * gathers warnings on the accepted ones. Refusals come back as false with text in the output
 * parameters, and no state is kept between calls.
 */
#include "sweep/validate.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "dialogue/acceptance.hpp"
#include "sweep/answers.hpp"
#include "sweep/auto_step.hpp"
#include "sweep/canal_reading.hpp"
#include "sweep/courant_estimate.hpp"
#include "sweep/normal_depth.hpp"
#include "sweep/run_files.hpp"
#include "sweep/time_step.hpp"
#include "textio/devices.hpp"

namespace canal::sweep {
namespace {

// Inclusive: a sweep of exactly this many variants passes.
constexpr std::size_t mostVariants = 1'000'000;

// Bounds of values on which canal's dialogue goes through but its march is
// bound to stop or fail. They are conservative: inside them a run may still
// stop (depth, Courant) or fail on the values together.
constexpr double largestPeak = 1e6;  // m3/s, far above any flood on record

std::string seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s", value);
    return text;
}

// Nine significant digits tell any two single-precision values apart, so the message shows the
// value the computation really failed on.
std::string numberOf(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// canal-sweep's own rules for the name, after canal's: the name canal keeps
// and whether canal opens it as a device.
bool checkResultsName(const std::string& name, std::string& reason) {
    // Catches the empty name as well as one of blanks only, so front() and back() in the next test
    // always have a character to look at.
    if (name.find_first_not_of(' ') == std::string::npos) {
        reason = "empty: canal would ask for a name at the console";
    } else if (name.front() == ' ' || name.back() == ' ') {
        reason = "canal takes the blanks off both ends: write the name without them";
    } else if (name.size() > static_cast<std::size_t>(resultsNameLength)) {
        reason = "longer than the " + std::to_string(resultsNameLength) + " characters canal keeps";
    } else if (name == "." || name == "..") {
        reason = "a folder, not a file name";
    } else if (name.find('/') != std::string::npos) {
        reason = "a file name without a folder is needed: every variant has its own folder";
    } else if (name == dialogueLogName) {
        reason = "the name of canal's dialogue log";
    } else if (isRunFileName(name)) {
        reason = "canal-sweep writes a file of this name in every variant's folder";
    } else if (findDevice(name).kind != DeviceKind::None) {
        reason = "canal opens this name as a device, not a file";
    } else {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative where
        // char is signed, which would put them below 0x20.
        for (char ch : name)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
                reason = "holds a control character";
                return false;
            }
        return true;
    }
    return false;
}

// Names the key of channel data on which canal's computation of the uniform
// flow or of DTMAX fails (canal's own code has said that it does).
std::string_view failingChannelKey(const CanalValues& v, std::string& reason) {
    // Meant for values on which the computation has already failed: the tests only choose which
    // key to blame, in this order, so n = 0 is named even if Jf is negative too. When no single
    // value explains the failure, the whole channel table is named with its five values.
    if (v.n == 0.0f) {
        reason = "0 makes Manning's formula divide by zero";
        return "channel.n";
    }
    if (v.Jf < 0.0f) {
        reason = "a negative slope stops canal (square root of a negative number)";
        return "channel.Jf";
    }
    // Written as a negation so that a depth that is not a number is caught along with 0 and
    // negative ones.
    if (!(v.hn > 0.0f)) {
        reason = "must be above 0: canal's uniform flow at this depth fails";
        return "channel.hn";
    }
    reason = "canal's computation of the uniform flow and of DTMAX fails on B = " + numberOf(v.B) +
             ", Z = " + numberOf(v.Z) + ", Jf = " + numberOf(v.Jf) + ", n = " + numberOf(v.n) + ", hn = " +
             numberOf(v.hn);
    return "channel";
}

}  // namespace

// The order of the rules decides which key is named when several are wrong, and later rules rely
// on earlier ones having passed. `key` and `reason` are meaningful only after false.
bool checkCase(const Case& c, std::string& key, std::string& reason) {
    auto fail = [&](std::string_view k, std::string r) {
        key = k;
        reason = std::move(r);
        return false;
    };
    // What canal reads from the answers canal-sweep writes.
    CanalValues v;
    const bool read = readAsCanal(c, v, key, reason);
    const bool beforeDepth = key == "channel.B" || key == "channel.Z" || key == "channel.Jf" || key == "channel.n";
    // A Q0 refusal gives way only to a reading failure on B, Z, Jf or n. If the reading failed on
    // another key, such as hn, Q0 is still the one named.
    if (c.Q0Given && !c.Q0Refusal.empty() && !(!read && beforeDepth)) return fail("channel.Q0", c.Q0Refusal);
    if (!read) return false;

    // canal's own computations of the dialogue, on those values.
    const TimeStepData data = deriveTimeStepData(v.B, v.Z, v.Jf, v.n, v.hn, v.LT, v.NDIV);
    if (data.failed) {
        std::string why;
        const std::string_view k = failingChannelKey(v, why);
        return fail(k, why);
    }
    if (deriveHydrographEnd(v.TASC, v.TDEP).failed)
        return fail("inflow.fall", "rise + fall is beyond canal's single precision: canal fails on the end of the hydrograph");
    // The negated test also refuses a DTMAX that is not a number. A length of 0 ends here, with
    // DTMAX = 0 s.
    if (!(data.DTMAX > 0.0f))
        return fail("channel.LT", "gives DTMAX = " + seconds(data.DTMAX) + ": canal admits no time step");

    // The march on values the dialogue takes.
    if (v.n < 0.0f) return fail("channel.n", "must be above 0: with a negative n canal's march stops or fails");
    if (v.QMAX < 0.0f) return fail("inflow.peak", "must not be below 0: with a negative peak canal's march may fail");
    // Exactly 1000000 passes; 1000000.1 becomes 1000000.125 in single precision and is refused.
    if (double{v.QMAX} > largestPeak)
        return fail("inflow.peak", "above " + numberText(largestPeak, true) +
                                       " m3/s, where canal's march overflows its single precision");

    const float DTMAX = data.DTMAX;
    float DT = 0.0f;
    std::string why;
    // The text that answers the step question. The automatic and relative branches replace it, and
    // the interval check below needs the final one to build the remaining answers.
    std::string stepAnswer = c.step.text;
    // Comes before the step is worked out because relativeStepAnswer takes an interval of 0 to
    // mean that none was given.
    if (c.intervalGiven && !(c.interval.value > 0.0)) return fail("output.interval", "must be above 0 s");
    if (c.step.automatic) {
        // Checked as the first step of the ladder: those below it only
        // make more rows of the same run.
        const std::vector<std::string> ladder = autoStepLadder(c);
        if (ladder.empty()) return fail("time.step", "\"auto\" finds no step to start from for this channel");
        if (!readStepAsCanal(ladder.front(), DTMAX, DT, why)) return fail("time.step", why);
        stepAnswer = ladder.front();
    } else if (c.step.relative) {
        double shown = 0.0;
        // The share is taken from DTMAX as canal shows it, not from the exact value, because the
        // run has only the shown one to go by. With 18.556 shown and a divisor of 4 the answer is
        // "4.639", which is then read back into DT like a typed step.
        if (shownDTMAX(DTMAX, shown) != ShownDTMAX::number)
            return fail("time.step", "DTMAX is " + seconds(DTMAX) + ", too wide for canal to show: give the step in seconds");
        std::string answer;
        double value = 0.0;
        if (!relativeStepAnswer(shown, c.step.divisor, c.intervalGiven ? c.interval.value : 0.0, c.duration.value,
                                answer, value, why))
            return fail("time.step", why);
        if (!readStepAsCanal(answer, DTMAX, DT, why)) return fail("time.step", why);
        stepAnswer = answer;
    } else if (!readStepAsCanal(c.step.text, DTMAX, DT, why)) {
        return fail("time.step", why);
    }
    // A step equal to DTMAX is admitted; the next single-precision number above it is not.
    if (!acceptsTimeStep(DT, DTMAX)) {
        if (!(DT > 0.0f)) return fail("time.step", "must be above 0");
        return fail("time.step",
                    "above DTMAX = " + seconds(DTMAX) + ", the largest step canal admits for this channel and grid");
    }
    // A run of exactly one step is accepted: with DT = 2 s, 2 passes and 1.9999 does not.
    if (!acceptsDuration(v.TMAX, DT)) return fail("time.duration", "shorter than the time step (" + seconds(DT) + ")");

    const std::int32_t NN = nodesOf(v.NDIV);
    // There is one node more than reaches, so 20 reaches admit stations 1 to 21.
    for (std::size_t i = 0; i < 3; ++i)
        if (!acceptsStation(v.STATION[i], NN))
            return fail("output.stations", "station " + c.stations[i].text + " is outside 1.." + std::to_string(NN) +
                                               ", the nodes of this grid");
    if (c.intervalGiven) {
        // FREQ from the step, as canal reads the answer canal-sweep writes.
        if (!c.step.relative && !c.step.automatic) {
            // Only a step given in seconds needs this test: relativeStepAnswer was handed the
            // interval and has already lowered its step to fit.
            std::int64_t k = 0;
            if (!stepDividesInterval(c.interval.value, c.step.seconds.value, k, why)) return fail("output.interval", why);
            // The bound on k keeps the cast within 32 bits; a larger k is left to the reading of
            // FREQ below. Steps such as 2.5 are exact in binary and add up without error, whereas
            // one like 0.1 is rounded and its sums drift.
            if (k <= INT32_MAX && !rowsOnMultiples(DT, static_cast<std::int32_t>(k), v.TMAX))
                return fail("output.interval", "canal's clock, in single precision, misses rows of the interval " +
                                                   c.interval.text + " s with the step " + c.step.text +
                                                   " s: give a step that is a sum of halves, such as 2.5 or 0.25");
        }
        const std::string tail = tailAnswers(answerParts(c), stepAnswer);
        // The tail's third line (after the duration and the stations).
        std::size_t at = tail.find('\n', tail.find('\n') + 1) + 1;
        // With line ends at positions 4 and 12, `at` is 13, and the piece read runs up to and
        // including the next line end. This depends on FREQ staying the third line of the tail.
        // The value replaces the FREQ read at the start, so the frequency check below judges the
        // interval's own.
        const canal::ReadStatus read = readIntegerLine(tail.substr(at, tail.find('\n', at) + 1 - at), v.FREQ);
        if (read != readSucceeded) return fail("output.interval", "gives FREQ = interval / step that canal does not take");
    }
    if (!acceptsFrequency(v.FREQ, v.TMAX, DT)) {
        if (c.intervalGiven)
            return fail("output.interval", "longer than the run (" + seconds(v.TMAX) + "): no row after the first");
        if (v.FREQ < 1) return fail("output.every", "must be 1 or more");
        // The count shown is TMAX / DT rounded down: 3600 s in steps of 2 s gives 1800, the
        // largest frequency accepted.
        return fail("output.every", "more than the " + numberText(std::floor(double{v.TMAX} / DT), true) +
                                        " time steps of the run: no row after the first");
    }

    if (!checkResultsName(c.results, why)) return fail("output.results", why);
    return true;
}

bool countVariants(const CaseFile& file, std::size_t& count, std::string& error) {
    count = 1;
    // A file without a sweep is one variant, its base case.
    if (file.sweep.empty()) return true;
    if (file.sideBySide) {
        count = file.sweep.front().values.size();
    } else {
        for (const SweptKey& key : file.sweep) {
            // Dividing first keeps the product from overflowing. At a count of 1000, a list of
            // 1000 values passes (1000 is not above 1000) and one of 1001 is refused (1000 is
            // above 999). Each list must hold at least one value, since its size is the divisor.
            if (count > mostVariants / key.values.size()) {
                error = file.path + ": sweep: the lists give more than " + std::to_string(mostVariants) + " variants";
                return false;
            }
            count *= key.values.size();
        }
    }
    // Only the side-by-side count can still be too large here; the loop above never lets the
    // product pass the limit.
    if (count > mostVariants) {
        error = file.path + ": sweep: the lists give more than " + std::to_string(mostVariants) + " variants";
        return false;
    }
    return true;
}

bool validateVariants(const CaseFile& file, const std::vector<Variant>& variants, std::string& error,
                      std::vector<std::string>* warnings, std::vector<std::string>* baseFlowWarnings) {
    // Stops at the first refused variant. Warnings are appended to the caller's lists, so those of
    // earlier variants remain there even when the result is false.
    for (const Variant& variant : variants) {
        std::string key, reason;
        const Case c = variantCase(file, variant);
        if (checkCase(c, key, reason)) {
            if (baseFlowWarnings != nullptr)
                if (const std::string warning = baseFlowWarning(c); !warning.empty())
                    baseFlowWarnings->push_back((file.sweep.empty() ? "" : variant.name + ": ") + warning);
            // Automatic steps get no Courant warning, but their base-flow warning has already been
            // added above.
            if (warnings == nullptr || c.step.automatic) continue;
            // The step answered: the case's seconds, or the share of the
            // DTMAX canal will show, as the run answers it.
            std::string step = c.step.text;
            double shown = 0.0, seconds = 0.0;
            // Works the answer out again because checkCase does not hand it back. Failure here
            // only skips the warning and does not refuse the variant.
            if (c.step.relative &&
                (shownDTMAX(estimateDTMAX(c), shown) != ShownDTMAX::number ||
                 !relativeStepAnswer(shown, c.step.divisor, c.intervalGiven ? c.interval.value : 0.0,
                                     c.duration.value, step, seconds, reason)))
                continue;
            // The slash means the whole DTMAX, so the shown number takes its place for the Courant
            // estimate.
            if (step == "/") step = numberText(shown, false);
            const std::string warning = courantWarning(c, step);
            if (!warning.empty()) warnings->push_back((file.sweep.empty() ? "" : variant.name + ": ") + warning);
            continue;
        }
        error = file.path + ": " + key + ": " + reason;
        if (!file.sweep.empty()) error += " (variant " + variant.name + ")";
        return false;
    }
    return true;
}

}  // namespace canal::sweep
