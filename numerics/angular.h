// The angular factor Θ_lm(θ) of the hydrogen eigenfunctions in the picture plane, and the signed
// polar angle of a point of that plane.
#pragma once

#include <array>
#include <cstdint>

#include "numerics/detail/wide_math.h"

namespace numerics {

// Enough for every l up to 49 and its recurrence coefficients indexed by degree.
constexpr int angular_coefficient_slots = 51;

// What prepare_angular leaves for angular_value: the (l, m) it was made for, the start value of the
// recurrence and its coefficients. One instance for the whole program; it holds the last term
// prepared.
struct AngularPreparation {
    std::int16_t l = 0;
    std::int16_t m = 0;
    bool ready = false;
    // Θ for degree l = |m| divided by sin^|m| θ, sign s(m) included.
    detail::wide start = 0.0;
    // Θ_L = growth[L]·cos θ·Θ_(L-1) - damping[L]·Θ_(L-2), for L = |m| + 1 ... l.
    std::array<detail::wide, angular_coefficient_slots> growth{};
    std::array<detail::wide, angular_coefficient_slots> damping{};
};

extern AngularPreparation angular_preparation;

// Prepares the evaluation of Θ_lm; an (l, m) with l outside 0 to 49 or |m| > l prepares nothing.
void prepare_angular(std::int16_t l, std::int16_t m);
// The same preparation, returned instead of kept, for evaluations on several threads.
AngularPreparation angular_preparation_of(std::int16_t l, std::int16_t m);

// Θ_lm(θ) = N_lm·s(m)·sin^|m|(θ)·P_l^(|m|)(cos θ), where P_l^(|m|) is the |m|-th derivative of the
// Legendre polynomial, N_lm = √((2l + 1)/(4π)·(l - |m|)!/(l + |m|)!) and s(m) = -1 for odd positive
// m. For θ >= 0 this is Y_lm(θ, 0); a negative θ is the angle |θ| in the half-plane φ = π. An
// invalid (l, m) gives 0; an (l, m) other than the prepared one is prepared first.
double angular_value(std::int16_t l, std::int16_t m, double theta);

// Θ of the given preparation from cos θ and sin θ in wide arithmetic, as angular_value forms it,
// reading nothing else; 0 when nothing is prepared. The tables take the sine and cosine of their
// angles from one shared table.
double prepared_angular_value(const AngularPreparation& preparation, detail::wide cos_theta,
                              detail::wide sin_theta);

// The angle of the point (a, b), from the positive a axis (the polar axis) towards the positive b
// axis, in [-π, π); the origin has π/2.
double polar_angle(double a, double b);

}  // namespace numerics
