// The radial functions against closed forms, their conventions and their normalisation.
#include "numerics/radial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/support/lane_width.h"

namespace {

using numerics::prepare_radial;
using numerics::radial_value;

double evaluate(int n, int l, double r) {
    prepare_radial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(l));
    return radial_value(static_cast<std::int16_t>(n), static_cast<std::int16_t>(l), r);
}

// R for l = n - 1, where the Laguerre polynomial is a constant:
// (2/n)^(3/2)/√((2n)!)·(2r/n)^(n-1)·e^(-r/n).
double nodeless(int n, double r) {
    const long double rho = 2.0L * r / n;
    const long double log_value = 1.5L * std::log(2.0L / n) - 0.5L * std::lgamma(2.0L * n + 1.0L) +
                                  (n - 1) * std::log(rho) - rho / 2.0L;
    return static_cast<double>(std::exp(log_value));
}

TEST(RadialValue, MatchesTheClosedFormsOfTheLowStates) {
    const double e = std::numbers::e;
    const double sqrt2 = std::numbers::sqrt2;
    struct Case {
        int n, l;
        double r, expected;
    };
    const Case cases[] = {
        {1, 0, 0.0, 2.0},
        {1, 0, 1.0, 2.0 / e},
        {1, 0, 7.5, 2.0 * std::exp(-7.5)},
        {2, 0, 0.0, 1.0 / sqrt2},
        {2, 0, 3.0, (2.0 - 3.0) * std::exp(-1.5) / (2.0 * sqrt2)},
        {2, 1, 3.0, 3.0 * std::exp(-1.5) / (2.0 * std::sqrt(6.0))},
        {3, 0, 4.0,
         2.0 / (81.0 * std::sqrt(3.0)) * (27.0 - 18.0 * 4.0 + 2.0 * 16.0) * std::exp(-4.0 / 3.0)},
        {3, 1, 4.0, 4.0 / (81.0 * std::sqrt(6.0)) * (6.0 - 4.0) * 4.0 * std::exp(-4.0 / 3.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(evaluate(c.n, c.l, c.r), c.expected, 1e-15 * std::fabs(c.expected) + 1e-300)
            << "n=" << c.n << " l=" << c.l << " r=" << c.r;
    }
    EXPECT_NEAR(evaluate(1, 0, 1.0), 0.7357589, 1e-7);
    EXPECT_NEAR(evaluate(2, 0, 0.0), 0.7071068, 1e-7);
}

TEST(RadialValue, IsExactlyZeroAtTheNodeOf2sAndAtTheOriginForPositiveL) {
    EXPECT_EQ(evaluate(2, 0, 2.0), 0.0);
    for (int n = 2; n <= 50; n += 6) {
        for (int l = 1; l < n; l += 3)
            EXPECT_EQ(evaluate(n, l, 0.0), 0.0) << "n=" << n << " l=" << l;
    }
}

TEST(RadialValue, AgreesWithTheNodelessClosedFormUpToN50) {
    for (int n : {5, 20, 37, 50}) {
        for (double r : {0.3 * n * n, 1.0 * n * n, 2.5 * n * n, 14150.0}) {
            const double expected = nodeless(n, r);
            EXPECT_NEAR(evaluate(n, n - 1, r), expected, 1e-13 * expected)
                << "n=" << n << " r=" << r;
        }
    }
}

TEST(RadialValue, IsZeroWherePolynomialPartIsBelow1e32) {
    // For n = 50, l = 49 the polynomial part c0·(r/50)^49 passes 1e-32 near r = 255.
    EXPECT_EQ(evaluate(50, 49, 200.0), 0.0);
    EXPECT_GT(evaluate(50, 49, 300.0), 0.0);
    EXPECT_EQ(evaluate(50, 49, 1e-3), 0.0);
    // Far out the value underflows without any overflow on the way.
    EXPECT_EQ(evaluate(1, 0, 1e300), 0.0);
    EXPECT_EQ(evaluate(50, 0, std::numeric_limits<double>::max()), 0.0);
    EXPECT_EQ(evaluate(7, 3, std::numeric_limits<double>::infinity()), 0.0);
}

TEST(RadialValue, DependsOnTheDistanceOnly) {
    for (double r : {0.5, 12.0, 900.0})
        EXPECT_EQ(evaluate(9, 2, -r), evaluate(9, 2, r)) << "r=" << r;
}

TEST(RadialValue, GivesZeroForQuantumNumbersOfNoValidTerm) {
    EXPECT_EQ(evaluate(0, 0, 1.0), 0.0);
    EXPECT_EQ(evaluate(51, 0, 1.0), 0.0);
    EXPECT_EQ(evaluate(3, 3, 1.0), 0.0);
    EXPECT_EQ(evaluate(3, -1, 1.0), 0.0);
}

TEST(RadialValue, PreparesAnotherTermItselfInsteadOfUsingStaleCoefficients) {
    const double direct = evaluate(12, 3, 40.0);
    prepare_radial(30, 0);
    EXPECT_EQ(radial_value(12, 3, 40.0), direct);
}

// ∫ R² r² dr by the trapezoidal rule in t = ln r, which converges geometrically for this smooth,
// doubly decaying integrand.
long double norm_integral(int n, int l) {
    prepare_radial(static_cast<std::int16_t>(n), static_cast<std::int16_t>(l));
    constexpr long double step = 0.01L;
    const long double first = std::log(1e-7L), last = std::log(n * (3.0L * n + 60.0L));
    long double sum = 0.0L;
    for (int k = 0; first + k * step <= last; ++k) {
        const long double r = std::exp(first + k * step);
        const long double value = radial_value(
            static_cast<std::int16_t>(n), static_cast<std::int16_t>(l), static_cast<double>(r));
        sum += value * value * r * r * r;
    }
    return sum * step;
}

TEST(RadialValue, IsNormalisedForEveryValidTerm) {
    long double worst = 0.0L;
    int worst_n = 0, worst_l = 0;
    for (int n = 1; n <= 50; ++n) {
        for (int l = 0; l < n; ++l) {
            const long double deviation = std::fabs(norm_integral(n, l) - 1.0L);
            EXPECT_LT(deviation, 1e-12L) << "n=" << n << " l=" << l;
            if (deviation > worst) worst = deviation, worst_n = n, worst_l = l;
        }
    }
    std::printf("radial normalisation: worst |integral - 1| = %.2Le at n=%d l=%d\n", worst, worst_n,
                worst_l);
}

}  // namespace

namespace {

// The (n, l) of the curve tests: the lowest states, nodes, l = n - 1, and n up to 50.
constexpr std::pair<int, int> curve_terms[] = {{1, 0},  {2, 0},   {2, 1},  {3, 1},  {5, 0},  {7, 3},
                                               {12, 0}, {20, 19}, {33, 5}, {50, 0}, {50, 49}};

// Over many terms and radii, on and off the nodes and out to where the cut at 1e-32 and the
// exponent's range matter, the curve value is within 1e-14 of radial_value or NaN; and on the radii
// of an ordinary curve it is NaN nowhere but at a few points.
TEST(RadialCurveValue, IsWithin1e14OfRadialValueOrUndecided) {
    for (const auto& [n, l] : curve_terms) {
        const numerics::RadialCurve curve = numerics::prepare_radial_curve(
            static_cast<std::int16_t>(n), static_cast<std::int16_t>(l));
        int undecided = 0;
        for (int k = 0; k <= 4000; ++k) {
            const double r = k * (n * 70.0 / 4000);
            const double quick = numerics::radial_curve_value(curve, r);
            const double exact = radial_value(curve.n, curve.l, r);
            if (std::isnan(quick)) {
                ++undecided;
                continue;
            }
            ASSERT_LE(std::fabs(quick - exact), 1e-14 * std::fabs(exact))
                << "n " << n << " l " << l << " r " << r << ": " << quick << " against " << exact;
        }
        // Only the points with r/n beyond 64 and those next to the cut may be left undecided.
        EXPECT_LE(undecided, 4000 * 6 / 70 + 40) << "n " << n << " l " << l;
    }
}

TEST(RadialCurveValue, IsUndecidedForNoValidTermAndOffTheFiniteRadii) {
    const numerics::RadialCurve invalid = numerics::prepare_radial_curve(3, 3);
    EXPECT_TRUE(std::isnan(numerics::radial_curve_value(invalid, 1.0)));
    const numerics::RadialCurve curve = numerics::prepare_radial_curve(2, 0);
    EXPECT_TRUE(std::isnan(numerics::radial_curve_value(curve, std::nan(""))));
    EXPECT_TRUE(
        std::isnan(numerics::radial_curve_value(curve, std::numeric_limits<double>::infinity())));
    EXPECT_EQ(numerics::radial_curve_value(curve, 2.0), 0.0);  // the node of 2s
}

// Over many terms and radii, on and off the nodes and out to where the cut at 1e-32 and the
// exponent's range matter, radial_value lies within the estimate's bound, the estimate is NaN only
// beyond r/n = 600, and for the low states the bound is far below the curve's largest value.
TEST(RadialCurveEstimate, BoundsRadialValueTightly) {
    for (const auto& [n, l] : curve_terms) {
        const numerics::RadialCurve curve = numerics::prepare_radial_curve(
            static_cast<std::int16_t>(n), static_cast<std::int16_t>(l));
        double largest = 0, largest_error = 0;
        for (int k = 0; k <= 4000; ++k) {
            // Out to r/n = 700, and on the nodes of 2s (r = 2) and 3s.
            const double r =
                k < 4000 ? k * (n * 700.0 / 4000) : (n == 2 ? 2.0 : 1.9019237886466844);
            const numerics::RadialEstimate estimate = numerics::radial_curve_estimate(curve, r);
            const double exact = radial_value(curve.n, curve.l, r);
            largest = std::max(largest, std::fabs(exact));
            if (std::isnan(estimate.value)) {
                EXPECT_GT(r / n, 600.0) << "n " << n << " l " << l << " r " << r;
                continue;
            }
            ASSERT_LE(std::fabs(estimate.value - exact), estimate.error)
                << "n " << n << " l " << l << " r " << r << ": " << estimate.value << " ± "
                << estimate.error << " against " << exact;
            largest_error = std::max(largest_error, estimate.error);
        }
        if (n <= 12) {
            EXPECT_LT(largest_error, 1e-10 * largest) << "n " << n << " l " << l;
        }
    }
}

TEST(RadialCurveEstimate, IsUndecidedForNoValidTermAndOffTheFiniteRadii) {
    const numerics::RadialCurve invalid = numerics::prepare_radial_curve(3, 3);
    EXPECT_TRUE(std::isnan(numerics::radial_curve_estimate(invalid, 1.0).value));
    const numerics::RadialCurve curve = numerics::prepare_radial_curve(2, 0);
    EXPECT_TRUE(std::isnan(numerics::radial_curve_estimate(curve, std::nan("")).value));
    EXPECT_TRUE(std::isnan(
        numerics::radial_curve_estimate(curve, std::numeric_limits<double>::infinity()).value));
    const numerics::RadialCurve p = numerics::prepare_radial_curve(2, 1);
    EXPECT_EQ(numerics::radial_curve_estimate(p, 0.0).value, 0.0);
    EXPECT_EQ(numerics::radial_curve_estimate(p, 0.0).error, 0.0);
}

// Several radii at a time, at every vector width, the estimates are
// those of one radius at a time, bit for bit: over terms with and without a recurrence, on radii
// that run beyond r/n = 600, through the origin (where l > 0 gives 0) and to NaN and infinity, each
// with its exponential as a curve carries it, and a number of radii that leaves some over.
TEST(RadialCurveEstimates, AreThoseOfOneRadiusAtATimeBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const numerics::kernels::LaneWidth width : test_support::lane_widths) {
        const test_support::ForcedLaneWidth forced(width);
        for (const auto& [n, l] :
             {std::pair{1, 0}, {2, 1}, {4, 0}, {7, 3}, {33, 5}, {50, 0}, {5, 5}}) {
            const numerics::RadialCurve curve = numerics::prepare_radial_curve(
                static_cast<std::int16_t>(n), static_cast<std::int16_t>(l));
            std::vector<double> rs, exponentials, exponential_errors;
            for (int k = 0; k < 803; ++k) {
                const double r = k == 3 ? std::nan("") : k == 4 ? inf : k * (n * 1.0);
                rs.push_back(k % 2 ? -r : r);
                exponentials.push_back(std::exp(-std::fabs(r) / n));
                exponential_errors.push_back(k * 1e-16);
            }
            std::vector<double> values(rs.size()), errors(rs.size());
            numerics::radial_curve_estimates(curve, rs, exponentials, exponential_errors, values,
                                             errors);
            for (std::size_t k = 0; k < rs.size(); ++k) {
                const numerics::RadialEstimate one = numerics::radial_curve_estimate(
                    curve, rs[k], exponentials[k], exponential_errors[k]);
                const auto bits = [](double x) {
                    std::uint64_t b = 0;
                    std::memcpy(&b, &x, sizeof b);
                    return b;
                };
                ASSERT_EQ(bits(values[k]), bits(one.value))
                    << "lanes " << static_cast<int>(width) << " n " << n << " l " << l << " r "
                    << rs[k] << ": " << values[k] << " against " << one.value;
                ASSERT_EQ(bits(errors[k]), bits(one.error))
                    << "lanes " << static_cast<int>(width) << " n " << n << " l " << l << " r "
                    << rs[k];
            }
        }
    }
}

}  // namespace
