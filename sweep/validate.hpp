#pragma once
// The values of a case against the rules of canal's dialogue: what canal
// would ask again, or where its computation would fail before the run.

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.hpp"
#include "sweep/variants.hpp"

namespace canal::sweep {

/// Checks one case. Returns false with the key ("time.step") and the reason.
bool checkCase(const Case& c, std::string& key, std::string& reason);

/// The number of variants of the file, or false with the reason in `error`
/// when there are more than a sweep may hold.
bool countVariants(const CaseFile& file, std::size_t& count, std::string& error);

/// Checks every variant; false with one line in `error`: "FILE: KEY: reason",
/// followed by " (variant NAME)" for a swept case.
/// With `warnings`, the step of each variant above the estimate of the
/// Courant limit at the flood peak (sweep/courant_estimate.hpp) is said there,
/// one line each, "NAME: " before it for a swept case; with
/// `baseFlowWarnings`, so is a Q0 that canal cannot show to its three
/// decimals (sweep/normal_depth.hpp).
bool validateVariants(const CaseFile& file, const std::vector<Variant>& variants, std::string& error,
                      std::vector<std::string>* warnings = nullptr,
                      std::vector<std::string>* baseFlowWarnings = nullptr);

}  // namespace canal::sweep
