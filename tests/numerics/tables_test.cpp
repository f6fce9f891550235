// Function tables, function values, the Wertebereich and the length scale of the legends.
#include "numerics/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "numerics/angular.h"
#include "numerics/radial.h"

namespace {

// A float's bits, so that -0 and 0 differ (the web build's library has no std::bit_cast).
std::uint32_t bits_of(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The tables of the last compute, which function_value reads.
class Tables : public ::testing::Test {
  protected:
    void compute(std::vector<numerics::Zustand> terms, double radius, int darstellung = 0) {
        function_tables = numerics::compute_tables(
            numerics::zustandsliste_of(terms), radius,
            numerics::darstellung_of(static_cast<std::int8_t>(darstellung)));
    }

    double function_value(double a, double b) const {
        return numerics::function_value(function_tables, a, b);
    }

    numerics::FunctionTables function_tables;
};

constexpr numerics::Zustand state_1s{1.0, 1, 0, 0};

TEST_F(Tables, OneSAtTheOriginIsTwiceTheSphericalConstantInSinglePrecision) {
    compute({state_1s}, 10.0);
    EXPECT_NEAR(function_value(0.0, 0.0), 0.5641896, 1e-7);
    EXPECT_EQ(function_value(0.0, 0.0),
              static_cast<double>(2.0f) * static_cast<double>(0.28209479177387814f));
}

TEST_F(Tables, OneSIsTheSameAtEveryPointOfOneDistance) {
    compute({state_1s}, 10.0);
    const double reference = function_value(5.0, 0.0);
    EXPECT_NEAR(reference, 2.0 * std::exp(-5.0) / (2.0 * std::sqrt(std::numbers::pi)), 1e-7);
    for (auto [a, b] : {std::pair{3.0, 4.0}, {-5.0, 0.0}, {0.0, 5.0}, {4.0, -3.0}, {-3.0, -4.0}}) {
        EXPECT_EQ(function_value(a, b), reference) << "a=" << a << " b=" << b;
    }
}

TEST_F(Tables, DarstellungTurnsPsiIntoItsSquareAndItsRadialWeights) {
    compute({state_1s}, 10.0);
    const double psi = function_value(3.0, 4.0);  // r = 5
    const double expected[] = {psi, psi * psi, 5.0 * (psi * psi), (5.0 * psi) * (5.0 * psi)};
    for (double coefficient : {1.0, -1.0}) {
        for (int darstellung = 0; darstellung < 4; ++darstellung) {
            compute({{coefficient, 1, 0, 0}}, 10.0, darstellung);
            const double sign = darstellung == 0 ? coefficient : 1.0;
            EXPECT_EQ(function_value(3.0, 4.0), sign * expected[darstellung])
                << "coefficient " << coefficient << " darstellung " << darstellung;
            if (darstellung >= 2) {
                EXPECT_EQ(function_value(0.0, 0.0), 0.0) << "darstellung " << darstellung;
            }
        }
    }
    compute({state_1s}, 10.0, 7);
    EXPECT_EQ(function_tables.darstellung, numerics::Darstellung::psi);
}

TEST_F(Tables, TermsAddInDoubleAndFollowTheirCoefficients) {
    compute({state_1s}, 10.0);
    const double one = function_value(1.0, 2.0);
    compute({state_1s, {-0.5, 1, 0, 0}, {2.0, 1, 0, 0}}, 10.0);
    EXPECT_DOUBLE_EQ(function_value(1.0, 2.0), 2.5 * one);
}

TEST_F(Tables, OppositeSidesOfTheAxisUseTheirOwnAngularEntriesAndDifferForOddM) {
    compute({{1.0, 2, 1, 1}}, 10.0);
    const double upper = function_value(0.0, 5.0), lower = function_value(0.0, -5.0);
    EXPECT_EQ(upper, double(function_tables.radial[0][500]) *
                         double(function_tables.angular[0][1440 + 720]));
    EXPECT_EQ(lower, double(function_tables.radial[0][500]) *
                         double(function_tables.angular[0][1440 - 720]));
    EXPECT_NE(upper, 0.0);
    EXPECT_EQ(upper, -lower);
}

TEST_F(Tables, EntriesAreTheFunctionsAtTheirArgumentsInSinglePrecision) {
    const numerics::Zustand term{-0.75, 6, 2, -1};
    compute({state_1s, term}, 250.0);
    for (int i : {0, 1, 333, 1000, 1415, 1416}) {
        EXPECT_EQ(function_tables.radial[1][static_cast<std::size_t>(i)],
                  static_cast<float>(numerics::radial_value(6, 2, i * 0.25) * -0.75))
            << "i=" << i;
    }
    for (int j : {-1440, -721, 0, 1, 1440}) {
        EXPECT_EQ(function_tables.angular[1][static_cast<std::size_t>(j + 1440)],
                  static_cast<float>(numerics::angular_value(2, -1, j * numerics::angular_step)))
            << "j=" << j;
    }
}

// The radial tables multiply R's factors instead of joining their logarithms and fall back on
// radial_value where that could move an entry; every entry of every term, at radii from tiny to
// huge and coefficients of either sign and any size, is radial_value's rounded all the same.
TEST(RadialTable, EveryEntryIsRadialValueInSinglePrecision) {
    const double radii[] = {0.0, 1e-3, 0.7, 10.0, 50.0, 333.3, 8000.0, 1e6, 1e60, -20.0};
    const double coefficients[] = {1.0, -0.37, 1e-40, 3e38, -1e300};
    numerics::FunctionTables tables;
    for (const std::int16_t n : {1, 2, 3, 5, 8, 13, 21, 34, 49, 50})
        for (const int l : {0, 1, n / 2, n - 1})
            for (const double radius : radii)
                for (const double c : coefficients) {
                    if (l >= n || ((n + l) % 3 != 0 && c != 1.0 && c != -0.37)) continue;
                    numerics::fill_radial_table(tables, 1, {c, n, static_cast<std::int16_t>(l), 0},
                                                radius);
                    const double step = std::fabs(radius) / numerics::radial_steps_per_radius;
                    for (int i = 0; i < numerics::radial_table_size; ++i) {
                        const double value =
                            numerics::radial_value(n, static_cast<std::int16_t>(l), i * step) * c;
                        const float expected =
                            std::isinf(value)
                                ? std::copysign(std::numeric_limits<float>::max(), value)
                            : std::fabs(value) > std::numeric_limits<float>::max()
                                ? std::copysign(std::numeric_limits<float>::max(), value)
                                : static_cast<float>(value);
                        ASSERT_EQ(bits_of(tables.radial[0][static_cast<std::size_t>(i)]),
                                  bits_of(expected))
                            << "n " << n << ", l " << l << ", radius " << radius << ", c " << c
                            << ", entry " << i;
                    }
                }
}

TEST_F(Tables, RadiusIndexHalfwayBetweenEntriesRoundsToTheEvenOne) {
    // On a radius of 16 the distances 1, 3 and 5 lie exactly at 62.5, 187.5 and 312.5 steps.
    compute({state_1s}, 16.0);
    const double angular = function_tables.angular[0][1440];
    for (auto [r, i] : {std::pair{1.0, 62}, {3.0, 188}, {5.0, 312}}) {
        EXPECT_EQ(function_value(r, 0.0),
                  double(function_tables.radial[0][static_cast<std::size_t>(i)]) * angular)
            << "r=" << r;
    }
}

TEST_F(Tables, IndexJustPastTheCornerReadsTheRadialFactorThere) {
    compute({{1.0, 3, 0, 0}}, 10.0);
    const double angular = function_tables.angular[0][1440];
    // 1000·14.159/10 rounds to 1416, a 480-row screen's corner pixel.
    EXPECT_EQ(function_tables.radial[0][1416],
              static_cast<float>(numerics::radial_value(3, 0, 1416 * (10.0 / 1000))));
    EXPECT_EQ(function_value(14.159, 0.0), double(function_tables.radial[0][1416]) * angular);
    // Anything further out takes the last entry as well.
    EXPECT_EQ(function_value(1e6, 0.0), function_value(14.159, 0.0));
    EXPECT_EQ(function_value(1e300, 1e300), double(function_tables.radial[0][1416]) *
                                                double(function_tables.angular[0][1440 + 360]));
}

TEST_F(Tables, RadiusWithoutExtentGivesTheValueAtTheOriginEverywhere) {
    for (double radius :
         {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        compute({state_1s}, radius);
        EXPECT_NEAR(function_value(3.0, 4.0), 0.5641896, 1e-7) << "radius " << radius;
        const numerics::Wertebereich range = numerics::scan_wertebereich(function_tables);
        EXPECT_EQ(range.fmin, 0.0) << "radius " << radius;
        EXPECT_EQ(range.fmax, function_value(0.0, 0.0)) << "radius " << radius;
    }
}

TEST_F(Tables, NegativeRadiusStandsForItsMagnitude) {
    compute({{1.0, 2, 1, 0}}, 10.0);
    const double value = function_value(3.0, -4.0);
    const numerics::Wertebereich range = numerics::scan_wertebereich(function_tables);
    compute({{1.0, 2, 1, 0}}, -10.0);
    EXPECT_EQ(function_value(3.0, -4.0), value);
    const numerics::Wertebereich mirrored = numerics::scan_wertebereich(function_tables);
    EXPECT_EQ(mirrored.fmin, range.fmin);
    EXPECT_EQ(mirrored.fmax, range.fmax);
}

TEST_F(Tables, OnlyFourTermsAreTabulatedAndTablesWithoutTermsGiveNothing) {
    compute({state_1s, state_1s, state_1s, state_1s, state_1s}, 10.0);
    EXPECT_EQ(function_tables.count, 4);
    compute({state_1s}, 10.0);
    EXPECT_EQ(function_tables.count, 1);
    EXPECT_NE(function_value(1.0, 1.0), 0.0);
    function_tables = numerics::FunctionTables{};
    EXPECT_EQ(function_value(1.0, 1.0), 0.0);
    numerics::Zustandsliste negative;
    negative.count = -3;
    function_tables = numerics::compute_tables(negative, 10.0, numerics::Darstellung::psi);
    EXPECT_EQ(function_tables.count, 0);
    EXPECT_TRUE(function_tables.radial[0].empty());
    EXPECT_EQ(function_value(std::numeric_limits<double>::quiet_NaN(), 1.0), 0.0);
}

TEST_F(Tables, WertebereichOfOneSIsTheOriginWidenedByTwoPercent) {
    compute({state_1s}, 10.0);
    const numerics::WidenedWertebereich widened =
        numerics::widen_wertebereich(numerics::scan_wertebereich(function_tables));
    EXPECT_FALSE(widened.all_values_identical);
    EXPECT_EQ(widened.range.fmin, 0.0);
    EXPECT_DOUBLE_EQ(widened.range.fmax, 1.02 * function_value(0.0, 0.0));
}

TEST_F(Tables, WertebereichGridReachesTheBorderAndWidensBothSides) {
    // 2p along the axis: ψ grows up to r = 2, so on a radius of 1.875 (a step of 1/16, summed
    // exactly) the extremes lie on the left and right border columns.
    compute({{1.0, 2, 1, 0}}, 1.875);
    const numerics::Wertebereich range =
        numerics::widen_wertebereich(numerics::scan_wertebereich(function_tables)).range;
    EXPECT_DOUBLE_EQ(range.fmax, 1.02 * function_value(1.875, 0.0));
    EXPECT_DOUBLE_EQ(range.fmin, 1.02 * function_value(-1.875, 0.0));
    EXPECT_LT(range.fmin, 0.0);
}

// The scan, and its rows shared out and run in reverse order, give bit for bit what one pass over
// the grid with function_value gives, down to the sign of a zero limit.
TEST_F(Tables, TheScanInRowsIsOnePassOverTheGrid) {
    const auto one_pass = [this](double radius) {
        const double extent = std::fabs(radius), step = extent / 30;
        numerics::Wertebereich range;
        double b = -extent;
        int rows = 0;
        do {
            double a = -extent;
            int columns = 0;
            do {
                const double value = function_value(a, b);
                if (value > range.fmax) range.fmax = value;
                if (value < range.fmin) range.fmin = value;
                a += step;
            } while (a <= extent && ++columns < 61);
            b += step;
        } while (b <= extent && ++rows < 61);
        return range;
    };
    const numerics::ParallelFor backwards = [](std::size_t count,
                                               const std::function<void(std::size_t)>& task) {
        for (std::size_t n = count; n-- > 0;) task(n);
    };
    struct Case {
        std::vector<numerics::Zustand> terms;
        double radius;
        int darstellung;
    };
    const Case cases[] = {
        {{{1.0, 2, 1, 0}}, 1.875, 0},
        {{{-1.0, 1, 0, 0}}, 10.0, 0},  // below 0 everywhere: the largest value stays +0
        {{{0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}, 50.0, 1},
        {{{1.0, 3, 2, 1}}, 17.3, 3},
        {{{1.0, 3, 1, 0}}, 0.0, 0},
    };
    for (const Case& c : cases) {
        compute(c.terms, c.radius, c.darstellung);
        const numerics::Wertebereich expected = one_pass(c.radius);
        for (const numerics::Wertebereich& scanned :
             {numerics::scan_wertebereich(function_tables),
              numerics::scan_wertebereich(function_tables, backwards)}) {
            EXPECT_EQ(std::memcmp(&scanned.fmin, &expected.fmin, sizeof(double)), 0)
                << "radius " << c.radius << ": " << scanned.fmin << " " << expected.fmin;
            EXPECT_EQ(std::memcmp(&scanned.fmax, &expected.fmax, sizeof(double)), 0)
                << "radius " << c.radius << ": " << scanned.fmax << " " << expected.fmax;
        }
    }
}

TEST_F(Tables, EmptyRangeGivesZeroToOneAndSaysSo) {
    const std::vector<std::vector<numerics::Zustand>> cases = {{}, {{0.0, 3, 1, 1}}};
    for (const auto& terms : cases) {
        compute(terms, 10.0);
        const numerics::WidenedWertebereich widened =
            numerics::widen_wertebereich(numerics::scan_wertebereich(function_tables));
        EXPECT_TRUE(widened.all_values_identical) << "terms " << terms.size();
        EXPECT_EQ(widened.range.fmin, 0.0);
        EXPECT_EQ(widened.range.fmax, 1.0);
    }
}

TEST_F(Tables, HugeCoefficientsSaturateTheSinglePrecisionEntries) {
    compute({{1e300, 1, 0, 0}}, 10.0);
    EXPECT_EQ(function_tables.radial[0][0], std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isfinite(function_value(0.0, 0.0)));
}

// Tables whose angular entry j holds j and whose radial entries are 1: function_value tells the
// angular entry it read.
numerics::FunctionTables entry_tables() {
    numerics::FunctionTables t;
    t.count = 1;
    t.radius = 1.0;
    t.radial[0].assign(numerics::radial_table_size, 1.0f);
    for (int j = -numerics::angular_steps_per_pi; j <= numerics::angular_steps_per_pi; ++j)
        t.angular[0].push_back(static_cast<float>(j));
    return t;
}

// The entry as its definition gives it: the nearest to 1440·θ/π (ties to even) of polar_angle.
double entry_of_polar_angle(double a, double b) {
    const double position = 1440 * numerics::polar_angle(a, b) / std::numbers::pi;
    return std::clamp(std::nearbyint(position), -1440.0, 1440.0);
}

// The entry is found without the arc tangent where that is safe; points on and a hair beside each
// boundary between two entries, on the axes, signed zeros and extreme sizes must read the entry of
// the polar angle all the same.
TEST(AngularEntry, IsTheEntryOfThePolarAngleAtBoundariesAxesAndExtremes) {
    const numerics::FunctionTables tables = entry_tables();
    std::vector<std::pair<double, double>> points = {
        {0.0, 0.0},        {-0.0, 0.0},     {0.0, -0.0},         {-0.0, -0.0},
        {1.0, 0.0},        {-1.0, 0.0},     {-1.0, -0.0},        {0.0, 1.0},
        {0.0, -1.0},       {-3.0, 1e-300},  {-3.0, -1e-300},     {1e-310, 1e-310},
        {-1e-320, 5e-321}, {1e300, -1e300}, {-1.7e308, 1.7e308}, {1e300, 1e-300}};
    // Each boundary, and angles off it by fractions of an entry: inside the margin of the safe
    // test, just outside it, and the middle of the entry below.
    for (int k = -1440; k <= 1441; ++k) {
        for (const long double offset : {-0.5L, -3e-8L, -1e-9L, 0.0L, 1e-9L, 3e-8L}) {
            const long double phi =
                (2 * k - 1 + 2 * offset) * std::numbers::pi_v<long double> / 2880;
            for (const double r : {1e-200, 0.37, 1.0, 50.0, 8000.0, 1e200}) {
                const double a = static_cast<double>(r * std::cos(phi));
                const double b = static_cast<double>(r * std::sin(phi));
                for (const double da : {-1.0, 0.0, 1.0})
                    for (const double db : {-1.0, 0.0, 1.0})
                        points.emplace_back(da == 0 ? a : std::nextafter(a, da * HUGE_VAL),
                                            db == 0 ? b : std::nextafter(b, db * HUGE_VAL));
            }
        }
    }
    for (const auto& [a, b] : points)
        ASSERT_EQ(numerics::function_value(tables, a, b), entry_of_polar_angle(a, b))
            << "a " << a << ", b " << b;
}

// The radial entry is found by a multiplication where that is safe; distances on and a hair beside
// each halfway point between two entries and about the last one, at extents from tiny to huge, read
// the entry of the definition, the nearest to 1000·r/radius, all the same.
TEST(RadialEntry, IsTheNearestEntryToTheDistanceAtHalfwayPointsAndTheLastEntry) {
    numerics::FunctionTables tables;
    tables.count = 1;
    for (int i = 0; i < numerics::radial_table_size; ++i)
        tables.radial[0].push_back(static_cast<float>(i));
    tables.angular[0].assign(numerics::angular_table_size, 1.0f);
    for (const double extent : {1e-300, 3e-7, 0.37, 1.0, 50.0, 8000.0, 1e300}) {
        tables.radius = extent;
        for (int k = 0; k <= 1500; ++k)
            for (const double offset : {-1e-7, 0.0, 1e-7, 0.25}) {
                const double r0 = (k + 0.5 + offset) * (extent / 1000);
                for (const double r : {std::nextafter(r0, 0.0), r0, std::nextafter(r0, HUGE_VAL)}) {
                    // The distance as function_value forms it, which squaring turns to 0 at
                    // the tiniest extent.
                    const double position = 1000 * (std::sqrt(r * r + 0.0) / extent);
                    const double expected = position < 1416 ? std::nearbyint(position) : 1416.0;
                    ASSERT_EQ(numerics::function_value(tables, r, 0.0), expected)
                        << "extent " << extent << ", r " << r;
                }
            }
    }
}

TEST(ScaleTickStep, StepsDownWithTheRadius) {
    const std::pair<double, int> cases[] = {
        {4.9, 1},   {5, 5},     {9.99, 5},  {10, 10},   {49.9, 10}, {50, 50}, {99, 50},
        {100, 100}, {499, 100}, {500, 500}, {1e6, 500}, {0, 1},     {-7, 1}};
    for (auto [radius, step] : cases)
        EXPECT_EQ(numerics::scale_tick_step(radius), step) << "radius " << radius;
}

}  // namespace
