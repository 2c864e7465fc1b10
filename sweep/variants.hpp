#pragma once
// The variants of a case file: the product of its sweep lists (or the lists
// side by side), each with a folder name made of its swept values.

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.hpp"

namespace canal::sweep {

/// One run of a sweep: which value of each swept key it takes.
struct Variant {
    std::string name;               // its folder name
    std::vector<std::size_t> pick;  // an index into each swept key's values
};

/// Longer names of the values (many keys, long values) fall back to
/// "variant-N", N the variant's number from 1, well below the 255 bytes a
/// file name may have.
inline constexpr std::size_t longestVariantName = 200;

/// Whether `name` is a name a variant's folder can have: a file name as
/// safeFileName makes them (no '/', no leading '.'), not one of the sweep's
/// own files, and one a folder can have.
bool isVariantName(const std::string& name);

/// The variants, the first swept key varying slowest; one variant, named
/// after the case file, when nothing is swept.
std::vector<Variant> listVariants(const CaseFile& file);

/// The answers of a variant.
Case variantCase(const CaseFile& file, const Variant& variant);

/// A text made safe as a file name: letters, digits, '.', '+' and '-' are
/// kept, anything else becomes '_', and a leading '.' or '-' too.
std::string safeFileName(const std::string& text);

}  // namespace canal::sweep
