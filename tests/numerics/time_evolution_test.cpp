// Superpositions in time: <z>(t) of 1s + 2p_z against its closed form, <z>, <r> and the norm of
// mixed states in both bases against a direct quadrature of |ψ(t)|² over space, the periods of
// the pictures, and plane tables turned in time against tables of the turned state.
#include "numerics/time_evolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "numerics/complex_psi.h"
#include "numerics/plane_tables.h"

namespace {

using numerics::Basis;
using numerics::ComplexState;
using numerics::ComplexTerm;

// Checks time-dependent readouts of hydrogen-like superpositions against references obtained
// another way. Each state comes from state_of with normalised coefficients. time_moments reduces
// it once, and time_readouts then evaluates <z> and <r> at each t. On the reference side state_at
// turns the state itself, and integrate samples the density of the result on a spherical grid with
// Gauss–Legendre rules. The period and plane-table tests use the same states, the latter comparing
// complex values so that phase errors show as well.
constexpr double pi = std::numbers::pi;

// Callers give only relative weights: {1, 1} becomes 1/√2 each. The closed forms below hold only
// for a state of norm 1.
ComplexState state_of(std::vector<ComplexTerm> terms, Basis basis = Basis::complex, int z = 1) {
    ComplexState state{std::move(terms), basis, z};
    numerics::normalise_complex_coefficients(state.terms);
    return state;
}

// Gauss–Legendre nodes and weights on [-1, 1].
struct Rule {
    std::vector<double> nodes, weights;
};
// Finds each root of the Legendre polynomial P_count by Newton's method from a cosine estimate.
// The estimates run from near 1 down to near -1, so the nodes come out in descending order.
Rule gauss_legendre(int count) {
    Rule rule;
    for (int i = 0; i < count; ++i) {
        double x = std::cos(pi * (i + 0.75) / (count + 0.5)), derivative = 0;
        // There is no convergence test; once x has settled, further passes change it only by
        // rounding.
        for (int iteration = 0; iteration < 100; ++iteration) {
            double p0 = 1, p1 = x;
            for (int k = 2; k <= count; ++k) {
                // Three-term recurrence: k = 2 gives (3x² - 1)/2. After the loop p1 holds P_count
                // and p0 the polynomial one degree lower, which the derivative needs.
                const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            // Divides by x² - 1, so x must stay off ±1; the first guess for 16 nodes is about
            // 0.990.
            derivative = count * (x * p1 - p0) / (x * x - 1);
            x -= p1 / derivative;
        }
        rule.nodes.push_back(x);
        rule.weights.push_back(2 / ((1 - x * x) * derivative * derivative));
    }
    return rule;
}

// ∫ |ψ|², ∫ z|ψ|² and ∫ r|ψ|² over space in spherical coordinates: r = u² in pieces of u, 16
// Gauss points each, 24 Gauss points in cos θ and 24 even steps in φ, exact for these states'
// angular parts and far below 1e-9 in r.
struct Moments {
    // Plain integrals, not yet divided by the norm; the caller forms z/norm and r/norm.
    double norm = 0, z = 0, r = 0;
};
Moments integrate(const ComplexState& state, double reach_a0) {
    const numerics::PreparedState prepared = numerics::prepare_state(state);
    const Rule radial = gauss_legendre(16), polar = gauss_legendre(24);
    constexpr int azimuths = 24;
    const double end_u = std::sqrt(reach_a0);
    // Rounding up keeps each piece at most 1 wide in u: a reach of 160 gives √160 ≈ 12.65, hence
    // 13 pieces of about 0.973 that end exactly at the reach.
    const int pieces = static_cast<int>(std::ceil(end_u));
    const double width = end_u / pieces;
    Moments m;
    for (int piece = 0; piece < pieces; ++piece)
        for (std::size_t i = 0; i < radial.nodes.size(); ++i) {
            // Maps a node from [-1, 1] into its piece: -1 falls on width·piece, +1 on width·(piece
            // + 1).
            const double u = width * (piece + 0.5 + 0.5 * radial.nodes[i]);
            const double r = u * u;
            // The factor 2u is dr/du of r = u², and width/2 scales the weights from an interval of
            // length 2 to the piece.
            const double dr = width * 0.5 * radial.weights[i] * 2 * u;
            for (std::size_t j = 0; j < polar.nodes.size(); ++j) {
                const double c = polar.nodes[j], s = std::sqrt(1 - c * c);
                for (int k = 0; k < azimuths; ++k) {
                    // k stops short of 2π, which would count the direction φ = 0 twice.
                    const double phi = 2 * pi * k / azimuths;
                    const double density = std::norm(numerics::state_value(
                        prepared, r * s * std::cos(phi), r * s * std::sin(phi), r * c));
                    // Volume element r² dr d(cos θ) dφ; the sin θ is already contained in d(cos
                    // θ), so it must not appear again.
                    const double w = dr * r * r * polar.weights[j] * (2 * pi / azimuths) * density;
                    m.norm += w;
                    m.z += w * r * c;
                    m.r += w * r;
                }
            }
        }
    return m;
}

TEST(TimeEvolution, DipoleOf1sAnd2pzOscillatesWithThreeEighthsHartree) {
    const ComplexState state = state_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}});
    const numerics::TimeMoments moments = numerics::time_moments(state);
    // Twice the product of the coefficients (1/2) times the matrix element <1s|z|2p_z>, about
    // 0.745 a0. The frequency 3/8 below is the energy gap 1/2 - 1/8.
    const double amplitude = 128 * std::numbers::sqrt2 / 243;
    // 8.37758 is half a period, where the cosine is -1, and 4.2 lies close to its first zero.
    for (double t : {0.0, 1.0, 4.2, 8.37758, 16.7, 100.0, 1234.5}) {
        const numerics::TimeReadouts readouts = numerics::time_readouts(moments, t);
        EXPECT_NEAR(readouts.mean_z_a0, amplitude * std::cos(3.0 / 8 * t), 1e-9) << "t = " << t;
        // The two terms have different l, so <r> has no cross term: the mean of 1.5 and 5.
        EXPECT_NEAR(readouts.mean_r_a0, 3.25, 1e-9) << "t = " << t;
    }
}

TEST(TimeEvolution, ReadoutsAndNormAgreeWithQuadratureOfTheDensity) {
    struct Case {
        const char* what;
        ComplexState state;
        // Radius at which the quadrature stops. It must grow with the highest n and may shrink
        // with Z, since the density beyond it is not counted.
        double reach_a0;
    };
    const Case cases[] = {
        {"1s + 2p_z + 3d_z2, complex",
         state_of({{1.0, 1, 0, 0}, {0.7, 2, 1, 0}, {{0.2, 0.5}, 3, 2, 0}}), 160},
        {"2s + 3p_-1 + 2p_-1 + 4d_-1, complex (cross terms in <r> and <z>)",
         state_of({{1.0, 2, 0, 0}, {{0, 0.6}, 3, 1, -1}, {0.8, 2, 1, -1}, {0.5, 4, 2, -1}}), 200},
        {"2p_x + 3d_xz + 3p_y + 1s, real",
         state_of({{1.0, 2, 1, 1}, {{0.5, 0.5}, 3, 2, 1}, {0.6, 3, 1, -1}, {0.4, 1, 0, 0}},
                  Basis::real),
         160},
        {"1s + 2p_z, Z = 3", state_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}, Basis::complex, 3), 40},
    };
    for (const Case& c : cases) {
        const numerics::TimeMoments moments = numerics::time_moments(c.state);
        for (double t : {3.3, 41.0}) {
            // Only the reference goes through state_at; the moments stay those of the unturned
            // state and receive t separately.
            const Moments direct = integrate(numerics::state_at(c.state, t), c.reach_a0);
            const numerics::TimeReadouts readouts = numerics::time_readouts(moments, t);
            EXPECT_NEAR(direct.norm, 1, 1e-3) << c.what << ", t = " << t;
            EXPECT_NEAR(readouts.mean_z_a0, direct.z / direct.norm, 1e-7)
                << c.what << ", t = " << t;
            EXPECT_NEAR(readouts.mean_r_a0, direct.r / direct.norm, 1e-7)
                << c.what << ", t = " << t;
        }
    }
}

TEST(TimeEvolution, PeriodsOfDensitiesAndOfThePhase) {
    struct Case {
        const char* what;
        ComplexState state;
        bool phase;
        // A slowest period of 0 stands for a stationary picture.
        double slowest_au, common_au;  // common 0: none
    };
    const double beat_12 = 2 * pi / (3.0 / 8);
    const Case cases[] = {
        {"1s + 2p_z density", state_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}), false, beat_12, beat_12},
        // The phase of 1s turns with 1/2, of 2p with 1/8: back together after 16π.
        {"1s + 2p_z phase", state_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}), true, 16 * pi, 16 * pi},
        // Beats 3/8, 4/9 and 5/72: the last the slowest, all back after 144π.
        {"n = 1, 2, 3 density", state_of({{1.0, 1, 0, 0}, {1.0, 2, 0, 0}, {1.0, 3, 0, 0}}), false,
         2 * pi * 72 / 5, 144 * pi},
        {"Z = 2 beats four times faster",
         state_of({{1.0, 1, 0, 0}, {1.0, 2, 1, 0}}, Basis::complex, 2), false, beat_12 / 4,
         beat_12 / 4},
        {"one n, several l and m: stationary", state_of({{1.0, 3, 0, 0}, {1.0, 3, 2, -1}}), false,
         0, 0},
        {"one n with the phase: 2π/E", state_of({{1.0, 3, 0, 0}}), true, 36 * pi, 36 * pi},
    };
    for (const Case& c : cases) {
        const numerics::PicturePeriods periods = numerics::picture_periods(c.state, c.phase);
        // The tolerance is relative, so an expected 0 demands exactly 0.
        EXPECT_NEAR(periods.slowest_au, c.slowest_au, 1e-9 * c.slowest_au) << c.what;
        EXPECT_EQ(periods.common_au.has_value(), c.common_au > 0) << c.what;
        // A failed EXPECT_EQ does not stop the test, so the optional is checked again before it is
        // dereferenced.
        if (periods.common_au && c.common_au > 0) {
            EXPECT_NEAR(*periods.common_au, c.common_au, 1e-9 * c.common_au) << c.what;
        }
    }
    // The slowest beat of the range: n = 49 and 50 beat in about 18 ps.
    const numerics::PicturePeriods slow =
        numerics::picture_periods(state_of({{1.0, 49, 0, 0}, {1.0, 50, 0, 0}}), false);
    // The gap (1/49² - 1/50²)/2 is about 8.25e-6 hartree, so 2π over it is about 7.62e5 atomic
    // units, or 18.4 ps.
    EXPECT_NEAR(slow.slowest_au * numerics::femtoseconds_per_atomic_time / 1000, 18.4, 0.1);
}

TEST(TimeEvolution, TurnedPlaneTablesGiveTheTurnedStateAndComeBackAfterAPeriod) {
    const ComplexState state =
        state_of({{1.0, 1, 0, 0}, {{0.3, 0.4}, 3, 2, 1}, {0.5, 4, 1, -1}}, Basis::real, 2);
    const numerics::PlaneTables base =
        numerics::plane_tables(numerics::prepare_state(state), {20, 1}, 40);
    // Coefficients at t = 0, taken before any turning, so each time is set from the start and not
    // from the previous time.
    std::vector<std::complex<double>> at_zero;
    for (const numerics::PlaneTables::Term& term : base.terms) at_zero.push_back(term.coefficient);
    const std::vector<double> energies = numerics::term_energies(state);
    const std::vector<double> x = {0.3, -1.2, 2.5, 0.0}, y = {0.1, 0.7, -2.2, 0.0},
                              z = {-0.4, 1.5, 0.2, 1.1};
    // Asks for the period with the phase, because complex values are compared below; a period of
    // the density alone could leave a common phase factor.
    const double period = *numerics::picture_periods(state, true).common_au;
    for (double t : {0.0, 0.77, 12.5, period}) {
        numerics::PlaneTables turned = base;
        numerics::set_plane_tables_time(turned, at_zero, energies, t);
        // At t = period fmod gives 0, so tables turned through a whole period are held against the
        // initial state; the other times are shorter and pass unchanged.
        const numerics::PlaneTables expected = numerics::plane_tables(
            numerics::prepare_state(numerics::state_at(state, std::fmod(t, period))), {20, 1}, 40);
        std::vector<std::complex<double>> got(x.size()), want(x.size());
        numerics::plane_table_values(turned, x, y, z, got);
        numerics::plane_table_values(expected, x, y, z, want);
        // The 1 in the bound keeps it usable where ψ is close to zero.
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_LT(std::abs(got[k] - want[k]), 1e-11 * (1 + std::abs(want[k])))
                << "t = " << t << ", point " << k;
    }
}

}  // namespace
