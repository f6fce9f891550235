// The angular functions against closed forms, their sign conventions and normalisation, and the
// signed polar angle.
#include "numerics/angular.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using numerics::angular_value;
using numerics::polar_angle;
using numerics::prepare_angular;

constexpr double pi = std::numbers::pi;

// Prepares the coefficients before every value, so the order of calls in a test does not matter.
// The casts fit the 16-bit parameters.
double evaluate(int l, int m, double theta) {
    prepare_angular(static_cast<std::int16_t>(l), static_cast<std::int16_t>(m));
    return angular_value(static_cast<std::int16_t>(l), static_cast<std::int16_t>(m), theta);
}

TEST(AngularValue, MatchesTheClosedFormsOfTheLowStates) {
    for (double theta : {-3.0, -pi / 4, 0.0, 0.4, pi / 2, 2.9}) {
        const double c = std::cos(theta), s = std::sin(theta);
        // Doubles near 0.28 lie about 5.6e-17 apart, so this tolerance leaves room for hardly more
        // than a rounding in the last place.
        EXPECT_NEAR(evaluate(0, 0, theta), 0.5 / std::sqrt(pi), 1e-16) << theta;
        EXPECT_NEAR(evaluate(1, 0, theta), std::sqrt(3.0 / (4.0 * pi)) * c, 1e-16) << theta;
        // Positive odd m carries the factor -1 (the Condon-Shortley phase), while m = -1 below has
        // the plus sign.
        EXPECT_NEAR(evaluate(1, 1, theta), -std::sqrt(3.0 / (8.0 * pi)) * s, 1e-16) << theta;
        EXPECT_NEAR(evaluate(1, -1, theta), std::sqrt(3.0 / (8.0 * pi)) * s, 1e-16) << theta;
        EXPECT_NEAR(evaluate(2, 0, theta), std::sqrt(5.0 / (16.0 * pi)) * (3.0 * c * c - 1.0),
                    1e-15)
            << theta;
        EXPECT_NEAR(evaluate(2, 2, theta), std::sqrt(15.0 / (32.0 * pi)) * s * s, 1e-16) << theta;
    }
    EXPECT_NEAR(evaluate(0, 0, -1.0), 0.2820948, 1e-7);
    EXPECT_NEAR(evaluate(1, 0, 1.0), 0.4886025 * std::cos(1.0), 1e-7);
    EXPECT_NEAR(evaluate(1, 1, pi / 2), -0.3454942, 1e-7);
    EXPECT_NEAR(evaluate(1, 1, -pi / 2), 0.3454942, 1e-7);
    // Not compared for exact zero, because the double nearest to π/2 has a cosine of about 6e-17.
    EXPECT_NEAR(evaluate(1, 0, pi / 2), 0.0, 1e-16);
    EXPECT_EQ(evaluate(1, 0, -pi / 4), evaluate(1, 0, pi / 4));
}

TEST(AngularValue, NegativeMDiffersOnlyInTheSignOfOddM) {
    // Steps of 4 from 1 end exactly on 49, the largest valid l.
    for (int l = 1; l <= 49; l += 4) {
        for (int m = 1; m <= l; m += 3) {
            for (double theta : {0.3, 1.9, -2.5}) {
                const double sign = m % 2 == 1 ? -1.0 : 1.0;
                // Exact equality is meant: both signs of m have to give the same magnitude to the
                // last bit.
                EXPECT_EQ(evaluate(l, -m, theta), sign * evaluate(l, m, theta))
                    << "l=" << l << " m=" << m << " theta=" << theta;
            }
        }
    }
}

TEST(AngularValue, NegativeAngleIsTheOtherHalfPlane) {
    // Θ(-θ) = Y(θ, π) = (-1)^m·Θ(θ).
    for (int l : {3, 18, 49}) {
        for (int m : {-3, 0, 2, 3}) {
            for (double theta : {0.01, 1.2, 3.1}) {
                // Tests for 0 and not for 1, because in C++ the remainder of a negative odd number
                // is -1: -3 % 2 == -1.
                const double sign = m % 2 == 0 ? 1.0 : -1.0;
                EXPECT_EQ(evaluate(l, m, -theta), sign * evaluate(l, m, theta))
                    << "l=" << l << " m=" << m << " theta=" << theta;
            }
        }
    }
}

TEST(AngularValue, MatchesTheSectoralClosedFormNearThePolarAxis) {
    // Θ_ll = s(l)·√((2l + 1)!/(4π))/(2^l·l!)·sin^l θ, which has no cancellation at all.
    for (int l : {7, 30, 49}) {
        for (double theta : {1e-6, 0.0021816615649929, 0.05, 3.14}) {
            // Works with logarithms because the factors differ enormously in size: for l = 49 the
            // factorial 99! is near 1e156, while sin^49 of 1e-6 is near 1e-294. lgamma(x + 1) is
            // the logarithm of x!, hence the 2l + 2 for (2l + 1)!.
            const long double log_magnitude =
                0.5L * (std::lgamma(2.0L * l + 2.0L) -
                        std::log(4.0L * std::numbers::pi_v<long double>)) -
                l * std::numbers::ln2_v<long double> - std::lgamma(l + 1.0L) +
                l * std::log(std::sin(static_cast<long double>(theta)));
            const double expected =
                (l % 2 == 1 ? -1.0 : 1.0) * static_cast<double>(std::exp(log_magnitude));
            // The tolerance is relative, since near the axis the values are so small that a fixed
            // one would accept anything, even 0.
            EXPECT_NEAR(evaluate(l, l, theta), expected, 1e-13 * std::fabs(expected))
                << "l=" << l << " theta=" << theta;
        }
    }
}

TEST(AngularValue, GivesZeroForQuantumNumbersOfNoValidTerm) {
    // The valid terms end at l = 49; the next two lines try a negative l and an m larger than l.
    // evaluate also passes these numbers to prepare_angular, which has to accept them.
    EXPECT_EQ(evaluate(50, 0, 0.5), 0.0);
    EXPECT_EQ(evaluate(-1, 0, 0.5), 0.0);
    EXPECT_EQ(evaluate(2, 3, 0.5), 0.0);
}

TEST(AngularValue, PreparesAnotherTermItselfInsteadOfUsingStaleCoefficients) {
    const double direct = evaluate(20, -7, 0.8);
    // Leaves the coefficients of another term prepared, so the call below must notice that they do
    // not fit.
    prepare_angular(3, 1);
    EXPECT_EQ(angular_value(20, -7, 0.8), direct);
}

// Gauss-Legendre nodes and weights on [-1, 1]; 64 of them integrate the polynomial Θ² of degree 2l
// in cos θ exactly for every l up to 49.
struct GaussLegendre {
    // A rule of n points is exact up to degree 2n - 1, here 127, while Θ² for l = 49 has degree
    // 98.
    static constexpr int size = 64;
    std::array<long double, size> nodes{};
    std::array<long double, size> weights{};
    GaussLegendre() {
        for (int i = 0; i < size; ++i) {
            // A close first guess for root i of the Legendre polynomial, from which Newton's
            // method finds this root and not a neighbour. The roots come out in falling order,
            // from near 1 to near -1.
            long double x = std::cos(std::numbers::pi_v<long double> * (i + 0.75L) / (size + 0.5L));
            long double derivative = 0.0L;
            for (int iteration = 0; iteration < 100; ++iteration) {
                long double p0 = 1.0L, p1 = x;
                // The three-term recurrence climbs to degree 64; afterwards p1 holds that
                // polynomial at x and p0 the one of degree 63, both needed for the derivative.
                for (int k = 2; k <= size; ++k) {
                    const long double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                derivative = size * (x * p1 - p0) / (x * x - 1.0L);
                const long double correction = p1 / derivative;
                x -= correction;
                // Where long double is too coarse for a correction this small, the loop ends at
                // its limit of 100 rounds.
                if (std::fabs(correction) < 1e-19L) break;
            }
            nodes[static_cast<std::size_t>(i)] = x;
            weights[static_cast<std::size_t>(i)] =
                2.0L / ((1.0L - x * x) * derivative * derivative);
        }
    }
};

TEST(AngularValue, IsNormalisedForEveryValidTerm) {
    const GaussLegendre rule;
    long double worst = 0.0L;
    int worst_l = 0, worst_m = 0;
    for (int l = 0; l <= 49; ++l) {
        for (int m = -l; m <= l; ++m) {
            // Once per term is enough, as the 64 values below share the same coefficients.
            prepare_angular(static_cast<std::int16_t>(l), static_cast<std::int16_t>(m));
            long double integral = 0.0L;
            for (int i = 0; i < GaussLegendre::size; ++i) {
                // The rule integrates over cos θ, so its nodes are cosines, and the factor sin θ
                // of the surface element is already contained in the variable.
                const double theta =
                    static_cast<double>(std::acos(rule.nodes[static_cast<std::size_t>(i)]));
                const long double value = angular_value(static_cast<std::int16_t>(l),
                                                        static_cast<std::int16_t>(m), theta);
                integral += rule.weights[static_cast<std::size_t>(i)] * value * value;
            }
            // The integral over the azimuth contributes the factor 2π, as the function does not
            // depend on that angle in magnitude.
            const long double deviation =
                std::fabs(2.0L * std::numbers::pi_v<long double> * integral - 1.0L);
            // EXPECT rather than ASSERT, so the loop runs on and the worst term is found among all
            // 2500.
            EXPECT_LT(deviation, 1e-12L) << "l=" << l << " m=" << m;
            if (deviation > worst) worst = deviation, worst_l = l, worst_m = m;
        }
    }
    std::printf("angular normalisation: worst |2π·integral - 1| = %.2Le at l=%d m=%d\n", worst,
                worst_l, worst_m);
}

TEST(PolarAngle, MeasuresFromThePolarAxisIntoMinusPiToPi) {
    struct Case {
        double a, b, expected;
    };
    // The first number lies along the polar axis. Two cases differ from std::atan2(b, a): the
    // negative axis with b = 0 gives -π instead of π, and the origin gives π/2 instead of 0. The
    // tiny b of ±1e-300 shows that the sign of b alone chooses between π and -π.
    const Case cases[] = {
        {1, 0, 0.0},           {0, 1, pi / 2},      {0, -1, -pi / 2},   {-1, 0, -pi},
        {-1, -1, -3 * pi / 4}, {-1, 1, 3 * pi / 4}, {0, 0, pi / 2},     {1, 1, pi / 4},
        {2, -2, -pi / 4},      {-3, 1e-300, pi},    {-3, -1e-300, -pi},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(polar_angle(c.a, c.b), c.expected) << "a=" << c.a << " b=" << c.b;
    }
}

}  // namespace
