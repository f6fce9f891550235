// The polar angle of a point in angular positions (1440·θ/π, the units of the angular table's
// index), from a polynomial for the arc tangent: cheap estimates that the kernels then prove or
// leave to the exact way.
#pragma once

#include <array>
#include <type_traits>

#include "numerics/kernels/lanes.h"
#include "numerics/tables.h"

// The templates take four lanes too, always inlined into code built for AVX2, so the warning
// about passing those without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace numerics::kernels {

// The angular position 1440·atan(t)/π for 0 <= t <= 1 as t·P(t²), a near-minimax fit that stays
// within 1.2e-4 of it (measured in long double on two million points of [0, 1]).
constexpr std::array<double, 7> arctangent_coefficients = {
    458.36445381862285, -152.71556630330525, 90.79233752048862, -60.657158403939434,
    36.49676777659541,  -15.403003731972248, 3.1222826939252};
constexpr double arctangent_error = 1.2e-4;

constexpr double half_turn = angular_steps_per_pi;
constexpr double quarter_turn = angular_steps_per_pi / 2;

// The polynomial in u = t², its terms paired as c0 + c1·u + (c2 + c3·u)·u² + (c4 + c5·u +
// c6·u²)·u⁴, which needs fewer steps one after the other than Horner's rule. Number is a double or
// a vector of them.
template <typename Number>
[[gnu::always_inline]] inline Number arctangent_position(Number t) {
    constexpr auto& c = arctangent_coefficients;
    const Number u = t * t;
    const Number u2 = u * u;
    const Number u4 = u2 * u2;
    const Number low = (c[0] + c[1] * u) + (c[2] + c[3] * u) * u2;
    const Number high = (c[4] + c[5] * u) + c[6] * u2;
    return t * (low + high * u4);
}

// The angular position of the point (a, b) off both axes, from arctangent = arctangent_position(t)
// with t the smaller of |a| and |b| over the larger; near_a_axis holds where |b| <= |a|.
// b_positive is a mask, or one bool for a line of points that share b.
template <typename Number, typename Mask, typename BPositive>
[[gnu::always_inline]] inline Number angular_position(Number a, BPositive b_positive,
                                                      Number arctangent, Mask near_a_axis) {
    using lanes::blend;
    const Number phi = blend(near_a_axis, arctangent, quarter_turn - arctangent);
    const auto a_positive = a > 0.0;
    const Number upper = blend(a_positive, phi, half_turn - phi);
    const Number lower = blend(a_positive, -phi, phi - half_turn);
    if constexpr (std::is_same_v<BPositive, bool>)
        return b_positive ? upper : lower;
    else
        return blend(b_positive, upper, lower);
}

}  // namespace numerics::kernels

#pragma GCC diagnostic pop
