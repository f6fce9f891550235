// The Darstellung as a constant of the kernels (the formula itself is shown_value in
// lane_steps.h).
#pragma once

#include <type_traits>

#include "numerics/tables.h"

namespace numerics::kernels {

// Calls run with the Darstellung as a std::integral_constant, so that the loops it starts hold no
// switch.
template <typename Run>
[[gnu::always_inline]] inline void with_darstellung(Darstellung darstellung, Run run) {
    using D = Darstellung;
    switch (darstellung) {
        case D::psi_squared:
            return run(std::integral_constant<D, D::psi_squared>{});
        case D::r_psi_squared:
            return run(std::integral_constant<D, D::r_psi_squared>{});
        case D::r_squared_psi_squared:
            return run(std::integral_constant<D, D::r_squared_psi_squared>{});
        default:
            return run(std::integral_constant<D, D::psi>{});
    }
}

}  // namespace numerics::kernels
