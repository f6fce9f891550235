// The readouts of a state: closed forms for an eigenstate, Gauss-Legendre quadrature of the radial
// functions for the probability within a radius and for the cross terms of a superposition.
#include "numerics/readouts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "numerics/radial.h"
#include "numerics/zustand.h"

namespace numerics {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// Points of the Gauss-Legendre rule on each piece.
constexpr int gauss_points = 16;

struct GaussRule {
    std::array<double, gauss_points> nodes{};  // on [-1, 1]
    std::array<double, gauss_points> weights{};
};

// The roots of the Legendre polynomial P_16 by Newton's method from the usual first guesses, and
// the weights 2/((1 - x²)·P'(x)²), in long double so that the doubles come out rounded once.
GaussRule make_gauss_rule() {
    GaussRule rule;
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int i = 0; i < gauss_points; ++i) {
        long double x = std::cos(pi * (i + 0.75L) / (gauss_points + 0.5L));
        long double derivative = 0;
        for (int iteration = 0; iteration < 100; ++iteration) {
            long double p0 = 1, p1 = x;
            for (int k = 2; k <= gauss_points; ++k) {
                const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            derivative = gauss_points * (x * p1 - p0) / (x * x - 1);
            const long double step = p1 / derivative;
            x -= step;
            if (std::fabs(step) < 1e-19L) break;
        }
        rule.nodes[static_cast<std::size_t>(i)] = static_cast<double>(x);
        rule.weights[static_cast<std::size_t>(i)] =
            static_cast<double>(2 / ((1 - x * x) * derivative * derivative));
    }
    return rule;
}

const GaussRule& gauss_rule() {
    static const GaussRule rule = make_gauss_rule();
    return rule;
}

// The integrals run over x = √r, in which the radial functions oscillate at most about once per
// unit (their wavelength grows as √r); 16 points on pieces one unit of x wide leave errors far
// below 1e-12.
constexpr double widest_piece_x = 1.0;

// Past 2n² + 40n + 40 (for Z = 1) even R² r⁴ of every state up to n has fallen below 1e-30 of its
// peak: the radial functions decay as e^(-r/n) beyond the classical turning point, at most 2n².
double reach_a0(int highest_n) {
    return 2.0 * highest_n * highest_n + 40.0 * highest_n + 40.0;
}

// The quadrature points of [0, end] in r, with their weights for dr.
struct QuadraturePoints {
    std::vector<double> r;
    std::vector<double> weight;
};

QuadraturePoints quadrature_points(double end) {
    QuadraturePoints points;
    if (!(end > 0)) return points;
    const GaussRule& rule = gauss_rule();
    const double end_x = std::sqrt(end);
    const int pieces = std::max(1, static_cast<int>(std::ceil(end_x / widest_piece_x)));
    const double width = end_x / pieces;
    points.r.reserve(static_cast<std::size_t>(pieces * gauss_points));
    points.weight.reserve(points.r.capacity());
    for (int piece = 0; piece < pieces; ++piece) {
        for (int i = 0; i < gauss_points; ++i) {
            const double x = width * (piece + 0.5 + 0.5 * rule.nodes[static_cast<std::size_t>(i)]);
            points.r.push_back(x * x);
            // dr = 2x dx.
            points.weight.push_back(width * 0.5 * rule.weights[static_cast<std::size_t>(i)] * 2 *
                                    x);
        }
    }
    return points;
}

// R_nl (Z = 1) at the points.
std::vector<double> radial_values(int n, int l, const QuadraturePoints& points) {
    const RadialPreparation preparation =
        radial_preparation_of(static_cast<std::int16_t>(n), static_cast<std::int16_t>(l));
    std::vector<double> values(points.r.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = prepared_radial_value(preparation, points.r[i]);
    return values;
}

// ∫ R_a R_b r^power dr over the points.
double integral_over(const QuadraturePoints& points, const std::vector<double>& a,
                     const std::vector<double>& b, int power) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += points.weight[i] * a[i] * b[i] * std::pow(points.r[i], power);
    return sum;
}

// The end of the probability's integral for Z = 1: the scaled radius, held to the states' reach.
double probability_end(double scaled_radius, int highest_n) {
    return std::min(scaled_radius, reach_a0(highest_n));
}

bool charge_is_valid(int charge) {
    return charge >= lowest_charge && charge <= highest_charge;
}

// The terms with the same (n, l, m) added up, those that add up to 0 left out.
std::vector<ReadoutTerm> distinct_terms(std::span<const ReadoutTerm> terms) {
    std::vector<ReadoutTerm> distinct;
    for (const ReadoutTerm& term : terms) {
        auto same = std::find_if(distinct.begin(), distinct.end(), [&](const ReadoutTerm& d) {
            return d.n == term.n && d.l == term.l && d.m == term.m;
        });
        if (same == distinct.end())
            distinct.push_back(term);
        else
            same->coefficient += term.coefficient;
    }
    std::erase_if(distinct, [](const ReadoutTerm& d) { return d.coefficient == 0.0; });
    return distinct;
}

}  // namespace

ReadoutCheck readout_check(std::span<const ReadoutTerm> terms, int charge) {
    if (terms.empty() || terms.size() > static_cast<std::size_t>(max_readout_terms))
        return {ReadoutFault::term_count, 0};
    if (!charge_is_valid(charge)) return {ReadoutFault::charge, 0};
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const ReadoutTerm& term = terms[k];
        if (!zustand_is_valid(Zustand{0.0, term.n, term.l, term.m}))
            return {ReadoutFault::quantum_numbers, static_cast<int>(k + 1)};
        if (!std::isfinite(term.coefficient.real()) || !std::isfinite(term.coefficient.imag()))
            return {ReadoutFault::coefficient, static_cast<int>(k + 1)};
    }
    if (distinct_terms(terms).empty()) return {ReadoutFault::all_zero, 0};
    return {};
}

double eigenstate_energy_hartree(int n, int charge) {
    return -static_cast<double>(charge) * charge / (2.0 * n * n);
}

double eigenstate_mean_radius_a0(int n, int l, int charge) {
    return (3.0 * n * n - l * (l + 1.0)) / (2.0 * charge);
}

double eigenstate_mean_square_radius_a0(int n, int l, int charge) {
    return n * n * (5.0 * n * n + 1.0 - 3.0 * l * (l + 1.0)) / (2.0 * charge * charge);
}

int radial_node_count(int n, int l) {
    return n - l - 1;
}

int angular_node_count(int l) {
    return l;
}

double eigenstate_probability_within(int n, int l, int charge, double radius_a0) {
    const ReadoutTerm term{1.0, static_cast<std::int16_t>(n), static_cast<std::int16_t>(l), 0};
    if (n < 1 || n > max_n || l < 0 || l >= n || !charge_is_valid(charge)) return not_a_number;
    return state_readouts({&term, 1}, charge, radius_a0).probability_within;
}

double radial_integral(int n, int n_prime, int l, int power) {
    if (l < 0 || std::min(n, n_prime) <= l || std::max(n, n_prime) > max_n) return not_a_number;
    const QuadraturePoints points = quadrature_points(reach_a0(std::max(n, n_prime)));
    return integral_over(points, radial_values(n, l, points), radial_values(n_prime, l, points),
                         power);
}

double radial_integral_between(int n, int l, int n_prime, int l_prime, int power) {
    if (l < 0 || l_prime < 0 || n <= l || n_prime <= l_prime || std::max(n, n_prime) > max_n)
        return not_a_number;
    const QuadraturePoints points = quadrature_points(reach_a0(std::max(n, n_prime)));
    return integral_over(points, radial_values(n, l, points),
                         radial_values(n_prime, l_prime, points), power);
}

Readouts state_readouts(std::span<const ReadoutTerm> terms, int charge, double radius_a0) {
    if (readout_check(terms, charge).fault != ReadoutFault::none)
        return {not_a_number, not_a_number, not_a_number, not_a_number, not_a_number, false, 0, 0};
    std::vector<ReadoutTerm> distinct = distinct_terms(terms);
    // The coefficients scaled to at most 1 first, so that neither huge nor tiny ones overflow or
    // underflow in their squares.
    double largest = 0;
    for (const ReadoutTerm& term : distinct)
        largest = std::max(largest, std::abs(term.coefficient));
    for (ReadoutTerm& term : distinct) term.coefficient /= largest;
    int highest_n = 0;
    double norm = 0;
    for (const ReadoutTerm& term : distinct) {
        highest_n = std::max<int>(highest_n, term.n);
        norm += std::norm(term.coefficient);
    }

    // Everything is computed for Z = 1, in lengths Z·r, and scaled at the end.
    const double scaled_radius = radius_a0 * charge;
    const bool radius_is_nan = std::isnan(radius_a0);
    const QuadraturePoints whole = quadrature_points(reach_a0(highest_n));
    const QuadraturePoints within =
        quadrature_points(radius_is_nan ? 0.0 : probability_end(scaled_radius, highest_n));
    std::vector<std::vector<double>> whole_values(distinct.size());
    std::vector<std::vector<double>> within_values(distinct.size());
    for (std::size_t k = 0; k < distinct.size(); ++k)
        within_values[k] = radial_values(distinct[k].n, distinct[k].l, within);

    double energy = 0, radius = 0, square_radius = 0, probability = 0;
    for (std::size_t k = 0; k < distinct.size(); ++k) {
        const ReadoutTerm& a = distinct[k];
        const double weight = std::norm(a.coefficient);
        energy += weight * eigenstate_energy_hartree(a.n, 1);
        radius += weight * eigenstate_mean_radius_a0(a.n, a.l, 1);
        square_radius += weight * eigenstate_mean_square_radius_a0(a.n, a.l, 1);
        probability += weight * integral_over(within, within_values[k], within_values[k], 2);
        for (std::size_t j = k + 1; j < distinct.size(); ++j) {
            const ReadoutTerm& b = distinct[j];
            if (a.l != b.l || a.m != b.m) continue;
            // The pair counts twice, as c_a* c_b and as its conjugate.
            const double cross = 2 * (std::conj(a.coefficient) * b.coefficient).real();
            if (whole_values[k].empty()) whole_values[k] = radial_values(a.n, a.l, whole);
            if (whole_values[j].empty()) whole_values[j] = radial_values(b.n, b.l, whole);
            radius += cross * integral_over(whole, whole_values[k], whole_values[j], 3);
            square_radius += cross * integral_over(whole, whole_values[k], whole_values[j], 4);
            probability += cross * integral_over(within, within_values[k], within_values[j], 2);
        }
    }

    Readouts readouts;
    readouts.energy_hartree = energy / norm * charge * charge;
    readouts.energy_ev = readouts.energy_hartree * electron_volts_per_hartree;
    readouts.mean_radius_a0 = radius / norm / charge;
    readouts.mean_square_radius_a0 = square_radius / norm / (static_cast<double>(charge) * charge);
    readouts.probability_within = radius_is_nan ? not_a_number : probability / norm;
    readouts.eigenstate = distinct.size() == 1;
    if (readouts.eigenstate) {
        readouts.radial_nodes = radial_node_count(distinct[0].n, distinct[0].l);
        readouts.angular_nodes = angular_node_count(distinct[0].l);
    }
    return readouts;
}

}  // namespace numerics
