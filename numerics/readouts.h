// What a legend reads out of a state of a hydrogen-like ion: its energy, ⟨r⟩ and ⟨r²⟩, its nodes
// and the probability of finding the electron within a radius; for one eigenstate and for a
// superposition of terms with complex coefficients.
#pragma once

#include <complex>
#include <cstdint>
#include <span>

#include "numerics/complex_psi.h"

namespace numerics {

// The most terms a superposition may have.
constexpr int max_readout_terms = max_complex_terms;
// The nuclear charges Z of the ions, hydrogen to uranium.
constexpr int lowest_charge = 1;
constexpr int highest_charge = max_nuclear_charge;
// 1 hartree in electron volts (CODATA 2018).
constexpr double electron_volts_per_hartree = 27.211386245988;

// One term c·ψ(n, l, m) of a superposition, ψ in the complex basis (angular factor e^(imφ)).
using ReadoutTerm = ComplexTerm;

// The first thing that keeps state_readouts from reading a list of terms out: no terms or more than
// 16, a charge outside 1 to 92, a term whose quantum numbers break 1 <= n <= 50, 0 <= l < n and
// |m| <= l, a coefficient that is not finite, or coefficients that are all 0 (no state at all).
enum class ReadoutFault { none, term_count, charge, quantum_numbers, coefficient, all_zero };
struct ReadoutCheck {
    ReadoutFault fault = ReadoutFault::none;
    int term = 0;  // the term at fault, counted from 1, for quantum_numbers and coefficient
};
ReadoutCheck readout_check(std::span<const ReadoutTerm> terms, int charge);

// The closed forms for the eigenstate (n, l) of charge Z: the energy -Z²/(2n²) in hartree, ⟨r⟩ =
// (3n² - l(l + 1))/(2Z) in a0 and ⟨r²⟩ = n²(5n² + 1 - 3l(l + 1))/(2Z²) in a0². The quantum numbers
// are not checked.
double eigenstate_energy_hartree(int n, int charge);
double eigenstate_mean_radius_a0(int n, int l, int charge);
double eigenstate_mean_square_radius_a0(int n, int l, int charge);
// The nodes of the eigenstate: spheres (n - l - 1) and, for the angular part, l cones or planes.
int radial_node_count(int n, int l);
int angular_node_count(int l);

// The probability that the electron of the eigenstate (n, l) of charge Z lies within radius_a0:
// ∫₀^ρ R² r² dr, by quadrature to 1e-12 of the program's radial functions. 0 for a radius of 0 or
// below, NaN for a NaN radius or invalid (n, l), 1 to the quadrature's accuracy for a radius past
// the state's reach.
double eigenstate_probability_within(int n, int l, int charge, double radius_a0);

// ∫₀^∞ R_nl R_n'l r^power dr for Z = 1 (in a0^(power - 2)), by the quadrature of the readouts; NaN
// for invalid (n, l) or (n', l). For n = n' and powers 3 and 4 these are ⟨r⟩ and ⟨r²⟩.
double radial_integral(int n, int n_prime, int l, int power);
// The same between states of different l, ∫₀^∞ R_nl R_n'l' r^power dr, as the dipole matrix
// elements need; NaN for invalid (n, l) or (n', l').
double radial_integral_between(int n, int l, int n_prime, int l_prime, int power);

// The readouts of the state Σ c_k ψ_k divided by its norm, so that a list with a term twice counts
// it as one term of the summed coefficient; for distinct terms this is the list normalised as the
// pictures normalise theirs.
struct Readouts {
    double energy_hartree = 0.0;  // the mean energy Σ |c_k|² E_k
    double energy_ev = 0.0;
    double mean_radius_a0 = 0.0;         // ⟨r⟩
    double mean_square_radius_a0 = 0.0;  // ⟨r²⟩, in a0²
    double probability_within = 0.0;     // of finding the electron within the radius given
    // True when every term of a coefficient other than 0 has the same (n, l, m): only then do
    // the node counts mean something (they are 0 otherwise).
    bool eigenstate = false;
    int radial_nodes = 0;
    int angular_nodes = 0;
};

// The readouts of terms that readout_check passes, for charge Z and the picture's radius in a0.
// Cross terms between terms of the same l and m (all others vanish by the orthogonality of the
// angular parts) come from quadrature of R_nl R_n'l r^k; a list that does not pass gives NaN
// throughout.
Readouts state_readouts(std::span<const ReadoutTerm> terms, int charge, double radius_a0);

}  // namespace numerics
