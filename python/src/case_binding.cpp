// Cases: a case file read by canal-sweep's reader, or a nested dict of the
// same tables and keys written as a case file's text and read by the same
// reader, so that every check and every message is canal-sweep's own.

#include <cstdlib>
#include <pybind11/stl.h>
#include <sstream>
#include <toml++/toml.h>
#include <unistd.h>

#include "python/src/extension.hpp"
#include "sweep/answers.hpp"
#include "sweep/canal_process.hpp"
#include "sweep/case_values.hpp"
#include "sweep/plan.hpp"
#include "sweep/scratch_folder.hpp"
#include "sweep/run_files.hpp"
#include "sweep/validate.hpp"

namespace py = pybind11;

namespace canal::python {
namespace {

// What a dict's case is called in messages, as a file's path is.
constexpr const char* dictSource = "<dict>";

LoadedCase checked(sweep::CaseFile file) {
    LoadedCase c{std::move(file), {}};
    std::string error;
    std::size_t count = 0;
    if (!sweep::countVariants(c.file, count, error)) throw CaseError(error);
    c.variants = sweep::listVariants(c.file);
    if (!sweep::validateVariants(c.file, c.variants, error)) throw CaseError(error);
    return c;
}

LoadedCase loadCase(const std::string& path) {
    sweep::CaseFile file;
    std::string error;
    bool read;
    {
        py::gil_scoped_release unlocked;
        read = sweep::readCaseFile(path, file, error);
    }
    if (!read) throw CaseError(error);
    return checked(std::move(file));
}

[[noreturn]] void refuse(const std::string& where, const std::string& reason) {
    throw CaseError(std::string(dictSource) + ": " + where + ": " + reason);
}

// A Python value as the TOML value a case file would write for it, pushed
// onto `into`: bool, integer, float, string, list (or tuple) and dict (an
// inline table); nothing else has a counterpart in a case file.
void convert(py::handle value, const std::string& where, toml::array& into);

// The one value of convert as a node of its own.
toml::array converted(py::handle value, const std::string& where) {
    toml::array one;
    convert(value, where, one);
    return one;
}

void convert(py::handle value, const std::string& where, toml::array& into) {
    if (py::isinstance<py::bool_>(value)) {
        into.push_back(value.cast<bool>());
    } else if (py::isinstance<py::int_>(value) || (!py::isinstance<py::float_>(value) && py::hasattr(value, "__index__"))) {
        long long integer = 0;
        try {
            integer = py::int_(py::reinterpret_borrow<py::object>(value)).cast<long long>();
        } catch (const py::cast_error&) {
            refuse(where, "an integer too large for a case file");
        }
        into.push_back(static_cast<std::int64_t>(integer));
    } else if (py::isinstance<py::float_>(value) || py::hasattr(value, "__float__")) {
        into.push_back(py::float_(py::reinterpret_borrow<py::object>(value)).cast<double>());
    } else if (py::isinstance<py::str>(value)) {
        into.push_back(value.cast<std::string>());
    } else if (py::isinstance<py::dict>(value)) {
        toml::table table;
        table.is_inline(true);
        for (auto [key, item] : py::reinterpret_borrow<py::dict>(value)) {
            if (!py::isinstance<py::str>(key)) refuse(where, "a key that is not a string");
            const std::string name = key.cast<std::string>();
            toml::array one = converted(item, where + "." + name);
            table.insert_or_assign(name, std::move(*one.get(0)));
        }
        into.push_back(std::move(table));
    } else if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        toml::array array;
        for (py::handle item : value) convert(item, where, array);
        into.push_back(std::move(array));
    } else {
        refuse(where, "a Python " + std::string(py::str(value.get_type().attr("__name__"))) +
                          " has no counterpart in a case file");
    }
}

// "key = value" as toml++ writes it, the key quoted where it must be.
std::string entryLine(const std::string& key, py::handle value, const std::string& where) {
    toml::table one;
    toml::array node = converted(value, where);
    one.insert_or_assign(key, std::move(*node.get(0)));
    std::ostringstream text;
    text << toml::toml_formatter{one};
    return text.str() + "\n";
}

// The text of a case file holding the dict's tables and keys in the dict's
// order (the order of the swept keys is that of the file).
std::string caseText(const py::dict& tables) {
    std::string loose, text;
    for (auto [name, value] : tables) {
        if (!py::isinstance<py::str>(name)) refuse("(file)", "a table name that is not a string");
        const std::string table = name.cast<std::string>();
        if (!py::isinstance<py::dict>(value)) {
            loose += entryLine(table, value, table);  // canal-sweep tells it is no table
            continue;
        }
        // The table's header as toml++ writes a key, quoted where it must be.
        std::string header = entryLine(table, py::int_(0), table);
        header.resize(header.rfind(" = "));
        text += "[" + header + "]\n";
        for (auto [key, item] : py::reinterpret_borrow<py::dict>(value)) {
            if (!py::isinstance<py::str>(key)) refuse(table, "a key that is not a string");
            const std::string k = key.cast<std::string>();
            text += entryLine(k, item, table + "." + k);
        }
    }
    return loose + text;
}

LoadedCase caseFromDict(const py::dict& tables) {
    sweep::CaseFile file;
    std::string error;
    if (!sweep::parseCaseFile(dictSource, caseText(tables), file, error)) throw CaseError(error);
    return checked(std::move(file));
}

// A case from the bytes of its file, named `path`: a case sent to another
// process, or another machine, where the file need not be.
LoadedCase caseFromText(const std::string& path, const std::string& text) {
    sweep::CaseFile file;
    std::string error;
    if (!sweep::parseCaseFile(path, text, file, error)) throw CaseError(error);
    return checked(std::move(file));
}

// The answers of a variant: a step relative to DTMAX is asked of canal, and
// an "auto" step found by trial runs, in a scratch folder of its own, as
// `canal-sweep answers` does.
std::string answers(const LoadedCase& c, const std::string& name, const std::string& canalGiven) {
    const sweep::Case one = sweep::variantCase(c.file, findVariant(c, name));
    std::string canal, error, text;
    if (!one.step.relative && !one.step.automatic) return sweep::joinAnswers(sweep::answerParts(one), one.step.text);
    canal = canalProgram(canalGiven);
    py::gil_scoped_release unlocked;
    sweep::ScratchFolder scratch;
    if (!scratch.make("canal-python", error)) throw std::runtime_error(error);
    if (!sweep::resolveAnswers(canal, scratch.folder(), one, text, error))
        throw CaseError(c.file.path + ": time.step: " + error);
    return text;
}

// Each variant: its name and the text of each swept value, by key.
py::list variants(const LoadedCase& c) {
    py::list list;
    for (const sweep::Variant& v : c.variants) {
        py::dict values;
        for (std::size_t k = 0; k < c.file.sweep.size(); ++k) {
            const sweep::KeyRule& rule = *c.file.sweep[k].rule;
            values[py::str(std::string(rule.key))] = sweep::sweptText(rule, c.file.sweep[k].values[v.pick[k]]);
        }
        list.append(py::make_tuple(v.name, values));
    }
    return list;
}

}  // namespace

const sweep::Variant& findVariant(const LoadedCase& c, const std::string& name) {
    if (name.empty()) {
        if (c.file.sweep.empty()) return c.variants.front();
        throw py::value_error(c.file.path + ": the sweep has " + std::to_string(c.variants.size()) +
                              " variants: name one (the first is " + c.variants.front().name + ")");
    }
    for (const sweep::Variant& v : c.variants)
        if (v.name == name) return v;
    throw py::value_error(c.file.path + ": no variant is named " + name + " (the first is " +
                          c.variants.front().name + ")");
}

std::string canalProgram(const std::string& given) {
    std::string path, error;
    std::string wanted = given;
    if (wanted.empty() && ::access(CANAL_BUILT_PROGRAM, X_OK) == 0) wanted = CANAL_BUILT_PROGRAM;
    if (!sweep::findCanal(wanted, path, error)) throw std::runtime_error(error);
    return path;
}

void bindCase(py::module_& m) {
    py::class_<LoadedCase>(m, "CaseFile", "A case file read and checked by canal-sweep's reader")
        .def_property_readonly("path", [](const LoadedCase& c) { return c.file.path; })
        .def_property_readonly("stem", [](const LoadedCase& c) { return c.file.stem; })
        .def_property_readonly("results", [](const LoadedCase& c) { return c.file.base.results; })
        .def_property_readonly("text", [](const LoadedCase& c) { return py::bytes(c.file.text); })
        .def_property_readonly("swept", [](const LoadedCase& c) {
            py::list keys;
            for (const sweep::SweptKey& k : c.file.sweep) keys.append(std::string(k.rule->key));
            return keys;
        })
        .def("variants", &variants)
        .def("answers", &answers, py::arg("variant") = "", py::arg("canal") = "");
    m.def("load_case", &loadCase, py::arg("path"));
    m.def("case_from_dict", &caseFromDict, py::arg("tables"));
    m.def("case_from_text", &caseFromText, py::arg("path"), py::arg("text"));
}

}  // namespace canal::python
