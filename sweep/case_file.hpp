#pragma once
// A case file: the answers of one canal run under named keys, and the
// [sweep] table that turns them into many runs.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/folder.hpp"

namespace canal::sweep {

/// A number of the case file with the text it is answered as.
struct Number {
    double value = 0.0;
    std::string text;
};

/// The time step: seconds, the DTMAX that canal shows divided by `divisor`,
/// or "auto": chosen for each run by trial runs (sweep/auto_step.hpp).
struct Step {
    bool relative = false;
    bool automatic = false;
    Number seconds;        // when not relative
    double divisor = 1.0;  // when relative: "DTMAX" is 1, "DTMAX/4" is 4
    std::string text;      // as the case file writes it: "DTMAX/6", "2.5", "auto"
};

/// The answers of one run, each under the name of its key.
struct Case {
    Number B, Z, Jf, n, hn, LT;  // [channel]: m, -, m/m, m^-1/3 s, m, m
    bool Q0Given = false;        // [channel] Q0 in place of hn: hn is found from it
    Number Q0;                   //           m3/s
    std::string Q0Refusal;       //           why no hn was found, when none was
    Number rise, peak, fall;     // [inflow]: t' s, QMAX m3/s, t'' s
    bool reachesGiven = false;   // [grid]: false accepts the 100 reaches proposed
    Number reaches;
    Step step;                   // [time]: DT
    Number duration;             //         TMAX, s
    std::array<Number, 3> stations;  // [output]: node numbers
    Number every;                    //           FREQ, time steps
    bool intervalGiven = false;      //           interval in place of every:
    Number interval;                 //           s, FREQ = interval / DT
    std::string results;             //           results-file name
};

enum class KeyKind { real, count, step, stations, name };

/// One key of a case file: where it stands, what it holds, what it means.
struct KeyRule {
    std::string_view table;
    std::string_view key;
    KeyKind kind;
    bool required;
    std::string_view meaning;
};

/// Every key of a case file, in the order of canal's questions.
const std::vector<KeyRule>& keyRules();

/// One value of a swept key.
struct SweptValue {
    Number number;  // real and count keys
    Step step;      // the step key
};

struct SweptKey {
    const KeyRule* rule = nullptr;
    std::vector<SweptValue> values;
};

/// A case file as read: the answers, with the swept keys in the order of the file.
struct CaseFile {
    std::string path;
    std::string text;  // the bytes read
    std::string stem;  // the file name without folder and extension
    Case base;         // a swept key left out of its table stays empty here
    std::vector<SweptKey> sweep;
    bool sideBySide = false;  // [sweep] combine = "side-by-side": the i-th values together
};

/// Reads and checks the form of a case file (tables, keys, types, the sweep
/// lists). Returns false with one line in `error` ("FILE: KEY: reason") when
/// the file cannot be read or does not hold a case. The values are checked
/// against canal's rules by validateVariants.
bool readCaseFile(const std::string& path, CaseFile& file, std::string& error);

/// The same for the case file `name` of `folder`, a regular file reached
/// without following a link.
bool readCaseFile(const Folder& folder, std::string_view name, CaseFile& file, std::string& error);

/// The same for the bytes `text` of the case file named `path`.
bool parseCaseFile(const std::string& path, std::string text, CaseFile& file, std::string& error);

/// The answer text of a number: integers as integers, reals in plain
/// decimals (no exponent), the shortest that reads back as the same double.
std::string numberText(double value, bool integer);

}  // namespace canal::sweep
