#pragma once
// Hydraulics of the one trapezoidal section of the channel: bottom width B,
// side slope Z (horizontal per vertical). Z = 0 is a rectangle, B = 0 a triangle.
// Every operation takes single-precision data and returns the unrounded double.

#include "textio/fpmath.hpp"

namespace canal {

// The exponents of the velocity and of the friction term are the single-precision
// roundings of 2/3 and 4/3, widened to double where they are used: 0.6666667 and
// 1.3333334, not the exact fractions.
inline constexpr float twoThirds = 2.0f / 3.0f;   // bit pattern 0x3F2AAAAB
inline constexpr float fourThirds = 4.0f / 3.0f;  // bit pattern 0x3FAAAAAB

/// Flow area A (m2) at depth h: (Z h + B) h.
inline double sectionArea(float B, float Z, float h) { return (double{Z} * h + B) * h; }

/// Free-surface width (m) at depth h: (Z h) 2 + B.
inline double topWidth(float B, float Z, float h) { return (double{Z} * h) * 2.0 + B; }

/// Wetted perimeter P (m) at depth h: (h sqrt(Z^2 + 1)) 2 + B.
double wettedPerimeter(float B, float Z, float h);

/// Hydraulic radius R = area / perimeter (m), of the values the caller goes on with.
inline double hydraulicRadius(double area, double perimeter) { return area / perimeter; }

/// Hydraulic depth D = A / top width (m) at depth h.
inline double hydraulicDepth(float B, float Z, float h) { return sectionArea(B, Z, h) / topWidth(B, Z, h); }

/// Manning's normal velocity at depth h with its storage points: the area
/// and the velocity stored, the perimeter and the radius unrounded.
struct NormalVelocity {
    float A;   // m2, stored area
    double P;  // m, unrounded perimeter
    double R;  // m, unrounded radius (stored area / unrounded perimeter)
    float V;   // m/s, stored velocity
};
NormalVelocity normalVelocity(float B, float Z, float Jf, float n, float h);

/// Gravity-wave celerity (m/s) at depth h: sqrt((A / top width) g).
inline double waveCelerity(float B, float Z, float h, float g) {
    return checkedSqrt((sectionArea(B, Z, h) / topWidth(B, Z, h)) * g);
}

/// The uniform flow at the normal depth, each value stored.
struct UniformFlow {
    float So;  // m2, area
    float Po;  // m, perimeter
    float Ro;  // m, hydraulic radius
    float Uo;  // m/s, Manning velocity
    float Qo;  // m3/s, discharge Uo So
};
UniformFlow computeUniformFlow(float B, float Z, float Jf, float n, float hn);

/// The celerity of the uniform flow and the Courant limit of the time step, each stored.
struct TimeStepLimit {
    float Co;     // m/s
    float DTMAX;  // s, DX / (Co + |Uo|)
};
TimeStepLimit computeTimeStepLimit(float B, float Z, float hn, float g, float Uo, float DX);

}  // namespace canal
