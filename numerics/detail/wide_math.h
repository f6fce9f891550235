// e^x and ln x in long double. On x86-64 these are the C library's own. In WebAssembly long double
// is a 113-bit software float whose expl and logl work in double only (logl(2^8000) is infinite
// there), so they are computed here in double-double arithmetic, to about 1e-30.
#pragma once

#include <cmath>

#ifdef __EMSCRIPTEN__
#include <numbers>
#endif

namespace numerics::detail {

#ifndef __EMSCRIPTEN__

inline long double wide_exp(long double x) {
    return std::exp(x);
}

inline long double wide_log(long double x) {
    return std::log(x);
}

#else

// Sums and products of doubles kept exactly as a pair hi + lo (double-double arithmetic): fast
// in WebAssembly, where the long double arithmetic is done in software.
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;
};

inline DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

inline DoubleDouble two_product(double a, double b) {
    // Dekker's split into halves of 26 bits, so that their products are exact.
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ca = splitter * a;
    const double a_hi = ca - (ca - a);
    const double a_lo = a - a_hi;
    const double cb = splitter * b;
    const double b_hi = cb - (cb - b);
    const double b_lo = b - b_hi;
    return {p, ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo};
}

inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = two_sum(a.hi, b.hi);
    s.lo += a.lo + b.lo;
    return two_sum(s.hi, s.lo);
}

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    DoubleDouble p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return two_sum(p.hi, p.lo);
}

inline DoubleDouble to_double_double(long double x) {
    const auto hi = static_cast<double>(x);
    return {hi, static_cast<double>(x - hi)};
}

inline long double to_long_double(DoubleDouble x) {
    return static_cast<long double>(x.hi) + static_cast<long double>(x.lo);
}

// ln 2 to 107 bits.
constexpr DoubleDouble ln2_double_double = {6.93147180559945286227e-01, 2.31904681384629955842e-17};

// e^x = 2^k · e^r with |r| <= ln 2 / 2; e^r from its series at r / 1024, squared ten times.
inline DoubleDouble exp_double_double(DoubleDouble x, int& k) {
    const double whole = std::nearbyint(x.hi / ln2_double_double.hi);
    k = static_cast<int>(whole);
    DoubleDouble r = x + DoubleDouble{-whole, 0.0} * ln2_double_double;
    r = {r.hi / 1024.0, r.lo / 1024.0};
    // |r| is below 3.4e-4 now: eight terms reach 1e-32.
    DoubleDouble sum = {1.0, 0.0};
    for (int i = 8; i >= 1; --i) {
        const DoubleDouble scaled = {r.hi / i, r.lo / i};
        sum = DoubleDouble{1.0, 0.0} + scaled * sum;
    }
    for (int i = 0; i < 10; ++i) sum = sum * sum;
    return sum;
}

inline long double wide_exp(long double x) {
    // Beyond these the result is 0 or infinite even in the widest long double.
    if (x < -11500.0L) return 0.0L;
    if (x > 11400.0L) return HUGE_VALL;
    if (std::isnan(x)) return x;
    int k = 0;
    const DoubleDouble e = exp_double_double(to_double_double(x), k);
    return std::scalbn(to_long_double(e), k);
}

// x = m·2^e with m near 1; ln m from the double logarithm and one Newton step, which squares its
// error of 1e-16.
inline long double wide_log(long double x) {
    if (!(x > 0.0L) || std::isinf(x)) return std::log(static_cast<double>(x));
    int e = 0;
    long double m = std::frexp(x, &e);
    if (m < std::numbers::sqrt2_v<long double> / 2) {
        m *= 2.0L;
        --e;
    }
    const DoubleDouble mantissa = to_double_double(m);
    const double y = std::log(mantissa.hi);
    int k = 0;
    DoubleDouble step = exp_double_double({-y, 0.0}, k);
    step = {std::ldexp(step.hi, k), std::ldexp(step.lo, k)};
    const DoubleDouble log_mantissa = DoubleDouble{y - 1.0, 0.0} + mantissa * step;
    const DoubleDouble log_power = DoubleDouble{static_cast<double>(e), 0.0} * ln2_double_double;
    return to_long_double(log_mantissa + log_power);
}

#endif

}  // namespace numerics::detail
