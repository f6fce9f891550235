// e^x and ln x in long double. On x86-64 these are the C library's own. In WebAssembly long double
// is a 113-bit software float whose expl and logl work in double only (logl(2^8000) is infinite
// there), so they are computed here, to about 1e-30, from the double results.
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

// x = k·ln 2 + r with |r| <= ln 2 / 2; e^r from its series at r / 256, then squared eight times.
inline long double wide_exp(long double x) {
    // Beyond these the result is 0 or infinite even in the widest long double.
    if (x < -11500.0L) return 0.0L;
    if (x > 11400.0L) return HUGE_VALL;
    if (std::isnan(x)) return x;
    const long double k = std::nearbyint(x / std::numbers::ln2_v<long double>);
    const long double r = (x - k * std::numbers::ln2_v<long double>) / 256.0L;
    // r / 256 is below 0.0014: nine terms reach 1e-34.
    long double term = 1.0L;
    long double sum = 1.0L;
    for (int i = 1; i <= 9; ++i) {
        term *= r / i;
        sum += term;
    }
    for (int i = 0; i < 8; ++i) sum *= sum;
    return std::scalbn(sum, static_cast<int>(k));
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
    long double y = std::log(static_cast<double>(m));
    y = y - 1.0L + m * wide_exp(-y);
    return y + e * std::numbers::ln2_v<long double>;
}

#endif

}  // namespace numerics::detail
