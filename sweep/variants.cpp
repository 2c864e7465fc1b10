/*
 * Expands a case file's sweep lists into an ordered list of variants, and turns one variant back
 * into the full case it stands for. listVariants records a variant as one index per swept key, in
 * the order of file.sweep, and variantCase reads the same indices back, so both need the same
 * CaseFile. Folder names are built from the picked values and passed through safeFileName, and
 * isVariantName accepts a name when that function leaves it unchanged.
 */
#include "sweep/variants.hpp"

#include "sweep/case_values.hpp"
#include "sweep/normal_depth.hpp"
#include "sweep/run_files.hpp"

namespace canal::sweep {
namespace {

std::string variantName(const CaseFile& file, const std::vector<std::size_t>& pick, std::size_t index) {
    std::string name;
    for (std::size_t k = 0; k < file.sweep.size(); ++k) {
        const SweptKey& key = file.sweep[k];
        if (!name.empty()) name += '_';
        name += std::string(key.rule->key) + "-" + sweptText(*key.rule, key.values[pick[k]]);
    }
    name = safeFileName(name);
    if (name.size() > longestVariantName) name = "variant-" + std::to_string(index + 1);
    return name;
}

}  // namespace

std::string safeFileName(const std::string& text) {
    std::string name = text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '+' || c == '-';
        // An underscore is not among the kept characters but is replaced by itself, so a finished
        // name such as peak-20_n-0.02 passes through unchanged, which isVariantName depends on.
        if (!kept || (i == 0 && (c == '.' || c == '-'))) name[i] = '_';
    }
    if (name.empty()) name = "_";
    return name;
}

bool isVariantName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && safeFileName(name) == name && !isSweepFileName(name);
}

std::vector<Variant> listVariants(const CaseFile& file) {
    std::vector<Variant> variants;
    if (file.sweep.empty()) {
        // Named after the case file, unless that is a name of the sweep's own
        // files (a case file summary.csv.toml).
        std::string name = safeFileName(file.stem);
        if (isSweepFileName(name)) name = "case-" + name;
        variants.push_back({name, {}});
        return variants;
    }
    std::size_t count = 1;
    if (file.sideBySide) {
        // The first list alone sets the count, and every key is then indexed by the same v, so
        // side-by-side lists must all be as long as the first.
        count = file.sweep.front().values.size();
    } else {
        for (const SweptKey& key : file.sweep) count *= key.values.size();
    }
    variants.reserve(count);
    std::vector<std::size_t> pick(file.sweep.size(), 0);
    for (std::size_t v = 0; v < count; ++v) {
        if (file.sideBySide) {
            for (std::size_t& p : pick) p = v;
        }
        variants.push_back({variantName(file, pick, v), pick});
        if (!file.sideBySide) {
            // Count in mixed radix, the last key fastest.
            for (std::size_t k = file.sweep.size(); k-- > 0;) {
                // With two keys of two values the picks run 00, 01, 10, 11: a key that reaches its
                // end returns to 0 and carries into the key before it.
                if (++pick[k] < file.sweep[k].values.size()) break;
                pick[k] = 0;
            }
        }
    }
    return variants;
}

Case variantCase(const CaseFile& file, const Variant& variant) {
    Case c = file.base;
    for (std::size_t k = 0; k < file.sweep.size(); ++k)
        applySweptValue(c, *file.sweep[k].rule, file.sweep[k].values[variant.pick[k]]);
    // Must follow the loop, so that the normal depth is worked out from the swept values and not
    // from those of the base case.
    resolveNormalDepth(c);
    return c;
}

}  // namespace canal::sweep
