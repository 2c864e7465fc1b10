#pragma once
// Access to the values of a case by key name.

#include <string>
#include <string_view>

#include "sweep/case_file.hpp"

namespace canal::sweep {

/// The number held under a real or count key; nullptr for any other key.
Number* numberField(Case& c, std::string_view key);
const Number* numberField(const Case& c, std::string_view key);

/// Reads "DTMAX" (divisor 1) or "DTMAX/k" with k a number >= 1. Returns
/// false for any other text.
bool parseRelativeStep(const std::string& text, double& divisor);

/// Puts a swept value into the case under its key.
void applySweptValue(Case& c, const KeyRule& rule, const SweptValue& value);

/// The text of a swept value as tables and folder names show it.
const std::string& sweptText(const KeyRule& rule, const SweptValue& value);

}  // namespace canal::sweep
