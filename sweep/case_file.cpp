/*
 * Turns the TOML text of a case into a CaseFile, or stops at the first problem with a message in
 * `error`. Both forms of readCaseFile fetch the bytes under the size bound and hand them to
 * parseCaseFile, which checks the nesting, parses, checks the table names, reads the sweep, then
 * the single values, and last looks for keys that are missing or given two ways. The table `rules`
 * steers all of this: it decides which keys exist, how each is read and which must be there. Swept
 * keys point into that table, so a key is recognised by the address of its rule. Numbers are
 * checked here for type and finiteness, not for their range.
 */
#include "sweep/case_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <utility>

#include "sweep/case_bounds.hpp"
#include "sweep/case_values.hpp"
#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

// The keys in the order of canal's questions; the manual and the man page
// list the same.
const std::vector<KeyRule> rules = {
    {"channel", "B", KeyKind::real, true, "bottom width, m (0: triangle)"},
    {"channel", "Z", KeyKind::real, true, "side slope, horizontal per vertical (0: rectangle)"},
    {"channel", "Jf", KeyKind::real, true, "bottom slope, m/m"},
    {"channel", "n", KeyKind::real, true, "Manning coefficient, m^-1/3 s"},
    {"channel", "hn", KeyKind::real, false, "normal depth of the base flow, m (or Q0)"},
    {"channel", "Q0", KeyKind::real, false, "base flow, m3/s, in place of hn: canal is given the depth of this flow"},
    {"channel", "LT", KeyKind::real, true, "channel length, m"},
    {"inflow", "rise", KeyKind::real, true, "rise time t' of the hydrograph, s"},
    {"inflow", "peak", KeyKind::real, true, "peak discharge QMAX, m3/s"},
    {"inflow", "fall", KeyKind::real, true, "fall time t'' of the hydrograph, s"},
    {"grid", "reaches", KeyKind::count, false, "number of reaches NDIV, 1 to 100 (left out: the 100 proposed)"},
    {"time", "step", KeyKind::step, true, "time step DT, s, \"DTMAX/k\" (the DTMAX canal shows over k) or \"auto\" (found by trial runs)"},
    {"time", "duration", KeyKind::real, true, "duration TMAX, s"},
    {"output", "stations", KeyKind::stations, true, "three node numbers to tabulate, 1 to NN"},
    {"output", "every", KeyKind::count, false, "a results row every so many time steps (FREQ; or interval)"},
    {"output", "interval", KeyKind::real, false,
     "a results row every so many seconds, in place of every: the step is made to divide it"},
    {"output", "results", KeyKind::name, true, "name of the results file"},
};

// The names allowed at the top of the file. The message for an unknown table in parseCaseFile
// spells out the same list by hand, so the two must change together.
constexpr std::string_view tables[] = {"channel", "inflow", "grid", "time", "output", "sweep"};

// Joins the keys of one table in the order of `rules`, for the unknown-key message: "time" gives
// "step, duration".
std::string keyList(std::string_view table) {
    std::string list;
    for (const KeyRule& r : rules) {
        if (r.table != table) continue;
        if (!list.empty()) list += ", ";
        list += r.key;
    }
    return list;
}

// Carries the caller's file and error text through the helpers by reference, so it must not
// outlive either of them.
struct Reader {
    CaseFile& file;
    std::string& error;

    // Always returns false, so that a helper can report and leave in one statement. The path comes
    // from file.path, which has to be set by then: key channel.B in case.toml gives "case.toml:
    // channel.B: " and the reason.
    bool fail(std::string_view key, const std::string& reason) {
        error = file.path + ": " + std::string(key) + ": " + reason;
        return false;
    }
};

// Words a node's type for the "found ..." part of a message. The default takes TOML's three kinds
// of date and time together.
std::string typeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a real number";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::array: return "a list";
        case toml::node_type::table: return "a table";
        default: return "a date or time";
    }
}

// A real or count value; `where` names it in messages.
bool readNumber(Reader& r, const std::string& where, const KeyRule& rule, const toml::node& node, Number& out) {
    if (rule.kind == KeyKind::count) {
        // A count must be written as an integer: 10 is taken, 10.0 is refused. Zero and negative
        // counts pass here.
        if (!node.is_integer()) return r.fail(where, "expected an integer, found " + typeName(node));
        long long v = node.as_integer()->get();
        out.value = static_cast<double>(v);
        out.text = std::to_string(v);
        return true;
    }
    // A real key also takes an integer, so B = 3 needs no point. The text is made from the integer
    // itself and keeps every digit, even beyond 2^53, where the double would round.
    if (node.is_integer()) {
        long long v = node.as_integer()->get();
        out.value = static_cast<double>(v);
        out.text = std::to_string(v);
        return true;
    }
    if (!node.is_floating_point()) return r.fail(where, "expected a number, found " + typeName(node));
    double v = node.as_floating_point()->get();
    // TOML can write inf and nan. Besides being no use as an answer, a NaN would break the
    // ordering of the set that finds duplicates in readSweep.
    if (!std::isfinite(v)) return r.fail(where, "expected a finite number");
    out.value = v;
    out.text = numberText(v, false);
    return true;
}

// Takes the step in one of three forms: the string "auto", a string relative to DTMAX, or a plain
// number of seconds. A number in quotes, such as "0.5", goes the way of the strings and is left to
// parseRelativeStep.
bool readStep(Reader& r, const std::string& where, const toml::node& node, Step& out) {
    out = Step{};
    if (node.is_string()) {
        std::string text = node.as_string()->get();
        if (text == "auto") {
            out.automatic = true;
            out.text = text;
            return true;
        }
        if (!parseRelativeStep(text, out.divisor))
            return r.fail(where, "\"" + text +
                                     "\" is neither a number of seconds nor \"DTMAX\", \"DTMAX/k\" with k >= 1 or \"auto\"");
        out.relative = true;
        out.text = text;
        return true;
    }
    // readNumber looks only at the kind of the rule it is given, so this local one just asks for a
    // real number. It is not an element of `rules` and must not be stored in a SweptKey, where
    // isSwept would never match it.
    static const KeyRule seconds{"time", "step", KeyKind::real, true, ""};
    if (!readNumber(r, where, seconds, node, out.seconds)) return false;
    out.text = out.seconds.text;
    return true;
}

// Reads exactly three node numbers, each as a count, so 11.0 is refused. Whether a node lies
// within the channel, or is named twice, is not checked here.
bool readStations(Reader& r, const std::string& where, const toml::node& node, std::array<Number, 3>& out) {
    const toml::array* list = node.as_array();
    if (list == nullptr || list->size() != 3)
        return r.fail(where, "expected a list of three node numbers, such as [1, 11, 21]");
    static const KeyRule station{"output", "stations", KeyKind::count, true, ""};
    for (std::size_t i = 0; i < 3; ++i)
        if (!readNumber(r, where, station, *list->get(i), out[i])) return false;
    return true;
}

// Stores one value of an ordinary table in the case, by the kind of its rule. The kind alone picks
// the reader, so a new kind needs its own branch: without one the function returns false and
// leaves `error` unset.
bool readValue(Reader& r, const KeyRule& rule, const toml::node& node, Case& c) {
    const std::string where = std::string(rule.table) + "." + std::string(rule.key);
    switch (rule.kind) {
        case KeyKind::real:
        case KeyKind::count:
            // These flags record that the key stood in its own table. A key given only under
            // [sweep] does not come through here and leaves its flag as it was.
            if (rule.key == "reaches") c.reachesGiven = true;
            if (rule.key == "Q0") c.Q0Given = true;
            if (rule.key == "interval") c.intervalGiven = true;
            // The field is dereferenced without a test, so each real or count key in `rules` needs
            // one that numberField can find.
            return readNumber(r, where, rule, node, *numberField(c, rule.key));
        case KeyKind::step: return readStep(r, where, node, c.step);
        case KeyKind::stations: return readStations(r, where, node, c.stations);
        case KeyKind::name:
            if (!node.is_string()) return r.fail(where, "expected a string, found " + typeName(node));
            c.results = node.as_string()->get();
            return true;
    }
    return false;
}

// An empty `table` matches any table, which is how a swept key is found by its name alone. This
// relies on no key name being used in two tables; otherwise the first in `rules` would win. The
// result points into `rules`, so it stays valid and can be compared by address.
const KeyRule* findRule(std::string_view table, std::string_view key) {
    for (const KeyRule& rule : rules)
        if (rule.key == key && (table.empty() || rule.table == table)) return &rule;
    return nullptr;
}

// What makes two values of a swept key the same: the number, or for the step
// whether it is relative and its divisor or seconds (all finite).
std::pair<bool, double> valueKey(const KeyRule& rule, const SweptValue& v) {
    // Comparing numbers and not their text makes 2 and 2.0 duplicates. For a step, the flag keeps
    // "DTMAX/2" as (true, 2) apart from 2 seconds as (false, 2).
    if (rule.kind != KeyKind::step) return {false, v.number.value};
    return {v.step.relative, v.step.relative ? v.step.divisor : v.step.seconds.value};
}

// Reads [sweep] in two passes: first each list by itself, then the order of the keys and, side by
// side, their lengths. The lengths have to wait, since "combine" may come after some of the lists.
bool readSweep(Reader& r, const toml::table& sweep) {
    std::vector<std::pair<std::pair<long, long>, SweptKey>> keys;  // by place in the file
    for (const auto& [name, node] : sweep) {
        const std::string where = "sweep." + std::string(name.str());
        if (name.str() == "combine") {
            // A value that is no string gives an empty optional, which equals neither word and so
            // ends in the same message as a wrong word.
            const std::optional<std::string> how = node.value<std::string>();
            if (how == "product") {
                r.file.sideBySide = false;
            } else if (how == "side-by-side") {
                r.file.sideBySide = true;
            } else {
                return r.fail(where, "expected \"product\" or \"side-by-side\"");
            }
            continue;
        }
        const KeyRule* rule = findRule("", name.str());
        if (rule == nullptr) return r.fail(where, "unknown key (a swept key is one of the numbers of the case)");
        // findRule knows these two keys, so they need a refusal of their own; the unknown-key
        // message would be untrue for them.
        if (rule->kind == KeyKind::stations || rule->kind == KeyKind::name)
            return r.fail(where, "only numbers and the step can be swept");
        const toml::array* list = node.as_array();
        // With the empty list refused here, a key in file.sweep has at least one value.
        if (list == nullptr || list->empty())
            return r.fail(where, "expected a list of values, such as " + std::string(name.str()) + " = [1, 2, 3]");
        SweptKey key;
        key.rule = rule;
        key.values.reserve(list->size());
        std::set<std::pair<bool, double>> seen;  // a list of a million values is checked in a moment
        for (const toml::node& item : *list) {
            SweptValue value;
            if (rule->kind == KeyKind::step ? !readStep(r, where, item, value.step)
                                            : !readNumber(r, where, *rule, item, value.number))
                return false;
            // This has to come before the duplicate check, because valueKey tells only relative
            // steps from seconds and has no place for "auto".
            if (value.step.automatic)
                return r.fail(where, "\"auto\" cannot be one of the steps swept (each of them is a step to compare): "
                                     "give it as [time] step");
            if (!seen.insert(valueKey(*rule, value)).second)
                return r.fail(where, "the value " +
                                         (rule->kind == KeyKind::step ? value.step.text : value.number.text) +
                                         " is listed twice");
            key.values.push_back(std::move(value));
        }
        const auto& begin = node.source().begin;
        keys.emplace_back(std::pair<long, long>(begin.line, begin.column), std::move(key));
    }
    // The table keeps its keys sorted by name; the variants follow the file,
    // line by line, and along a line (an inline table).
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [place, key] : keys) r.file.sweep.push_back(std::move(key));
    if (r.file.sideBySide) {
        // A [sweep] holding only "combine" leaves no keys, so the loop body, and with it front(),
        // is not reached.
        for (const SweptKey& key : r.file.sweep)
            if (key.values.size() != r.file.sweep.front().values.size())
                return r.fail("sweep." + std::string(key.rule->key),
                              "side by side, every list needs as many values as sweep." +
                                  std::string(r.file.sweep.front().rule->key) + " (" +
                                  std::to_string(r.file.sweep.front().values.size()) + ")");
    }
    return true;
}

// Compares addresses, so `rule` must be an element of `rules` itself; a copy with the same key
// would count as not swept.
bool isSwept(const CaseFile& file, const KeyRule& rule) {
    for (const SweptKey& key : file.sweep)
        if (key.rule == &rule) return true;
    return false;
}

}  // namespace

const std::vector<KeyRule>& keyRules() { return rules; }

// Writes the shortest digits that read back as the same double, in fixed notation without an
// exponent: 1e-05 becomes 0.00001. With `integer`, the value is cut to a whole number first.
std::string numberText(double value, bool integer) {
    // Fixed notation can be long: the smallest doubles need over 300 zeros after the point before
    // their digits begin, which still fits here.
    char text[512];
    auto result = integer ? std::to_chars(text, text + sizeof text, static_cast<long long>(value))
                          : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return "0";
    return std::string(text, result.ptr);
}

bool readCaseFile(const std::string& path, CaseFile& file, std::string& error) {
    file = CaseFile{};
    file.path = path;
    // The case file is the user's: it may be a link, or a pipe. More than
    // the largest case file is enough to refuse it.
    struct stat st;
    // stat follows links, so a link to a folder is refused as well. When stat itself fails,
    // nothing is reported here and the read below gives the reason.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        error = path + ": a folder, not a case file";
        return false;
    }
    std::string text;
    if (!readWholeFile(path, text, error, largestCaseFile)) return false;
    return parseCaseFile(path, std::move(text), file, error);
}

// The same for a file in an opened folder. If the read fails, `file` keeps what it held before,
// unlike the form above, which clears it first.
bool readCaseFile(const Folder& folder, std::string_view name, CaseFile& file, std::string& error) {
    std::string text;
    const ReadStatus read = folder.read(name, largestCaseFile, text, error);
    // Replaces the message so that an oversized file is told in the same words as elsewhere; for
    // other failures `error` stays as folder.read left it.
    if (read == ReadStatus::tooLarge) error = caseTooLarge(folder.pathOf(name));
    if (read != ReadStatus::read) return false;
    return parseCaseFile(folder.pathOf(name), std::move(text), file, error);
}

// Fills `file` from scratch, so `path` must not refer to a string inside it. After a failure
// `file` may be partly filled and only `error` counts.
bool parseCaseFile(const std::string& path, std::string text, CaseFile& file, std::string& error) {
    file = CaseFile{};
    file.path = path;
    file.text = std::move(text);
    std::size_t slash = path.rfind('/');
    file.stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the last extension goes: runs/case.v2.toml has the stem case.v2. A dot in first place
    // is kept, so .toml stays .toml and the stem does not become empty.
    if (std::size_t dot = file.stem.rfind('.'); dot != std::string::npos && dot > 0) file.stem.resize(dot);
    Reader r{file, error};
    // Must stay ahead of toml::parse, which would otherwise meet the nesting this refuses. The
    // message already names the path, so it does not go through r.fail.
    if (!checkCaseBytes(path, file.text, error)) return false;

    toml::table document;
    try {
        document = toml::parse(file.text, path);
    } catch (const toml::parse_error& e) {
        const auto& where = e.source().begin;
        std::string reason(e.description());
        if (where.line == 0) return r.fail("(file)", reason);
        error = path + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) + ": " + reason;
        return false;
    }

    // Every top-level entry is checked before a value is read: the loop further down dereferences
    // as_table() without a test and relies on this one.
    for (const auto& [name, node] : document) {
        std::string_view table = name.str();
        if (std::find(std::begin(tables), std::end(tables), table) == std::end(tables))
            return r.fail(table, "unknown table (the tables are [channel], [inflow], [grid], [time], [output], [sweep])");
        if (!node.is_table()) return r.fail(table, "expected a table [" + std::string(table) + "]");
    }
    // No table here means there is no [sweep] at all, as an entry of another type was refused
    // above. The sweep must be read before the checks for missing keys, which ask isSwept.
    if (const toml::table* sweep = document["sweep"].as_table(); sweep != nullptr && !readSweep(r, *sweep))
        return false;

    for (const auto& [name, node] : document) {
        std::string_view table = name.str();
        if (table == "sweep") continue;
        for (const auto& [key, value] : *node.as_table()) {
            const KeyRule* rule = findRule(table, key.str());
            if (rule == nullptr)
                return r.fail(std::string(table) + "." + std::string(key.str()),
                              "unknown key (the keys of [" + std::string(table) + "] are " + keyList(table) + ")");
            if (!readValue(r, *rule, value, file.base)) return false;
        }
    }
    // Of a pair of keys that say one thing two ways, one and only one.
    auto oneOf = [&](std::string_view table, std::string_view first, std::string_view second, const std::string& both,
                     const std::string& neither) {
        // A key counts as given in its own table or in the sweep. A swept hn beside Q0 in
        // [channel] is thus refused as both, while hn in both places is one key and passes. An
        // absent table simply yields no value.
        const bool firstGiven = isSwept(file, *findRule(table, first)) || document[table][first];
        const bool secondGiven = isSwept(file, *findRule(table, second)) || document[table][second];
        if (firstGiven && secondGiven) return r.fail(std::string(table) + "." + std::string(second), both);
        if (!firstGiven && !secondGiven) return r.fail(std::string(table) + "." + std::string(first), neither);
        return true;
    };
    // The base flow by its depth or by its discharge; the rows by steps or by seconds.
    if (!oneOf("channel", "hn", "Q0", "give hn or Q0, not both (Q0 sets the normal depth hn)",
               "missing (normal depth of the base flow, m; or Q0, the base flow, m3/s)") ||
        !oneOf("output", "every", "interval", "give every or interval, not both (interval sets FREQ from the step)",
               "missing (a results row every so many time steps; or interval, in seconds)"))
        return false;
    // Runs after the pairs, so an empty file is first told that channel.hn is missing, not
    // channel.B. A swept key needs no value in its own table, and of the optional keys only
    // "reaches" can be left out without a partner.
    for (const KeyRule& rule : rules) {
        if (!rule.required || isSwept(file, rule)) continue;
        if (!document[rule.table][rule.key])
            return r.fail(std::string(rule.table) + "." + std::string(rule.key), "missing (" + std::string(rule.meaning) + ")");
    }
    return true;
}

}  // namespace canal::sweep
