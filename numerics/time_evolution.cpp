// Time evolution of superpositions: turned coefficients, the periods of the picture, and the
// expectation values of z and r from the terms' matrix elements.
#include "numerics/time_evolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>

#include "numerics/readouts.h"

namespace numerics {

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
// The least common multiple of the n² must stay exact in a double for the common period.
constexpr std::uint64_t largest_exact = std::uint64_t{1} << 53;

// <l m|cos θ|l' m> of the spherical harmonics: nonzero for l' = l ± 1 only.
double cosine_element(int l, int l_prime, int m) {
    // Callers pass non-negative l and |m| no larger than either. Since the two l differ by 1,
    // upper is then at least 1 and the divisor below is positive.
    if (std::abs(l - l_prime) != 1) return 0;
    const int upper = std::max(l, l_prime);
    // For l = 0, l' = 1, m = 0, upper is 1 and the element is √(1/(1·3)) = 0.577. Using the larger
    // l makes the result the same for both orders of the pair.
    return std::sqrt(double(upper * upper - m * m) / double((2 * upper - 1) * (2 * upper + 1)));
}

}  // namespace

std::vector<double> term_energies(const ComplexState& state) {
    std::vector<double> energies;
    energies.reserve(state.terms.size());
    for (const ComplexTerm& term : state.terms)
        energies.push_back(eigenstate_energy_hartree(term.n, state.nuclear_charge));
    return energies;
}

ComplexState state_at(const ComplexState& state, double t) {
    // The factors have magnitude 1, so the norm is kept. Time counts from the state handed in, so
    // turning a result by a further t adds the two times.
    ComplexState turned = state;
    const std::vector<double> energies = term_energies(state);
    for (std::size_t k = 0; k < turned.terms.size(); ++k)
        turned.terms[k].coefficient *= std::polar(1.0, -energies[k] * t);
    return turned;
}

void set_plane_tables_time(PlaneTables& tables, std::span<const std::complex<double>> at_zero,
                           std::span<const double> energies, double t) {
    // The shortest of the three lists sets the count; terms beyond it keep the coefficients they
    // had.
    const std::size_t count = std::min({tables.terms.size(), at_zero.size(), energies.size()});
    // Each coefficient is formed afresh from its value at time 0, not from the one in the tables,
    // so calls may come with times in any order and nothing accumulates.
    for (std::size_t k = 0; k < count; ++k)
        tables.terms[k].coefficient = at_zero[k] * std::polar(1.0, -energies[k] * t);
}

PicturePeriods picture_periods(const ComplexState& state, bool with_global_phase) {
    std::vector<std::uint64_t> squares;
    // A term with coefficient 0 does not show and must not add a period.
    for (const ComplexTerm& term : state.terms)
        if (term.coefficient != 0.0)
            squares.push_back(std::uint64_t(term.n) * std::uint64_t(term.n));
    // Terms of equal n turn together and have no beat, so each n² is kept once. Ascending order
    // keeps the energy differences below positive and makes L/squares.front() the largest a_k.
    std::sort(squares.begin(), squares.end());
    squares.erase(std::unique(squares.begin(), squares.end()), squares.end());
    PicturePeriods periods;
    if (squares.empty()) return periods;
    const double z2 = double(state.nuclear_charge) * state.nuclear_charge;
    // The slowest turn: the smallest energy difference, and with the phase the smallest energy.
    double slowest_frequency = 0;
    // 0 stands for no frequency found yet, so a frequency of 0 must never be stored.
    auto consider = [&](double frequency) {
        if (frequency > 0 && (slowest_frequency == 0 || frequency < slowest_frequency))
            slowest_frequency = frequency;
    };
    // With Z = 1 and n = 1 and 2, the beat is 0.5·(1 - 1/4) = 0.375, a period of 16.8. With the
    // global phase, the energy 0.125 of n = 2 is slower and gives 50.3.
    for (std::size_t j = 0; j < squares.size(); ++j) {
        if (with_global_phase) consider(z2 / (2.0 * double(squares[j])));
        for (std::size_t k = j + 1; k < squares.size(); ++k)
            consider(z2 / 2.0 * (1.0 / double(squares[j]) - 1.0 / double(squares[k])));
    }
    // A single energy without the global phase ends here. This also guarantees two different
    // squares below when differences are used, so the divisor cannot stay 0.
    if (slowest_frequency == 0) return periods;
    periods.slowest_au = two_pi / slowest_frequency;
    // With L the least common multiple of the n², E_k = -Z² a_k/(2L) for whole a_k = L/n_k²: every
    // phase is back after 4πL/Z², every difference after 4πL/(Z² g), g the divisor of all a_j -
    // a_k.
    std::uint64_t multiple = 1;
    for (std::uint64_t square : squares) {
        const std::uint64_t factor = square / std::gcd(multiple, square);
        // Comparing by division before multiplying keeps the product from overflowing. On this
        // return slowest_au is already set and common_au stays empty.
        if (multiple > largest_exact / factor) return periods;
        multiple *= factor;
    }
    // gcd(0, x) is x, so 0 is the neutral start. Differences from the first a_k are enough, as
    // every other difference is made of two of them. For n = 1, 2, 3, L is 36, the a_k are 36, 9,
    // 4, the differences 27 and 32, and the divisor 1.
    std::uint64_t divisor = 0;
    if (!with_global_phase)
        for (std::uint64_t square : squares)
            divisor = std::gcd(divisor, multiple / squares.front() - multiple / square);
    else
        divisor = 1;
    periods.common_au = 2 * two_pi * double(multiple) / (z2 * double(divisor));
    return periods;
}

std::vector<ComplexTerm> complex_basis_terms(const ComplexState& state) {
    std::vector<ComplexTerm> terms;
    // The cosine and sine orbitals of one |m| feed the same two complex terms, so equal (n, l, m)
    // are summed here. A sum that cancels to 0 stays in the list.
    auto add = [&terms](std::complex<double> c, std::int16_t n, std::int16_t l, int m) {
        const auto same = std::find_if(terms.begin(), terms.end(), [&](const ComplexTerm& t) {
            return t.n == n && t.l == l && t.m == m;
        });
        if (same != terms.end())
            same->coefficient += c;
        else
            terms.push_back({c, n, l, static_cast<std::int16_t>(m)});
    };
    // This is 1/√2, not one half: a real orbital of coefficient 1 with m = 1 becomes 0.707 at -1
    // and -0.707 at +1, whose squares again sum to 1.
    const double half = std::numbers::sqrt2 / 2;
    const std::complex<double> i(0, 1);
    for (const ComplexTerm& t : state.terms) {
        const int order = std::abs(t.m);
        const double sign = order % 2 == 1 ? -1 : 1;
        if (state.basis == Basis::complex || t.m == 0) {
            add(t.coefficient, t.n, t.l, t.m);
        } else if (t.m > 0) {
            // ψ_cos = (ψ_-M + (-1)^M ψ_M)/√2
            add(t.coefficient * half, t.n, t.l, -order);
            add(t.coefficient * half * sign, t.n, t.l, order);
        } else {
            // ψ_sin = i(ψ_-M - (-1)^M ψ_M)/√2
            add(t.coefficient * i * half, t.n, t.l, -order);
            add(-t.coefficient * i * half * sign, t.n, t.l, order);
        }
    }
    return terms;
}

TimeMoments time_moments(const ComplexState& state) {
    TimeMoments moments;
    moments.terms = complex_basis_terms(state);
    const std::size_t count = moments.terms.size();
    for (const ComplexTerm& term : moments.terms) {
        moments.energies.push_back(eigenstate_energy_hartree(term.n, state.nuclear_charge));
        moments.norm += std::norm(term.coefficient);
    }
    // Pairs skipped by the selection rules below rely on this fill with zeros.
    moments.z.assign(count * count, 0.0);
    moments.r.assign(count * count, 0.0);
    // The integrals are those of Z = 1 in lengths Z·r, scaled back at the end.
    const double length = 1.0 / state.nuclear_charge;
    for (std::size_t j = 0; j < count; ++j)
        for (std::size_t k = j; k < count; ++k) {
            const ComplexTerm& a = moments.terms[j];
            const ComplexTerm& b = moments.terms[k];
            // Neither z nor r depends on the azimuth, so terms of different m have no element.
            if (a.m != b.m) continue;
            double z = 0, r = 0;
            if (const double angular = cosine_element(a.l, b.l, a.m); angular != 0)
                z = angular * radial_integral_between(a.n, a.l, b.n, b.l, 3) * length;
            // The mean radius is given the nuclear charge itself and so is not multiplied by
            // length, unlike the integrals.
            if (a.l == b.l)
                r = a.n == b.n ? eigenstate_mean_radius_a0(a.n, a.l, state.nuclear_charge)
                               : radial_integral(a.n, b.n, a.l, 3) * length;
            // Both matrices are real and symmetric, so one half is computed and mirrored.
            moments.z[j * count + k] = moments.z[k * count + j] = z;
            moments.r[j * count + k] = moments.r[k * count + j] = r;
        }
    return moments;
}

TimeReadouts time_readouts(const TimeMoments& moments, double t) {
    const std::size_t count = moments.terms.size();
    TimeReadouts readouts;
    // Written as a negation so that a NaN norm also gives zero readouts, as an empty state does.
    if (!(moments.norm > 0)) return readouts;
    double z = 0, r = 0;
    for (std::size_t j = 0; j < count; ++j)
        for (std::size_t k = 0; k < count; ++k) {
            const double zjk = moments.z[j * count + k], rjk = moments.r[j * count + k];
            if (zjk == 0 && rjk == 0) continue;
            // The pairs (j, k) and (k, j) have conjugate products, so their imaginary parts cancel
            // in the sum and the real part is enough. Diagonal pairs do not change with time.
            const double weight =
                (std::conj(moments.terms[j].coefficient) * moments.terms[k].coefficient *
                 std::polar(1.0, (moments.energies[j] - moments.energies[k]) * t))
                    .real();
            z += weight * zjk;
            r += weight * rjk;
        }
    readouts.mean_z_a0 = z / moments.norm;
    readouts.mean_r_a0 = r / moments.norm;
    return readouts;
}

}  // namespace numerics
