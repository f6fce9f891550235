// The fit of the arc tangent that the kernels estimate polar angles with (see lane_steps.h): cheap
// estimates that the kernels then prove or leave to the exact way.
#pragma once

#include <array>

namespace numerics::kernels {

// 1440·atan(t)/π for 0 <= t <= 1 as t·P(t²) with these coefficients of P, lowest first: a
// near-minimax fit that stays within arctangent_error of it (measured in long double on two
// million points of [0, 1]).
constexpr std::array<double, 7> arctangent_coefficients = {
    458.36445381862285, -152.71556630330525, 90.79233752048862, -60.657158403939434,
    36.49676777659541,  -15.403003731972248, 3.1222826939252};
constexpr double arctangent_error = 1.2e-4;

}  // namespace numerics::kernels
