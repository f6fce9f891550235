// The shown quantity of a point from ψ, the sum over the terms, and its distance r: the one place
// that says what each Darstellung is.
#pragma once

#include <type_traits>

#include "numerics/tables.h"

// The templates take four lanes too, always inlined into code built for AVX2, so the warning
// about passing those without AVX does not apply.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace numerics::kernels {

// ψ, ψ², r·ψ² or (r·ψ)², in these operations, for a double or a vector of them.
template <Darstellung darstellung, typename Number>
[[gnu::always_inline]] inline Number shown_value(Number psi, Number r) {
    if constexpr (darstellung == Darstellung::psi_squared) return psi * psi;
    if constexpr (darstellung == Darstellung::r_psi_squared) return r * (psi * psi);
    if constexpr (darstellung == Darstellung::r_squared_psi_squared) return (r * psi) * (r * psi);
    (void)r;
    return psi;
}

template <typename Number>
[[gnu::always_inline]] inline Number shown_value(Darstellung darstellung, Number psi, Number r) {
    switch (darstellung) {
        case Darstellung::psi:
            return shown_value<Darstellung::psi>(psi, r);
        case Darstellung::psi_squared:
            return shown_value<Darstellung::psi_squared>(psi, r);
        case Darstellung::r_psi_squared:
            return shown_value<Darstellung::r_psi_squared>(psi, r);
        case Darstellung::r_squared_psi_squared:
            return shown_value<Darstellung::r_squared_psi_squared>(psi, r);
    }
    return psi;
}

// Calls run with the Darstellung as a constant, so that the loops it starts hold no switch.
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

#pragma GCC diagnostic pop
