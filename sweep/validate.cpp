#include "sweep/validate.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "sweep/case_values.hpp"
#include "sweep/run_files.hpp"
#include "sweep/time_step.hpp"

namespace canal::sweep {
namespace {

constexpr int maxReaches = 100;                  // canal's MAXDIV
constexpr std::size_t longestResultsName = 50;   // canal keeps 50 characters
constexpr std::size_t mostVariants = 1'000'000;

std::string seconds(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g s", value);
    return text;
}

// The names that canal opens as a device rather than a file: the name
// before its extension, in any case; ERR, LINE, LPTn and USER only without
// an extension.
bool isDeviceName(std::string_view name) {
    static constexpr std::string_view devices[] = {"CON",  "USER", "ERR",  "NUL",  "AUX",  "LINE", "COM1", "COM2",
                                                   "COM3", "COM4", "LPT1", "LPT2", "LPT3", "LPT4", "PRN"};
    std::size_t dot = name.rfind('.');
    std::string_view base = name.substr(0, dot);
    bool hasExtension = dot != std::string_view::npos && dot + 1 < name.size();
    if (base.size() != 3 && base.size() != 4) return false;
    auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
    char first = upper(base[0]);
    if (hasExtension && (first == 'E' || first == 'L' || first == 'U')) return false;
    for (std::string_view device : devices) {
        if (device.size() != base.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < base.size(); ++i) same = same && upper(base[i]) == device[i];
        if (same) return true;
    }
    return false;
}

bool checkResultsName(const std::string& name, std::string& reason) {
    if (name.find_first_not_of(' ') == std::string::npos) {
        reason = "empty: canal would ask for a name at the console";
    } else if (name.front() == ' ' || name.back() == ' ') {
        reason = "canal takes the blanks off both ends: write the name without them";
    } else if (name.size() > longestResultsName) {
        reason = "longer than the 50 characters canal keeps";
    } else if (name == "." || name == "..") {
        reason = "a folder, not a file name";
    } else if (name.find('/') != std::string::npos) {
        reason = "a file name without a folder is needed: every variant has its own folder";
    } else if (name == dialogueLogName) {
        reason = "the name of canal's dialogue log";
    } else if (isRunFileName(name)) {
        reason = "canal-sweep writes a file of this name in every variant's folder";
    } else if (isDeviceName(name)) {
        reason = "canal opens this name as a device, not a file";
    } else {
        for (char ch : name)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
                reason = "holds a control character";
                return false;
            }
        return true;
    }
    return false;
}

}  // namespace

bool checkCase(const Case& c, std::string& key, std::string& reason) {
    auto fail = [&](std::string_view k, std::string r) {
        key = k;
        reason = std::move(r);
        return false;
    };
    for (const KeyRule& rule : keyRules()) {
        const Number* v = numberField(c, rule.key);
        if (v != nullptr && std::fabs(v->value) > FLT_MAX)
            return fail(std::string(rule.table) + "." + std::string(rule.key), "too large for canal's single precision");
    }
    if (c.step.relative == false && std::fabs(c.step.seconds.value) > FLT_MAX)
        return fail("time.step", "too large for canal's single precision");

    // Data on which canal's uniform-flow computation stops.
    if (c.n.value == 0.0) return fail("channel.n", "0 makes Manning's formula divide by zero");
    if (c.Jf.value < 0.0) return fail("channel.Jf", "a negative slope stops canal (square root of a negative number)");
    if (!(c.hn.value > 0.0)) return fail("channel.hn", "must be above 0: the uniform flow is computed at this depth");
    if (c.B.value == 0.0 && c.Z.value == 0.0) return fail("channel.Z", "B = 0 and Z = 0 leave no section");
    if (!(c.LT.value > 0.0)) return fail("channel.LT", "must be above 0: a channel of no length admits no time step");
    if (c.reachesGiven && (c.reaches.value < 1 || c.reaches.value > maxReaches))
        return fail("grid.reaches", "must be from 1 to 100, the most reaches canal has room for");

    const float DTMAX = estimateDTMAX(c);
    if (!std::isfinite(DTMAX) || !(DTMAX > 0.0f))
        return fail("channel", "these channel data give no admissible time step (DTMAX is not a positive number)");

    float DT = 0.0f;
    if (c.step.relative) {
        const double shown = std::round(double{DTMAX} * 1000.0) / 1000.0;
        if (shown >= 10000.0)
            return fail("time.step", "DTMAX is " + seconds(DTMAX) + ", too wide for canal to show: give the step in seconds");
        std::string answer, why;
        double value = 0.0;
        if (!relativeStepAnswer(shown, c.step.divisor, answer, value, why)) return fail("time.step", why);
        DT = c.step.divisor == 1.0 ? DTMAX : static_cast<float>(value);
    } else {
        DT = static_cast<float>(c.step.seconds.value);
        if (!(DT > 0.0f)) return fail("time.step", "must be above 0");
        if (DT > DTMAX)
            return fail("time.step", "above DTMAX = " + seconds(DTMAX) +
                                         ", the largest step canal admits for this channel and grid");
    }
    const float TMAX = static_cast<float>(c.duration.value);
    if (!(TMAX >= DT)) return fail("time.duration", "shorter than the time step (" + seconds(DT) + ")");

    const int NN = (c.reachesGiven ? static_cast<int>(c.reaches.value) : maxReaches) + 1;
    for (const Number& station : c.stations)
        if (station.value < 1 || station.value > NN)
            return fail("output.stations", "station " + station.text + " is outside 1.." + std::to_string(NN) +
                                               ", the nodes of this grid");
    if (c.every.value < 1) return fail("output.every", "must be 1 or more");
    if (c.every.value > double{TMAX} / double{DT})
        return fail("output.every", "more than the " + numberText(std::floor(double{TMAX} / DT), true) +
                                        " time steps of the run: no row after the first");

    std::string why;
    if (!checkResultsName(c.results, why)) return fail("output.results", why);
    return true;
}

bool countVariants(const CaseFile& file, std::size_t& count, std::string& error) {
    count = 1;
    if (file.sweep.empty()) return true;
    if (file.sideBySide) {
        count = file.sweep.front().values.size();
    } else {
        for (const SweptKey& key : file.sweep) {
            if (count > mostVariants / key.values.size()) {
                error = file.path + ": sweep: the lists give more than " + std::to_string(mostVariants) + " variants";
                return false;
            }
            count *= key.values.size();
        }
    }
    if (count > mostVariants) {
        error = file.path + ": sweep: the lists give more than " + std::to_string(mostVariants) + " variants";
        return false;
    }
    return true;
}

bool validateVariants(const CaseFile& file, const std::vector<Variant>& variants, std::string& error) {
    for (const Variant& variant : variants) {
        std::string key, reason;
        if (checkCase(variantCase(file, variant), key, reason)) continue;
        error = file.path + ": " + key + ": " + reason;
        if (!file.sweep.empty()) error += " (variant " + variant.name + ")";
        return false;
    }
    return true;
}

}  // namespace canal::sweep
