// The hydrogen wave functions as complex values at any point of space, in the complex basis or in
// the real basis chemists use, for hydrogen-like ions of charge Z, and superpositions of them with
// complex coefficients.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "numerics/angular.h"
#include "numerics/radial.h"
#include "numerics/zustand.h"

namespace numerics {

// The phase convention. In the complex basis
//     ψ_nlm(r, θ, φ) = R_nl(r)·Θ_lm(θ)·e^(imφ),
// R_nl of radial.h and Θ_lm of angular.h, which holds the whole sphere's 1/√(4π) already
// (Θ_lm(θ) = Y_lm(θ, 0)), so no further 1/√(2π) belongs to e^(imφ). Θ_lm carries (-1)^m for m > 0
// and no sign for m < 0: that is the Condon–Shortley phase, and ψ_nlm = R_nl·Y_lm with Y_lm as
// most textbooks, mpmath and scipy define it; ψ_n,l,-m = (-1)^m·conj(ψ_nlm). In the program's
// picture plane, (a, b) = (z, x) at y = 0, the real part is exactly radial_value·angular_value.
//
// In the real basis, with M = |m| and Θ̄ = Θ_l,-M = N_lM·sin^M θ·P_l^(M)(cos θ) (no sign):
//     m = 0:  ψ_nl0,
//     m > 0:  ψ_cos = (ψ_n,l,-M + (-1)^M·ψ_n,l,M)/√2     = √2·R_nl·Θ̄·cos Mφ,
//     m < 0:  ψ_sin = i·(ψ_n,l,-M - (-1)^M·ψ_n,l,M)/√2   = √2·R_nl·Θ̄·sin Mφ,
// both with the positive sign, so that 2p_x is positive on the positive x axis and 2p_y on the
// positive y axis.
enum class Basis : std::int8_t { complex, real };

// A superposition has at most this many terms.
constexpr int max_complex_terms = 16;
// The charges of the hydrogen-like ions, 1 (hydrogen) to 92.
constexpr int max_nuclear_charge = 92;

// One term c·ψ(n, l, m) of a superposition.
struct ComplexTerm {
    std::complex<double> coefficient = 1.0;
    std::int16_t n = 0;
    std::int16_t l = 0;
    std::int16_t m = 0;
};

// A superposition of terms in one basis, for a nucleus of charge Z: ψ_Z(r) = Z^(3/2)·ψ_1(Z·r),
// lengths scaled by 1/Z. Points are given in Bohr radii a0 whatever Z is.
struct ComplexState {
    std::vector<ComplexTerm> terms{};
    Basis basis = Basis::complex;
    int nuclear_charge = 1;
};

// The first fault of a state, in this order: no terms, more than 16, a charge outside 1 to 92, the
// first term (counted from 1) with a quantum number out of range (term_fault of zustand.h) or a
// coefficient that is not finite, and all coefficients 0.
struct StateFault {
    enum class Kind : std::int8_t {
        none,
        no_terms,
        too_many_terms,
        nuclear_charge,
        quantum_numbers,
        coefficient,
        all_coefficients_zero
    };
    Kind kind = Kind::none;
    int term = 0;  // for quantum_numbers and coefficient
    TermFault quantum_number = TermFault::none;
};
StateFault state_fault(const ComplexState& state);

// Divides the coefficients by the root of the sum of their squared magnitudes, as the superposition
// picture normalises its list; when that root is 0 (all coefficients 0, or no terms) nothing
// changes and the result is false.
bool normalise_complex_coefficients(std::span<ComplexTerm> terms);

// ψ_nlm at the point (x, y, z) in a0, hydrogen (Z = 1), in the given basis; 0 for an (n, l, m)
// that term_fault does not accept.
std::complex<double> complex_psi(std::int16_t n, std::int16_t l, std::int16_t m, double x, double y,
                                 double z, Basis basis = Basis::complex);

// What state_value needs of a state, prepared once for many points. The radial and angular
// preparations are shared by terms of the same (n, l) and the same (l, |m|).
struct PreparedState {
    struct Term {
        std::complex<double> coefficient = 0.0;
        std::int16_t m = 0;
        std::size_t radial = 0;   // into radial
        std::size_t angular = 0;  // into angular, prepared for (l, -|m|)
    };
    std::vector<Term> terms{};
    std::vector<RadialPreparation> radial{};
    std::vector<AngularPreparation> angular{};
    Basis basis = Basis::complex;
    int nuclear_charge = 1;
    double charge_factor = 1.0;  // Z^(3/2)
    int largest_order = 0;       // the largest |m| of the terms
};

// The preparation of a state; terms that term_fault does not accept, those after the 16th accepted
// one, and all terms of a charge outside 1 to 92 contribute nothing.
PreparedState prepare_state(const ComplexState& state);

// ψ of the state at (x, y, z) in a0: the sum of c·ψ over the terms, in their order. r is
// √((x² + y²) + z²), θ = polar_angle(z, √(x² + y²)) and e^(iφ) = (x + iy)/√(x² + y²), taken as 1
// on the z axis; its powers are products, so they are exact on the axes. NaN in, NaN out.
std::complex<double> state_value(const PreparedState& state, double x, double y, double z);

// state_value at the points (x[k], y[k], z[k]) into values[k]; all spans hold as many entries.
void state_values(const PreparedState& state, std::span<const double> x, std::span<const double> y,
                  std::span<const double> z, std::span<std::complex<double>> values);

}  // namespace numerics
