#pragma once
// The extension canal._canal: what the Python package binds of canal-sweep's
// and canal-results' libraries. Each part adds its functions to the module.

#include <pybind11/pybind11.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/variants.hpp"

namespace canal::python {

/// A case refused, with canal-sweep's one line: "FILE: KEY: reason".
struct CaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A case file read and checked, with its variants.
struct LoadedCase {
    sweep::CaseFile file;
    std::vector<sweep::Variant> variants;
};

/// The variant named `name`, or the first when `name` is empty and the
/// case has no sweep; ValueError otherwise.
const sweep::Variant& findVariant(const LoadedCase& c, const std::string& name);

/// The canal to run: `given` when not empty, else the one built with the
/// package when it is still there, else the one canal-sweep would find.
/// RuntimeError with the reason when there is none.
std::string canalProgram(const std::string& given);

void bindCase(pybind11::module_& m);
void bindReport(pybind11::module_& m);
void bindRun(pybind11::module_& m);

}  // namespace canal::python

namespace canal::sweep {
struct VariantOutcome;
}

namespace canal::python {

/// What the Python side makes of a report: its header values (None where
/// the header shows asterisks and nothing derives them), how it ends, the
/// stability verdict and warning, and summary.csv's lines of the variant
/// `variant` of `file` for the outcome `o`.
pybind11::dict describeOutcome(const sweep::CaseFile& file, const sweep::Variant& variant,
                               const sweep::VariantOutcome& o);

}  // namespace canal::python
