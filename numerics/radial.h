// The normalised radial functions R_nl(r) of the hydrogen atom, r in Bohr radii.
#pragma once

#include <cstdint>

namespace numerics {

// What prepare_radial leaves for radial_value: the (n, l) it was made for and the logarithm of the
// normalisation constant. One instance for the whole program; it holds the last term prepared.
struct RadialPreparation {
    std::int16_t n = 0;
    std::int16_t l = 0;
    bool ready = false;
    long double log_norm = 0.0L;
};

extern RadialPreparation radial_preparation;

// Prepares the evaluation of R_nl; an (n, l) that no valid term has prepares nothing.
void prepare_radial(std::int16_t n, std::int16_t l);

// R_nl(r) with the normalisation that makes the integral of R² r² over r equal to 1. The value is
// exactly 0 where the polynomial part R·e^(r/n) is below 1e-32 in magnitude (so R_nl(0) = 0 for
// l >= 1), for an (n, l) outside 1 <= n <= 50, 0 <= l < n, and at r = ±infinity. R depends on the
// distance only, so a negative r gives the value at -r. An (n, l) other than the prepared one is
// prepared first.
double radial_value(std::int16_t n, std::int16_t l, double r);

}  // namespace numerics
