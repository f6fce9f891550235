// The readouts against closed forms: the probability within a radius for n <= 3, its limit up to
// n = 50, the radial integrals, and superpositions with and without cross terms.
#include "numerics/readouts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using numerics::ReadoutFault;
using numerics::ReadoutTerm;

constexpr double infinity = std::numeric_limits<double>::infinity();

// The casts are needed because the braces refuse to narrow an int to std::int16_t. They let the
// tests write plain int quantum numbers, including invalid ones such as l = n, which pass through
// unchecked.
ReadoutTerm term(std::complex<double> coefficient, int n, int l, int m) {
    return {coefficient, static_cast<std::int16_t>(n), static_cast<std::int16_t>(l),
            static_cast<std::int16_t>(m)};
}

// 1 - ∫₀^ρ R² r² dr = e^(-2ρ/n)·polynomial(ρ), the polynomials worked out by hand from R_nl.
struct ClosedForm {
    // The exponent of the closed form needs n. The l goes only to the function under test, since
    // the polynomial already has it built in.
    int n, l;
    std::function<double(double)> polynomial;
};

// Built once on the first call and then shared by reference. The order is 1s, 2s, 2p, 3s, 3p, 3d,
// and later tests pick entries by index ([0], [1], [2], [4]), so a new state belongs at the end.
const std::vector<ClosedForm>& closed_forms() {
    static const std::vector<ClosedForm> forms = {
        {1, 0, [](double p) { return 1 + 2 * p + 2 * p * p; }},
        {2, 0, [](double p) { return 1 + p + p * p / 2 + std::pow(p, 4) / 8; }},
        {2, 1,
         [](double p) { return 1 + p + p * p / 2 + std::pow(p, 3) / 6 + std::pow(p, 4) / 24; }},
        {3, 0,
         [](double p) {
             // A way to check these coefficients: they must match the series of e^(2ρ/3) below the
             // power 2l + 3, because the probability starts as ρ^(2l+3). For 3s that power is 3,
             // and the absent ρ³ term, 4/81 in the series, is exactly R(0)²/3 = (4/27)/3, the
             // leading probability.
             return 1 + 2 * p / 3 + 2 * p * p / 9 + 4 * std::pow(p, 4) / 81 -
                    8 * std::pow(p, 5) / 729 + 8 * std::pow(p, 6) / 6561;
         }},
        {3, 1,
         [](double p) {
             // With l = 1 the agreement with e^(2ρ/3) lasts through ρ⁴, whose coefficient is
             // (2/3)⁴/24 = 2/243, and ends at ρ⁵.
             return 1 + 2 * p / 3 + 2 * p * p / 9 + 4 * std::pow(p, 3) / 81 +
                    2 * std::pow(p, 4) / 243 - 4 * std::pow(p, 5) / 2187 +
                    4 * std::pow(p, 6) / 6561;
         }},
        {3, 2,
         [](double p) {
             // With l = 2 all the terms are those of e^(2ρ/3), up to (2/3)⁶/720 = 4/32805, so the
             // probability starts only at ρ⁷.
             return 1 + 2 * p / 3 + 2 * p * p / 9 + 4 * std::pow(p, 3) / 81 +
                    2 * std::pow(p, 4) / 243 + 4 * std::pow(p, 5) / 3645 +
                    4 * std::pow(p, 6) / 32805;
         }},
    };
    return forms;
}

// For 1s at ρ = 1 this is 1 - 5·e^(-2) ≈ 0.3233. The radius must be finite: at infinity the
// product is 0·∞, a NaN, so tests of the whole space compare with 1.0 instead.
double closed_probability(const ClosedForm& form, double rho) {
    return 1 - std::exp(-2 * rho / form.n) * form.polynomial(rho);
}

TEST(ProbabilityWithin, MatchesTheClosedFormsUpToN3ForEveryCharge) {
    for (const ClosedForm& form : closed_forms()) {
        for (int charge : {1, 2, 92}) {
            for (double radius : {0.05, 0.7, 2.0, 5.5, 13.0, 40.0}) {
                // A nucleus of charge Z shrinks the state by the factor Z, so the probability
                // depends on radius·Z alone and one polynomial per state serves all three charges.
                const double rho = radius * charge;
                // The tolerance is absolute because the closed form subtracts a number near 1 from
                // 1 at small ρ, which leaves few correct relative digits in a tiny probability.
                EXPECT_NEAR(numerics::eigenstate_probability_within(form.n, form.l, charge, radius),
                            closed_probability(form, rho), 1e-13)
                    << "n=" << form.n << " l=" << form.l << " Z=" << charge << " radius=" << radius;
            }
        }
    }
}

TEST(ProbabilityWithin, ReachesOneForEveryStateUpToN50) {
    for (int n : {4, 17, 33, 49, 50}) {
        for (int l : {0, n / 3, n / 2, n - 1}) {
            // Infinity is an accepted radius in its own right, and 1e7 reaches the same limit
            // through a finite one, far outside the n = 50 states, whose mean radius is at most
            // 3750.
            for (double radius : {infinity, 1e7})
                EXPECT_NEAR(numerics::eigenstate_probability_within(n, l, 1, radius), 1.0, 1e-12)
                    << "n=" << n << " l=" << l << " radius=" << radius;
            // Half way out to the classical turning point the state is not yet all inside.
            EXPECT_LT(numerics::eigenstate_probability_within(n, l, 1, 0.5 * n * n), 0.9);
        }
    }
}

TEST(ProbabilityWithin, IsZeroInsideNoRadiusAndUndefinedForNaNOrInvalidStates) {
    // A radius of zero or less encloses nothing and is answered with an exact 0, not treated as an
    // error. NaN is kept for a question that has no answer.
    EXPECT_EQ(numerics::eigenstate_probability_within(3, 1, 1, 0.0), 0.0);
    EXPECT_EQ(numerics::eigenstate_probability_within(3, 1, 1, -4.0), 0.0);
    EXPECT_TRUE(std::isnan(numerics::eigenstate_probability_within(3, 1, 1, std::nan(""))));
    EXPECT_TRUE(std::isnan(numerics::eigenstate_probability_within(3, 3, 1, 1.0)));
    EXPECT_TRUE(std::isnan(numerics::eigenstate_probability_within(51, 0, 1, 1.0)));
    EXPECT_TRUE(std::isnan(numerics::eigenstate_probability_within(2, 0, 93, 1.0)));
}

TEST(RadialIntegral, GivesTheMomentsOfEveryStateUpToN50) {
    for (int n : {1, 2, 9, 26, 50}) {
        for (int l : {0, n / 2, n - 1}) {
            const double r = numerics::eigenstate_mean_radius_a0(n, l, 1);
            const double r2 = numerics::eigenstate_mean_square_radius_a0(n, l, 1);
            // The power includes the r² of the volume element, so 2 gives the norm, 3 gives ⟨r⟩
            // and 4 gives ⟨r²⟩.
            EXPECT_NEAR(numerics::radial_integral(n, n, l, 2), 1.0, 1e-12) << n << " " << l;
            EXPECT_NEAR(numerics::radial_integral(n, n, l, 3), r, 1e-12 * r) << n << " " << l;
            // The tolerance has to grow with the moment: ⟨r²⟩ for n = 50, l = 0 is 15626250, where
            // an absolute 1e-12 is finer than a double can resolve.
            EXPECT_NEAR(numerics::radial_integral(n, n, l, 4), r2, 1e-12 * r2) << n << " " << l;
        }
    }
    // The closed forms themselves, for the low states.
    EXPECT_EQ(numerics::eigenstate_mean_radius_a0(2, 1, 1), 5.0);
    // Both sides of the loop above come from the library, so these fixed numbers anchor it. ⟨r²⟩
    // is n²(5n² + 1 - 3l(l+1))/(2Z²), for 3s 9·46/2 = 207. The values are exactly representable,
    // which permits EXPECT_EQ.
    EXPECT_EQ(numerics::eigenstate_mean_square_radius_a0(3, 0, 1), 207.0);
    EXPECT_EQ(numerics::eigenstate_mean_square_radius_a0(3, 2, 1), 126.0);
    EXPECT_EQ(numerics::eigenstate_mean_radius_a0(3, 2, 2), 5.25);
}

TEST(RadialIntegral, GivesTheCrossTermsOfTheProgramsRadialFunctions) {
    struct Case {
        int n, n_prime, l, power;
        double expected;
    };
    const double sqrt2 = std::numbers::sqrt2, sqrt3 = std::numbers::sqrt3;
    // The signs hold for radial functions that are positive near the origin; flipping one function
    // would flip its cross terms. For 1s and 2s, √2·∫(r³ - r⁴/2)e^(-3r/2) dr = √2·(96/81 - 128/81)
    // = -32√2/81. The rows with power 2 are zero because states of equal l and different n are
    // orthogonal.
    const Case cases[] = {
        {1, 2, 0, 3, -32 * sqrt2 / 81}, {1, 2, 0, 4, -512 * sqrt2 / 243},
        {2, 3, 1, 3, -27648.0 / 15625}, {2, 3, 1, 4, -1990656.0 / 78125},
        {3, 1, 0, 3, -9 * sqrt3 / 64},  {1, 3, 0, 4, -81 * sqrt3 / 128},
        {49, 50, 20, 2, 0.0},           {7, 50, 3, 2, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(numerics::radial_integral(c.n, c.n_prime, c.l, c.power), c.expected,
                    1e-12 * (1 + std::fabs(c.expected)))
            << "n=" << c.n << " n'=" << c.n_prime << " l=" << c.l << " power=" << c.power;
    // l = 1 is valid for n = 2 but not for n' = 1, so both quantum numbers have to be checked
    // against l.
    EXPECT_TRUE(std::isnan(numerics::radial_integral(2, 1, 1, 3)));
}

TEST(StateReadouts, OfAnEigenstateAreItsClosedFormsAndNodes) {
    // The coefficient is neither real nor of modulus 1, so these expectations hold only if the
    // state is normalised and its phase drops out.
    const ReadoutTerm state[] = {term({0.0, -2.5}, 3, 1, -1)};
    const numerics::Readouts readouts = numerics::state_readouts(state, 2, 3.0);
    EXPECT_DOUBLE_EQ(readouts.energy_hartree, -4.0 / 18);
    EXPECT_DOUBLE_EQ(readouts.energy_ev, -4.0 / 18 * 27.211386245988);
    EXPECT_DOUBLE_EQ(readouts.mean_radius_a0, 25.0 / 4);
    EXPECT_DOUBLE_EQ(readouts.mean_square_radius_a0, 180.0 / 4);
    // Entry 4 is 3p, and its argument is ρ = Z·radius = 2·3.0 = 6.
    EXPECT_NEAR(readouts.probability_within, closed_probability(closed_forms()[4], 6.0), 1e-13);
    EXPECT_TRUE(readouts.eigenstate);
    EXPECT_EQ(readouts.radial_nodes, 1);
    EXPECT_EQ(readouts.angular_nodes, 1);
    // Hydrogen's ground state: -13.6057 eV.
    const ReadoutTerm ground[] = {term(1.0, 1, 0, 0)};
    EXPECT_DOUBLE_EQ(numerics::state_readouts(ground, 1, 1.0).energy_ev, -13.605693122994);
}

TEST(StateReadouts, OfOrthogonalTermsAreTheirWeightedMeans) {
    // 0.6·1s + 0.8i·2p: the angular parts are orthogonal, so there are no cross terms at all.
    const ReadoutTerm state[] = {term(0.6, 1, 0, 0), term({0.0, 0.8}, 2, 1, 1)};
    const double rho = 2.7;
    const numerics::Readouts readouts = numerics::state_readouts(state, 1, rho);
    // The weights are |c|², here 0.36 and 0.64, which already add up to 1. The energy is -0.18 -
    // 0.08 = -0.26 hartree.
    EXPECT_NEAR(readouts.energy_hartree, 0.36 * -0.5 + 0.64 * -0.125, 1e-15);
    EXPECT_NEAR(readouts.mean_radius_a0, 0.36 * 1.5 + 0.64 * 5, 1e-13);
    EXPECT_NEAR(readouts.mean_square_radius_a0, 0.36 * 3 + 0.64 * 30, 1e-12);
    EXPECT_NEAR(readouts.probability_within,
                0.36 * closed_probability(closed_forms()[0], rho) +
                    0.64 * closed_probability(closed_forms()[2], rho),
                1e-13);
    EXPECT_FALSE(readouts.eigenstate);
    EXPECT_EQ(readouts.radial_nodes, 0);
    // The same terms unnormalised, however large or small, and with the same l but different m:
    // the same readouts.
    for (double scale : {5.0, 1e300, 1e-300}) {
        // The squares of coefficients near 1e300 overflow and those near 1e-300 underflow to 0, so
        // a norm summed directly from |c|² would fail at both ends.
        const ReadoutTerm scaled[] = {term(0.6 * scale, 1, 0, 0),
                                      term({0.0, 0.8 * scale}, 2, 1, 1)};
        EXPECT_NEAR(numerics::state_readouts(scaled, 1, rho).probability_within,
                    readouts.probability_within, 1e-15)
            << scale;
    }
    const ReadoutTerm other_m[] = {term(0.6, 2, 1, 0), term(0.8, 3, 1, 1)};
    // The mean is 1.8 + 8 = 9.8. A cross term wrongly added for the equal l would shift it by
    // 2·0.48·(-27648/15625) ≈ -1.70, far beyond the tolerance.
    EXPECT_NEAR(numerics::state_readouts(other_m, 1, rho).mean_radius_a0, 0.36 * 5 + 0.64 * 12.5,
                1e-13);
}

TEST(StateReadouts, OfTermsOfTheSameLAndMCarryTheirCrossTerms) {
    // (1s + c·2s)/√2 for |c| = 1: ⟨r⟩ gains Re(c)·⟨1s|r|2s⟩ and the probability within ρ gains
    // Re(c)·∫₀^ρ R_10 R_20 r² dr = Re(c)·(√2/3)·ρ³·e^(-3ρ/2).
    const double sqrt2 = std::numbers::sqrt2;
    const double rho = 1.3;
    const double mean_p = 0.5 * (closed_probability(closed_forms()[0], rho) +
                                 closed_probability(closed_forms()[1], rho));
    const double cross_p = sqrt2 / 3 * std::pow(rho, 3) * std::exp(-1.5 * rho);
    // The three values have real parts 1, 0 and -0.6, so the cross term appears in full, vanishes,
    // and returns with its sign reversed, while the weights stay equal.
    for (std::complex<double> c : {std::complex<double>(1, 0), std::complex<double>(0, 1),
                                   std::complex<double>(-0.6, 0.8)}) {
        const ReadoutTerm state[] = {term(1.0, 1, 0, 0), term(c, 2, 0, 0)};
        const numerics::Readouts readouts = numerics::state_readouts(state, 1, rho);
        // The energy is the plain mean of -0.5 and -0.125 for every c, since the energy operator
        // does not connect different eigenstates.
        EXPECT_NEAR(readouts.energy_hartree, -0.3125, 1e-15) << c;
        EXPECT_NEAR(readouts.mean_radius_a0, 3.75 + c.real() * -32 * sqrt2 / 81, 1e-13) << c;
        EXPECT_NEAR(readouts.mean_square_radius_a0, 22.5 + c.real() * -512 * sqrt2 / 243, 1e-12)
            << c;
        EXPECT_NEAR(readouts.probability_within, mean_p + c.real() * cross_p, 1e-13) << c;
    }
    // At n = 50 the cross terms still vanish over all space.
    const ReadoutTerm high[] = {term(1.0, 50, 10, 3), term({0.0, 1.0}, 49, 10, 3),
                                term(1.0, 48, 10, 3)};
    EXPECT_NEAR(numerics::state_readouts(high, 1, infinity).probability_within, 1.0, 1e-12);
}

TEST(StateReadouts, CountATermListedTwiceAsOneTerm) {
    // 2p₁ - 2p₁ cancels: what is left is 1s alone, an eigenstate.
    const ReadoutTerm state[] = {term(1.0, 2, 1, 1), term({0.0, 0.3}, 1, 0, 0),
                                 term(-1.0, 2, 1, 1)};
    // The coefficients of equal (n, l, m) have to be summed before the state is judged: the 2p
    // entries add to exactly 0, and the remaining 0.3i is normalised to 1s with ⟨r⟩ = 1.5.
    const numerics::Readouts readouts = numerics::state_readouts(state, 1, infinity);
    EXPECT_TRUE(readouts.eigenstate);
    EXPECT_DOUBLE_EQ(readouts.mean_radius_a0, 1.5);
    EXPECT_NEAR(readouts.probability_within, 1.0, 1e-13);
    // 1s twice is 1s, not a state of norm 2.
    const ReadoutTerm twice[] = {term(0.5, 1, 0, 0), term(0.5, 1, 0, 0)};
    EXPECT_NEAR(numerics::state_readouts(twice, 1, infinity).probability_within, 1.0, 1e-13);
}

TEST(ReadoutCheck, NamesTheFirstFault) {
    struct Case {
        const char* what;
        std::vector<ReadoutTerm> terms;
        int charge;
        ReadoutFault fault;
        // Counted from 1 for the offending term; 0 means that the fault concerns the whole state
        // or that there is none.
        int term;
    };
    const double nan = std::nan("");
    // The limits are tried from both sides: 16 and 17 terms, charges 92 and 93. The seventeen
    // terms are all 1s, so the limit applies to the terms as listed, before equal ones are merged,
    // whereas the cancelling pair is found to be zero only after merging.
    const Case cases[] = {
        {"a term", {term(1.0, 1, 0, 0)}, 1, ReadoutFault::none, 0},
        {"sixteen terms", std::vector<ReadoutTerm>(16, term(1.0, 50, 49, -49)), 92,
         ReadoutFault::none, 0},
        {"no term", {}, 1, ReadoutFault::term_count, 0},
        {"seventeen terms", std::vector<ReadoutTerm>(17, term(1.0, 1, 0, 0)), 1,
         ReadoutFault::term_count, 0},
        {"charge 0", {term(1.0, 1, 0, 0)}, 0, ReadoutFault::charge, 0},
        {"charge 93", {term(1.0, 1, 0, 0)}, 93, ReadoutFault::charge, 0},
        {"l = n", {term(1.0, 1, 0, 0), term(1.0, 2, 2, 0)}, 1, ReadoutFault::quantum_numbers, 2},
        {"|m| > l", {term(1.0, 3, 1, -2)}, 1, ReadoutFault::quantum_numbers, 1},
        {"n = 51", {term(1.0, 51, 0, 0)}, 1, ReadoutFault::quantum_numbers, 1},
        {"a NaN", {term(1.0, 1, 0, 0), term({0.0, nan}, 2, 0, 0)}, 1, ReadoutFault::coefficient, 2},
        {"all zero", {term(0.0, 1, 0, 0), term(0.0, 2, 1, 0)}, 1, ReadoutFault::all_zero, 0},
        {"cancelling",
         {term({0.5, 1}, 2, 1, 0), term({-0.5, -1}, 2, 1, 0)},
         1,
         ReadoutFault::all_zero,
         0},
    };
    for (const Case& c : cases) {
        const numerics::ReadoutCheck check = numerics::readout_check(c.terms, c.charge);
        EXPECT_EQ(check.fault, c.fault) << c.what;
        EXPECT_EQ(check.term, c.term) << c.what;
        if (c.fault != ReadoutFault::none) {
            // The readouts must refuse the same inputs as the check, here seen as a NaN energy.
            EXPECT_TRUE(std::isnan(numerics::state_readouts(c.terms, c.charge, 1.0).energy_ev))
                << c.what;
        }
    }
}

}  // namespace
