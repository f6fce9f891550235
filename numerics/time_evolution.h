// A superposition in time: each term turns with its own energy, ψ(t) = Σ c_k ψ_k e^(-i E_k t),
// E_k = -Z²/(2 n_k²) hartree, t in atomic units of time. The periods after which the picture comes
// back, the coefficients and plane tables at a time, and <z>(t) and <r>(t) from matrix elements.
#pragma once

#include <complex>
#include <optional>
#include <span>
#include <vector>

#include "numerics/complex_psi.h"
#include "numerics/plane_tables.h"

namespace numerics {

// One atomic unit of time, ħ/E_h, in femtoseconds (CODATA 2018).
constexpr double femtoseconds_per_atomic_time = 2.4188843265857e-2;

// The energy of each term of the state in hartree, in the terms' order; a real orbital has the
// energy of its n as the complex ones do.
std::vector<double> term_energies(const ComplexState& state);

// The state at time t: each coefficient turned by e^(-i E_k t).
ComplexState state_at(const ComplexState& state, double t);

// The plane tables of the state (made by plane_tables from prepare_state of a state that
// state_fault passes) at time t: each term's coefficient at 0 turned by e^(-i E_k t). Nothing but
// the terms' coefficients changes, so one set of tables serves every frame.
void set_plane_tables_time(PlaneTables& tables, std::span<const std::complex<double>> at_zero,
                           std::span<const double> energies, double t);

// The periods of a picture of the state, in atomic units of time. A density (|ψ|² and what is made
// of it) turns with the differences of the energies: the beats 2π/|E_j - E_k|; ψ itself (its real
// part, its phase) also with each energy: 2π/|E_k|. slowest is the longest of these periods, 0 when
// there is none (one energy and a density: the picture stands still). common is the least time
// after which every term is back in step, whole multiples of every period above; it always exists,
// the energies being rational, but is left out when the least common multiple of the n² passes
// 2^53 (it is then absurdly long anyway).
struct PicturePeriods {
    double slowest_au = 0.0;
    std::optional<double> common_au{};
};
PicturePeriods picture_periods(const ComplexState& state, bool with_global_phase);

// The terms of the state in the complex basis, each (n, l, m) once: a real orbital is the sum of
// the two complex ones of its |m| (complex_psi.h gives the combinations). Coefficients unchanged
// in size, not normalised.
std::vector<ComplexTerm> complex_basis_terms(const ComplexState& state);

// What <z>(t) and <r>(t) of a state need, worked out once: the terms in the complex basis, their
// energies and the matrix elements <j|z|k> and <j|r|k> (in a0, for the state's charge), row by row.
struct TimeMoments {
    std::vector<ComplexTerm> terms{};
    std::vector<double> energies{};
    std::vector<double> z{};
    std::vector<double> r{};
    double norm = 0.0;  // Σ |c_k|²
};
TimeMoments time_moments(const ComplexState& state);

// <z> and <r> in a0 of the normalised state at time t: Σ_jk conj(c_j) c_k e^(i(E_j - E_k)t) <j|O|k>
// over the norm.
struct TimeReadouts {
    double mean_z_a0 = 0.0;
    double mean_r_a0 = 0.0;
};
TimeReadouts time_readouts(const TimeMoments& moments, double t);

}  // namespace numerics
