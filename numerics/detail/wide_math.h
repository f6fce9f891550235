// The wide arithmetic of the numerics: the type `wide` and e^x, ln x, √x, |x|, x·2^k, cos x and
// sin x in it. On x86-64 wide is long double and these are the C library's own. In WebAssembly
// long double is a 113-bit software float, slow, and its expl and logl work in double only
// (logl(2^8000) is infinite there), so wide is a double-double there, about 1e-32 apart.
#pragma once

#include <cmath>
#include <concepts>
#include <numbers>

namespace numerics::detail {

#ifndef __EMSCRIPTEN__

using wide = long double;

constexpr wide wide_ln2 = std::numbers::ln2_v<long double>;
constexpr wide wide_pi = std::numbers::pi_v<long double>;
// The recurrences of the radial functions are rescaled by this power of two whenever they grow
// past it; below r of about 1e50 they never do.
constexpr int wide_rescale_exponent = 8000;
constexpr wide wide_rescale_limit = 0x1p8000L;
// No radius of a double is too large for the recurrences.
constexpr double wide_largest_rho = HUGE_VAL;

inline wide wide_exp(wide x) {
    return std::exp(x);
}

inline wide wide_log(wide x) {
    return std::log(x);
}

inline wide wide_sqrt(wide x) {
    return std::sqrt(x);
}

inline wide wide_abs(wide x) {
    return std::fabs(x);
}

inline wide wide_scalbn(wide x, int k) {
    return std::scalbn(x, k);
}

inline wide wide_cos(double x) {
    return std::cos(static_cast<wide>(x));
}

inline wide wide_sin(double x) {
    return std::sin(static_cast<wide>(x));
}

#else

// A number kept as the unevaluated sum hi + lo of two doubles with |lo| at most half a unit of
// hi's last place (double-double arithmetic): 106 bits, fast in WebAssembly.
struct DoubleDouble {
    double hi = 0.0;
    double lo = 0.0;

    constexpr DoubleDouble() = default;
    constexpr DoubleDouble(double h, double l) : hi(h), lo(l) {}
    constexpr DoubleDouble(double x) : hi(x) {}
    constexpr DoubleDouble(int x) : hi(x) {}
    // For constants: the long double arithmetic is done by the compiler.
    constexpr DoubleDouble(long double x)
        : hi(static_cast<double>(x)), lo(static_cast<double>(x - static_cast<double>(x))) {}

    explicit operator double() const { return hi + lo; }
    explicit operator long double() const {
        return static_cast<long double>(hi) + static_cast<long double>(lo);
    }
};

using wide = DoubleDouble;

inline DoubleDouble two_sum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// hi + lo exactly, for |a| >= |b| or a = 0.
inline DoubleDouble quick_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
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

inline DoubleDouble operator-(DoubleDouble a) {
    return {-a.hi, -a.lo};
}

// The error of a sum is within 2^-105 of the magnitudes of its terms, as fine as long double
// arithmetic could hold the terms themselves.
inline DoubleDouble operator+(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = two_sum(a.hi, b.hi);
    s.lo += a.lo + b.lo;
    return quick_two_sum(s.hi, s.lo);
}

inline DoubleDouble operator-(DoubleDouble a, DoubleDouble b) {
    return a + -b;
}

inline DoubleDouble operator*(DoubleDouble a, DoubleDouble b) {
    DoubleDouble p = two_product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quick_two_sum(p.hi, p.lo);
}

// With an integer, as the recurrences take their factors: below 2^26 in magnitude it needs no
// splitting into halves. Templates, so that a double never converts to the integer.
template <std::integral Integer>
DoubleDouble operator-(Integer a, DoubleDouble b) {
    DoubleDouble s = two_sum(static_cast<double>(a), -b.hi);
    s.lo -= b.lo;
    return quick_two_sum(s.hi, s.lo);
}

template <std::integral Integer>
DoubleDouble operator*(Integer a, DoubleDouble b) {
    const auto k = static_cast<double>(a);
    if (!(std::fabs(k) < 0x1p26)) return DoubleDouble{k} * b;
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double p = k * b.hi;
    const double cb = splitter * b.hi;
    const double b_hi = cb - (cb - b.hi);
    const double b_lo = b.hi - b_hi;
    return quick_two_sum(p, ((b_hi * k - p) + b_lo * k) + b.lo * k);
}

// The quotient from the reciprocal of the integer, which does not wait for a, and the remainder
// as its correction.
template <std::integral Integer>
DoubleDouble operator/(DoubleDouble a, Integer b) {
    const double reciprocal = 1.0 / static_cast<double>(b);
    const double q = a.hi * reciprocal;
    const DoubleDouble back = b * DoubleDouble{q};
    // a.hi - back.hi is exact, the two lying within a factor of two of each other.
    return quick_two_sum(q, (((a.hi - back.hi) - back.lo) + a.lo) * reciprocal);
}

inline DoubleDouble operator/(DoubleDouble a, DoubleDouble b) {
    // The quotient of the leading parts, and the remainder's quotient as its correction.
    const double q = a.hi / b.hi;
    const DoubleDouble r = a - b * DoubleDouble{q};
    return quick_two_sum(q, r.hi / b.hi);
}

inline DoubleDouble& operator+=(DoubleDouble& a, DoubleDouble b) {
    return a = a + b;
}

inline DoubleDouble& operator*=(DoubleDouble& a, DoubleDouble b) {
    return a = a * b;
}

inline bool operator==(DoubleDouble a, DoubleDouble b) {
    return a.hi == b.hi && a.lo == b.lo;
}

inline bool operator<(DoubleDouble a, DoubleDouble b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo);
}

inline bool operator>(DoubleDouble a, DoubleDouble b) {
    return b < a;
}

inline bool operator<=(DoubleDouble a, DoubleDouble b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo <= b.lo);
}

// ln 2 and π to 107 bits.
constexpr DoubleDouble wide_ln2 = {6.93147180559945286227e-01, 2.31904681384629955842e-17};
constexpr DoubleDouble wide_pi = {3.141592653589793116e+00, 1.2246467991473532072e-16};
// Doubles reach only 2^1024, so the radial recurrences are rescaled far sooner than in long
// double; below r of about 1e6 they never are.
constexpr int wide_rescale_exponent = 600;
constexpr DoubleDouble wide_rescale_limit = {0x1p600, 0.0};
// Beyond this ρ a step of the radial recurrence, or the splitting of a product into halves, could
// overflow: the values stay below 2^600 between the steps, the products of a step below 2^902.
constexpr double wide_largest_rho = 0x1p300;

inline DoubleDouble wide_abs(DoubleDouble x) {
    return x.hi < 0.0 ? -x : x;
}

inline DoubleDouble wide_scalbn(DoubleDouble x, int k) {
    return {std::scalbn(x.hi, k), std::scalbn(x.lo, k)};
}

// The same two in long double, for the curves' recurrence, which stays in it.
inline long double wide_abs(long double x) {
    return std::fabs(x);
}

inline long double wide_scalbn(long double x, int k) {
    return std::scalbn(x, k);
}

// √x from the double root and one Newton step, which squares its error.
inline DoubleDouble wide_sqrt(DoubleDouble x) {
    if (!(x.hi > 0.0)) return {std::sqrt(x.hi), 0.0};
    const double s = std::sqrt(x.hi);
    const DoubleDouble square = two_product(s, s);
    return quick_two_sum(s, ((x.hi - square.hi) - square.lo + x.lo) / (2.0 * s));
}

// e^x = 2^k · e^r with |r| <= ln 2 / 2; e^r from its series at r / 1024, squared ten times.
inline DoubleDouble exp_double_double(DoubleDouble x, int& k) {
    const double whole = std::nearbyint(x.hi / wide_ln2.hi);
    k = static_cast<int>(whole);
    DoubleDouble r = x + DoubleDouble{-whole, 0.0} * wide_ln2;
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

inline DoubleDouble wide_exp(DoubleDouble x) {
    // Beyond these the result is 0 or infinite in double.
    if (x.hi < -800.0) return 0.0;
    if (x.hi > 800.0) return HUGE_VAL;
    if (std::isnan(x.hi)) return x;
    int k = 0;
    const DoubleDouble e = exp_double_double(x, k);
    // In two steps, so that an intermediate power of two cannot overflow.
    return wide_scalbn(wide_scalbn(e, k / 2), k - k / 2);
}

// x = m·2^e with m near 1; ln m from the double logarithm and one Newton step, which squares its
// error of 1e-16.
inline DoubleDouble wide_log(DoubleDouble x) {
    if (!(x.hi > 0.0) || std::isinf(x.hi)) return std::log(x.hi);
    int e = 0;
    DoubleDouble m = {std::frexp(x.hi, &e), 0.0};
    m.lo = std::ldexp(x.lo, -e);
    if (m.hi < std::numbers::sqrt2 / 2) {
        m = {2.0 * m.hi, 2.0 * m.lo};
        --e;
    }
    const double y = std::log(m.hi);
    int k = 0;
    DoubleDouble step = exp_double_double({-y, 0.0}, k);
    step = wide_scalbn(step, k);
    const DoubleDouble log_mantissa = DoubleDouble{y - 1.0, 0.0} + m * step;
    const DoubleDouble log_power = DoubleDouble{static_cast<double>(e), 0.0} * wide_ln2;
    return log_mantissa + log_power;
}

// cos r and sin r for |r| <= π/4 from their series: 15 terms each reach 1e-33.
inline void cos_sin_reduced(DoubleDouble r, DoubleDouble& c, DoubleDouble& s) {
    const DoubleDouble minus_square = -(r * r);
    DoubleDouble term_c = 1.0, term_s = r;
    c = 1.0;
    s = r;
    for (int i = 1; i <= 15; ++i) {
        term_c = term_c * minus_square / static_cast<double>((2 * i - 1) * (2 * i));
        term_s = term_s * minus_square / static_cast<double>((2 * i) * (2 * i + 1));
        c += term_c;
        s += term_s;
    }
}

// cos x and sin x of a double x: x less a multiple k of π/2, with π/2 to 160 bits and the
// difference of x and k·π/2's leading part exact, so that r keeps its relative accuracy even
// next to a zero of the cosine or sine.
inline void cos_sin(double x, DoubleDouble& c, DoubleDouble& s) {
    constexpr double half_pi[3] = {1.5707963267948966e+00, 6.123233995736766e-17,
                                   -1.4973849048591698e-33};
    // Beyond this the reduction would lose digits; the library's long double does it instead.
    if (!(std::fabs(x) < 1e3)) {
        c = std::cos(static_cast<long double>(x));
        s = std::sin(static_cast<long double>(x));
        return;
    }
    const double k = std::nearbyint(x / half_pi[0]);
    const DoubleDouble leading = two_product(k, half_pi[0]);
    DoubleDouble r = two_sum(x - leading.hi, -leading.lo);
    r = r - two_product(k, half_pi[1]);
    r = r - DoubleDouble{k * half_pi[2]};
    DoubleDouble cr, sr;
    cos_sin_reduced(r, cr, sr);
    switch (static_cast<int>(k - 4.0 * std::floor(k / 4.0))) {
        case 0:
            c = cr, s = sr;
            break;
        case 1:
            c = -sr, s = cr;
            break;
        case 2:
            c = -cr, s = -sr;
            break;
        default:
            c = sr, s = -cr;
            break;
    }
}

inline DoubleDouble wide_cos(double x) {
    DoubleDouble c, s;
    cos_sin(x, c, s);
    return c;
}

inline DoubleDouble wide_sin(double x) {
    DoubleDouble c, s;
    cos_sin(x, c, s);
    return s;
}

#endif

}  // namespace numerics::detail
