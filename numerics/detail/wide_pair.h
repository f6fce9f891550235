// Two wide numbers side by side, for two radii whose recurrences step together: the same
// operations as on one wide number, so that each lane gives exactly its scalar result. In
// WebAssembly the two double-doubles sit in the two lanes of 128-bit vectors.
#pragma once

#include <concepts>

#include "numerics/detail/wide_math.h"
#include "numerics/kernels/lanes.h"

namespace numerics::detail {

#ifndef __EMSCRIPTEN__

struct WidePair {
    wide first = 0.0L;
    wide second = 0.0L;
};

inline WidePair wide_pair_of(wide first, wide second) {
    return {first, second};
}

inline wide first_of(WidePair x) {
    return x.first;
}

inline wide second_of(WidePair x) {
    return x.second;
}

// Whether both numbers lie within ±limit; false for a NaN.
inline bool both_within(WidePair x, wide limit) {
    return wide_abs(x.first) <= limit && wide_abs(x.second) <= limit;
}

template <std::integral Integer>
WidePair operator-(Integer a, WidePair b) {
    return {a - b.first, a - b.second};
}

template <std::integral Integer>
WidePair operator*(Integer a, WidePair b) {
    return {a * b.first, a * b.second};
}

template <std::integral Integer>
WidePair operator/(WidePair a, Integer b) {
    return {a.first / b, a.second / b};
}

inline WidePair operator-(WidePair a, WidePair b) {
    return {a.first - b.first, a.second - b.second};
}

inline WidePair operator*(WidePair a, WidePair b) {
    return {a.first * b.first, a.second * b.second};
}

#else

using DoubleLanes = lanes::Doubles;

struct WidePair {
    DoubleLanes hi{};
    DoubleLanes lo{};
};

inline WidePair wide_pair_of(wide first, wide second) {
    return {DoubleLanes{first.hi, second.hi}, DoubleLanes{first.lo, second.lo}};
}

inline wide first_of(WidePair x) {
    return {x.hi[0], x.lo[0]};
}

inline wide second_of(WidePair x) {
    return {x.hi[1], x.lo[1]};
}

inline DoubleLanes broadcast(double x) {
    return DoubleLanes{x, x};
}

// Whether both numbers lie within ±limit, from their leading parts: false for a NaN, and false
// as well for a number a hair inside the limit, which only costs a rescaling that did not
// matter.
inline bool both_within(WidePair x, wide limit) {
    const DoubleLanes bound = broadcast(limit.hi);
    const auto inside = (x.hi < bound) & (-x.hi < bound);
    return inside[0] && inside[1];
}

// two_sum, quick_two_sum and two_product of wide_math.h, lane by lane.
inline WidePair two_sum(DoubleLanes a, DoubleLanes b) {
    const DoubleLanes s = a + b;
    const DoubleLanes v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

inline WidePair quick_two_sum(DoubleLanes a, DoubleLanes b) {
    const DoubleLanes s = a + b;
    return {s, b - (s - a)};
}

inline WidePair two_product(DoubleLanes a, DoubleLanes b) {
    const DoubleLanes splitter = broadcast(134217729.0);  // 2^27 + 1
    const DoubleLanes p = a * b;
    const DoubleLanes ca = splitter * a;
    const DoubleLanes a_hi = ca - (ca - a);
    const DoubleLanes a_lo = a - a_hi;
    const DoubleLanes cb = splitter * b;
    const DoubleLanes b_hi = cb - (cb - b);
    const DoubleLanes b_lo = b - b_hi;
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

inline WidePair operator*(WidePair a, WidePair b) {
    WidePair p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

inline WidePair operator-(WidePair a, WidePair b) {
    // a + -b as wide_math.h forms it.
    WidePair s = two_sum(a.hi, -b.hi);
    s.lo += a.lo + -b.lo;
    return quick_two_sum(s.hi, s.lo);
}

template <std::integral Integer>
WidePair operator-(Integer a, WidePair b) {
    WidePair s = two_sum(broadcast(static_cast<double>(a)), -b.hi);
    s.lo -= b.lo;
    return quick_two_sum(s.hi, s.lo);
}

template <std::integral Integer>
WidePair operator*(Integer a, WidePair b) {
    const auto k = static_cast<double>(a);
    if (!(std::fabs(k) < 0x1p26)) return WidePair{broadcast(k), broadcast(0.0)} * b;
    const DoubleLanes splitter = broadcast(134217729.0);  // 2^27 + 1
    const DoubleLanes kk = broadcast(k);
    const DoubleLanes p = kk * b.hi;
    const DoubleLanes cb = splitter * b.hi;
    const DoubleLanes b_hi = cb - (cb - b.hi);
    const DoubleLanes b_lo = b.hi - b_hi;
    return quick_two_sum(p, ((b_hi * kk - p) + b_lo * kk) + b.lo * kk);
}

template <std::integral Integer>
WidePair operator/(WidePair a, Integer b) {
    const DoubleLanes reciprocal = broadcast(1.0 / static_cast<double>(b));
    const DoubleLanes q = a.hi * reciprocal;
    const WidePair back = b * WidePair{q, broadcast(0.0)};
    return quick_two_sum(q, (((a.hi - back.hi) - back.lo) + a.lo) * reciprocal);
}

#endif

}  // namespace numerics::detail
