#pragma once
// canal's output relayed into console.txt while it runs, for a step given
// relative to DTMAX: the rest of the answers once DTMAX shows.

#include <string>

#include "sweep/variant_run.hpp"

namespace canal::sweep {

/// Copies canal's output into console.txt until it ends, giving the step
/// and the answers after it once DTMAX has shown; a step that cannot be
/// given is a warning naming the variant `name`, and canal then finds the
/// end of its answers at the step question. False with "PATH: reason" in
/// `error` when console.txt cannot be written or closed.
bool relayOutput(const std::string& name, VariantRun& r, std::string& error);

}  // namespace canal::sweep
