#pragma once
// The normal depth of a base flow given as a discharge: the case key Q0 in
// place of hn. canal asks for the depth and computes the discharge from it;
// canal-sweep finds the depth whose discharge, computed by canal's own code,
// is the nearest to Q0.

#include <string>

#include "sweep/case_file.hpp"

namespace canal::sweep {

/// The single-precision depth whose uniform discharge canal computes nearest
/// to `Q0` for the channel, and that discharge. `found` false, with the
/// reason, when no depth gives a discharge above 0.
struct NormalDepth {
    bool found = false;
    float hn = 0.0f;  // m
    float Qo = 0.0f;  // m3/s, canal's discharge at hn
    std::string reason;
};
NormalDepth normalDepthFor(float B, float Z, float Jf, float n, double Q0);

/// The answer text of a depth that canal's reader reads back to the same
/// single-precision value: the shortest decimal that does.
std::string depthAnswer(float hn);

/// For a case that gives Q0: reads B, Z, Jf and n as canal reads them, and
/// puts the depth found into hn (its value and its answer text). Where none
/// is found, hn stays empty and `c.Q0Refusal` says why.
void resolveNormalDepth(Case& c);

/// For a case that gives Q0 and whose depth was found: the warning when the
/// Qo canal computes at that depth does not show as Q0 to the three decimals
/// canal prints it with (single precision leaves no nearer depth), for
/// instance "Q0 = 2500 m3/s: the nearest canal can take is 2500.012 m3/s
/// (the normal depth in single precision)". Empty otherwise.
std::string baseFlowWarning(const Case& c);

}  // namespace canal::sweep
