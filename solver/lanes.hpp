#pragma once
// Several nodes at a time. A lane type holds the doubles of `width` nodes
// side by side; every operation on it is the operation of one double done in
// each lane, correctly rounded as the scalar instruction rounds it: addition,
// subtraction, multiplication, division and square root, float to double
// exact, double to float to nearest. Contraction stays off for the vector
// instructions as for the scalar ones, so each lane holds the bits the node
// would have alone, and raises the flags it would raise alone.
//
// Two lanes of SSE2 on x86-64 (the baseline of every x86-64 processor) and of
// Advanced SIMD on arm64; elsewhere (the browser's build among them) there is
// no vector unit to ask for, and only the one lane of plain doubles exists.

#include <cmath>

#include "solver/run_state.hpp"
#include "textio/fpmath.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#define CANAL_NODE_PAIRS 1
#elif defined(__aarch64__)
#include <arm_neon.h>
#define CANAL_NODE_PAIRS 1
#endif

namespace canal::lanes {

/// One node at a time, in plain doubles.
struct One {
    using V = double;
    static constexpr int width = 1;

    static V splat(double x) { return x; }
    static V load(const float* p) { return *p; }
    static V load(const double* p) { return *p; }
    static void put(double* p, V x) { *p = x; }
    /// Rounds to the single precision of a storage point, puts the single
    /// value at p and gives it back widened, as the next formula uses it.
    static V store(float* p, V x) { return *p = stored(x); }
    /// The same rounding, without a place to put the single value.
    static V round(V x) { return stored(x); }
    static V sqrt(V x) { return checkedSqrt(x); }
    static V abs(V x) { return std::fabs(x); }
    /// Bit k set where lane k holds a value greater than zero.
    static unsigned positive(V x) { return x > 0.0 ? 1u : 0u; }
    /// Bit k set where a < b in lane k.
    static unsigned less(V a, V b) { return a < b ? 1u : 0u; }
};

#if defined(CANAL_NODE_PAIRS)
/// Two nodes at a time.
struct Two {
    static constexpr int width = 2;
#if defined(__SSE2__)
    // The vector of __m128d without its attributes (which a template argument
    // would drop): the intrinsics take and give it as their own.
    using V = double __attribute__((vector_size(16)));

    static V splat(double x) { return _mm_set1_pd(x); }
    static V load(const float* p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static V load(const double* p) { return _mm_loadu_pd(p); }
    static void put(double* p, V x) { _mm_storeu_pd(p, x); }
    static V store(float* p, V x) {
        const __m128 single = _mm_cvtpd_ps(x);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(single));
        return _mm_cvtps_pd(single);
    }
    static V round(V x) { return _mm_cvtps_pd(_mm_cvtpd_ps(x)); }
    static V sqrt(V x) { return _mm_sqrt_pd(x); }
    static V abs(V x) { return _mm_andnot_pd(_mm_set1_pd(-0.0), x); }
    // The ordered comparisons that signal invalid on a not-a-number, as the
    // scalar comparisons do.
    static unsigned positive(V x) { return static_cast<unsigned>(_mm_movemask_pd(_mm_cmpgt_pd(x, _mm_setzero_pd()))); }
    static unsigned less(V a, V b) { return static_cast<unsigned>(_mm_movemask_pd(_mm_cmplt_pd(a, b))); }
#else
    using V = float64x2_t;

    static V splat(double x) { return vdupq_n_f64(x); }
    static V load(const float* p) { return vcvt_f64_f32(vld1_f32(p)); }
    static V load(const double* p) { return vld1q_f64(p); }
    static void put(double* p, V x) { vst1q_f64(p, x); }
    static V store(float* p, V x) {
        const float32x2_t single = vcvt_f32_f64(x);
        vst1_f32(p, single);
        return vcvt_f64_f32(single);
    }
    static V round(V x) { return vcvt_f64_f32(vcvt_f32_f64(x)); }
    static V sqrt(V x) { return vsqrtq_f64(x); }
    static V abs(V x) { return vabsq_f64(x); }
    static unsigned mask(uint64x2_t m) {
        return static_cast<unsigned>(vgetq_lane_u64(m, 0) & 1u) | static_cast<unsigned>(vgetq_lane_u64(m, 1) & 2u);
    }
    static unsigned positive(V x) { return mask(vcgtq_f64(x, vdupq_n_f64(0.0))); }
    static unsigned less(V a, V b) { return mask(vcltq_f64(a, b)); }
#endif
};
#endif

/// How many interior nodes the step takes at a time: one when the environment
/// variable CANAL_SCALAR_NODES is set, not empty, at start-up, or when the
/// processor has no vector unit the program uses; otherwise the width of Two.
int chosenWidth();

}  // namespace canal::lanes

#if defined(CANAL_NODE_PAIRS)
namespace canal {
/// The square root of each lane: the instruction raises invalid itself for a
/// negative lane, as checkedSqrt(double) does.
inline lanes::Two::V checkedSqrt(lanes::Two::V x) { return lanes::Two::sqrt(x); }
}  // namespace canal
#endif
