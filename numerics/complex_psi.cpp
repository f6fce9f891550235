// Complex and real wave functions at points of space from the program's own R_nl and Θ_lm, and
// superpositions of them.
#include "numerics/complex_psi.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include "numerics/angular.h"
#include "numerics/detail/wide_math.h"
#include "numerics/radial.h"
#include "numerics/zustand.h"

namespace numerics {

namespace {

bool is_valid_term(const ComplexTerm& term) {
    return term_fault(Zustand{0.0, term.n, term.l, term.m}) == TermFault::none;
}

bool is_valid_charge(int z) {
    return z >= 1 && z <= max_nuclear_charge;
}

// √(u² + v²), by the plain sum where it neither overflows nor loses digits below the normal
// doubles, so that √(x²) is |x| exactly; hypot otherwise.
double root_of_squares(double u, double v) {
    constexpr double smallest = 0x1p-500, largest = 0x1p500;
    const double sum = u * u + v * v;
    if (sum > smallest && sum < largest) return std::sqrt(sum);
    return std::hypot(u, v);
}

// A complex number as two doubles, multiplied without the library's checks for infinities, which
// the unit-modulus phases never meet.
struct Phase {
    double re = 1.0;
    double im = 0.0;
};

Phase times(Phase p, Phase q) {
    return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re};
}

}  // namespace

StateFault state_fault(const ComplexState& state) {
    using Kind = StateFault::Kind;
    if (state.terms.empty()) return {Kind::no_terms};
    if (state.terms.size() > std::size_t{max_complex_terms}) return {Kind::too_many_terms};
    if (!is_valid_charge(state.nuclear_charge)) return {Kind::nuclear_charge};
    bool any_nonzero = false;
    for (std::size_t k = 0; k < state.terms.size(); ++k) {
        const ComplexTerm& term = state.terms[k];
        const int number = static_cast<int>(k) + 1;
        const TermFault fault = term_fault(Zustand{0.0, term.n, term.l, term.m});
        if (fault != TermFault::none) return {Kind::quantum_numbers, number, fault};
        if (!std::isfinite(term.coefficient.real()) || !std::isfinite(term.coefficient.imag()))
            return {Kind::coefficient, number};
        any_nonzero |= term.coefficient != 0.0;
    }
    if (!any_nonzero) return {Kind::all_coefficients_zero};
    return {};
}

bool normalise_complex_coefficients(std::span<ComplexTerm> terms) {
    double sum = 0, largest = 0;
    for (const ComplexTerm& term : terms) {
        const double re = term.coefficient.real(), im = term.coefficient.imag();
        sum += re * re + im * im;
        largest = std::max({largest, std::fabs(re), std::fabs(im)});
    }
    if (largest == 0) return false;
    double root = std::sqrt(sum);
    // Where the squares overflow or underflow, the sum is taken of the coefficients over the
    // largest part; otherwise as the program sums its lists.
    if (!std::isfinite(root) || sum < 1e-280) {
        double scaled = 0;
        for (const ComplexTerm& term : terms) {
            const double re = term.coefficient.real() / largest;
            const double im = term.coefficient.imag() / largest;
            scaled += re * re + im * im;
        }
        root = largest * std::sqrt(scaled);
    }
    if (!(root > 0) || !std::isfinite(root)) return false;
    for (ComplexTerm& term : terms) term.coefficient /= root;
    return true;
}

std::complex<double> complex_psi(std::int16_t n, std::int16_t l, std::int16_t m, double x, double y,
                                 double z, Basis basis) {
    const ComplexTerm term{1.0, n, l, m};
    if (!is_valid_term(term)) return 0.0;
    return state_value(prepare_state(ComplexState{{term}, basis, 1}), x, y, z);
}

PreparedState prepare_state(const ComplexState& state) {
    PreparedState prepared;
    prepared.basis = state.basis;
    prepared.nuclear_charge = state.nuclear_charge;
    if (!is_valid_charge(state.nuclear_charge)) return prepared;
    const double z = state.nuclear_charge;
    prepared.charge_factor = z * std::sqrt(z);
    for (const ComplexTerm& term : state.terms) {
        if (!is_valid_term(term)) continue;
        if (prepared.terms.size() == std::size_t{max_complex_terms}) break;
        const auto order = static_cast<std::int16_t>(std::abs(term.m));
        PreparedState::Term t{term.coefficient, term.m, 0, 0};
        // The preparations already made for this (n, l) or (l, |m|), or new ones.
        t.radial = prepared.radial.size();
        for (std::size_t k = 0; k < prepared.radial.size(); ++k)
            if (prepared.radial[k].n == term.n && prepared.radial[k].l == term.l) t.radial = k;
        if (t.radial == prepared.radial.size())
            prepared.radial.push_back(radial_preparation_of(term.n, term.l));
        t.angular = prepared.angular.size();
        for (std::size_t k = 0; k < prepared.angular.size(); ++k)
            if (prepared.angular[k].l == term.l && prepared.angular[k].m == -order) t.angular = k;
        if (t.angular == prepared.angular.size())
            prepared.angular.push_back(
                angular_preparation_of(term.l, static_cast<std::int16_t>(-order)));
        prepared.terms.push_back(t);
        if (order > prepared.largest_order) prepared.largest_order = order;
    }
    return prepared;
}

std::complex<double> state_value(const PreparedState& state, double x, double y, double z) {
    constexpr double sqrt2 = std::numbers::sqrt2;
    if (state.terms.empty()) return 0.0;
    if (std::isnan(x) || std::isnan(y) || std::isnan(z)) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // The distance from the axis and from the nucleus, the polar angle in [0, π] (the negative z
    // axis is -π, as polar_angle gives it), and e^(iφ).
    const double axis_distance = root_of_squares(x, y);
    const double r = root_of_squares(axis_distance, z);
    const double theta = polar_angle(z, axis_distance);
    const detail::wide cos_theta = detail::wide_cos(theta), sin_theta = detail::wide_sin(theta);
    Phase unit;
    if (axis_distance > 0.0 && std::isfinite(axis_distance))
        unit = {x / axis_distance, y / axis_distance};

    // e^(ikφ) for k = 0 ... largest |m|, by repeated products.
    Phase powers[max_n];
    powers[0] = Phase{};
    for (int k = 1; k <= state.largest_order; ++k) powers[k] = times(powers[k - 1], unit);

    // Each distinct R and Θ̄ once; at most 16 of each.
    double radial[max_complex_terms], angular[max_complex_terms];
    const double scaled_r = state.nuclear_charge * r;
    for (std::size_t k = 0; k < state.radial.size(); ++k)
        radial[k] = prepared_radial_value(state.radial[k], scaled_r);
    for (std::size_t k = 0; k < state.angular.size(); ++k)
        angular[k] = prepared_angular_value(state.angular[k], cos_theta, sin_theta);

    double re = 0.0, im = 0.0;
    for (const PreparedState::Term& term : state.terms) {
        const int order = std::abs(term.m);
        // Θ_lm = Θ̄ with (-1)^m for odd positive m, negated exactly.
        double theta_factor = angular[term.angular];
        Phase phase = powers[order];
        if (state.basis == Basis::complex) {
            if (term.m > 0 && order % 2 == 1) theta_factor = -theta_factor;
            if (term.m < 0) phase.im = -phase.im;
        } else if (term.m > 0) {
            theta_factor *= sqrt2;
            phase = {phase.re, 0.0};
        } else if (term.m < 0) {
            theta_factor *= sqrt2;
            phase = {phase.im, 0.0};
        }
        const double magnitude = radial[term.radial] * theta_factor;
        const double psi_re = magnitude * phase.re, psi_im = magnitude * phase.im;
        const double c_re = term.coefficient.real(), c_im = term.coefficient.imag();
        re += c_re * psi_re - c_im * psi_im;
        im += c_re * psi_im + c_im * psi_re;
    }
    return {state.charge_factor * re, state.charge_factor * im};
}

void state_values(const PreparedState& state, std::span<const double> x, std::span<const double> y,
                  std::span<const double> z, std::span<std::complex<double>> values) {
    for (std::size_t k = 0; k < values.size() && k < x.size() && k < y.size() && k < z.size(); ++k)
        values[k] = state_value(state, x[k], y[k], z[k]);
}

}  // namespace numerics
