// The values along lines are function_value's, bit for bit: on the relief's own lines, on random
// lines and tables, at points on the boundaries between table entries, and at degenerate inputs.
#include "numerics/kernels/line_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "tests/support/lane_width.h"

namespace {

using numerics::Darstellung;
using numerics::kernels::LineValues;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Counts the points of the line whose value differs from function_value's in any bit, at every
// lane width; each point also comes four times over, so that it fills a whole group of lanes, as
// it does not when it stands alone.
int mismatches(const numerics::FunctionTables& tables, const std::vector<double>& xs, double b) {
    std::vector<double> grouped = xs;
    for (double x : xs) grouped.insert(grouped.end(), 4, x);
    const LineValues line_values(tables, grouped);
    int wrong = 0;
    for (const numerics::kernels::LaneWidth width : test_support::lane_widths) {
        const test_support::ForcedLaneWidth forced(width);
        std::vector<double> values(grouped.size());
        line_values.on_line(b, values);
        for (std::size_t k = 0; k < grouped.size(); ++k) {
            const double expected = numerics::function_value(tables, grouped[k], b);
            if (std::bit_cast<std::uint64_t>(values[k]) == std::bit_cast<std::uint64_t>(expected))
                continue;
            if (++wrong <= 3)
                ADD_FAILURE() << "a=" << grouped[k] << " b=" << b << " radius=" << tables.radius
                              << " lanes " << static_cast<int>(width) << ": expected " << expected
                              << ", got " << values[k];
        }
    }
    return wrong;
}

numerics::FunctionTables tables_of(const std::vector<numerics::Zustand>& terms, double radius,
                                   Darstellung darstellung) {
    return numerics::compute_tables(numerics::zustandsliste_of(terms), radius, darstellung);
}

TEST(LineValues, AreFunctionValueOnTheReliefsLines) {
    // The relief's points: 491 steps across, 400 lines, accumulated as the picture does.
    constexpr double radius = 50;
    const double dx = 2 * radius / 490, dy = 2 * radius / 399;
    std::vector<double> xs{-radius};
    for (double x = -radius; xs.size() < 491;) xs.push_back(x += dx);
    const auto tables = tables_of({{1.0, 4, 2, 0}}, radius, Darstellung::psi);
    int wrong = 0;
    double y = radius;
    for (int line = 0; line < 400; ++line, y -= dy) wrong += mismatches(tables, xs, y);
    EXPECT_EQ(wrong, 0);
}

TEST(LineValues, AreFunctionValueOnRandomLinesAndTables) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> n_of(1, 8);
    int wrong = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<numerics::Zustand> terms;
        const int count = 1 + round % 4;
        for (int k = 0; k < count; ++k) {
            const auto n = static_cast<std::int16_t>(n_of(random));
            const auto l = static_cast<std::int16_t>(random() % n);
            const auto m = static_cast<std::int16_t>(static_cast<int>(random() % (2 * l + 1)) - l);
            terms.push_back({unit(random), n, l, m});
        }
        const double radius = std::ldexp(1.0 + unit(random), static_cast<int>(random() % 20) - 6);
        const auto tables = tables_of(terms, radius, numerics::darstellung_of(round % 4));
        std::vector<double> xs;
        for (int k = 0; k < 300; ++k) xs.push_back(1.5 * radius * unit(random));
        wrong += mismatches(tables, xs, 1.5 * radius * unit(random));
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LineValues, AreFunctionValueOnTheBoundariesBetweenEntries) {
    // Radius 2000 puts the radial boundaries at half-integer distances: (3, 4) lies at 2.5 steps,
    // (6, 8) at 5, (1.5, 2) at 1.25. The rays at the angles between angular entries hold points as
    // close to a boundary as doubles can be.
    const auto tables = tables_of({{0.7, 5, 3, 2}, {0.3, 3, 1, -1}}, 2000, Darstellung::psi);
    int wrong = 0;
    for (double scale : {0.5, 1.0, 2.0, 3.0, 7.0, 283.1})
        for (double sign_a : {1.0, -1.0})
            for (double sign_b : {1.0, -1.0})
                wrong += mismatches(tables, {sign_a * 3 * scale, sign_a * 4 * scale},
                                    sign_b * 4 * scale) +
                         mismatches(tables, {sign_a * 4 * scale}, sign_b * 3 * scale);
    for (int h = -1440; h < 1440; h += 7) {
        const double angle = (h + 0.5) * std::numbers::pi / 1440;
        for (double distance : {1.0, 333.3, 1999.0}) {
            const double b = distance * std::sin(angle);
            wrong += mismatches(tables, {distance * std::cos(angle)}, b);
            wrong += mismatches(tables, {std::nextafter(distance * std::cos(angle), 0.0)}, b);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LineValues, AreFunctionValueNearEveryAngularBoundary) {
    // Points a little off each boundary between angular entries, from well inside the distance
    // where the angle's estimate is trusted to beyond it, on both sides: an estimate trusted
    // closer than its error allows gives some of them the neighbouring entry.
    const auto tables = tables_of({{1.0, 4, 3, 2}}, 40, Darstellung::psi);
    int wrong = 0;
    for (int h = -1440; h < 1440; ++h)
        for (double offset : {3e-5, 6e-5, 9e-5, 1.2e-4, 1.5e-4, 1.8e-4, 2.5e-4})
            for (double side : {-1.0, 1.0}) {
                const double angle = (h + 0.5 + side * offset) * std::numbers::pi / 1440;
                wrong += mismatches(tables, {17 * std::cos(angle)}, 17 * std::sin(angle));
            }
    EXPECT_EQ(wrong, 0);
}

TEST(LineValues, AreFunctionValueAtDegenerateInputs) {
    const std::vector<double> xs{0.0,      -0.0,      1e-300, -1e-300, 5e-324, 1e300, -1e300,
                                 infinity, -infinity, nan,    3.0,     -3.0,   20.0,  1e-90};
    const std::vector<double> bs{0.0,       -0.0, 1e-300, -1e-300, 1e300, infinity,
                                 -infinity, nan,  2.0,    -2.0,    1e-90, -7.5};
    int wrong = 0;
    for (double radius : {20.0, -20.0, 0.0, 1e-120, 1e120, nan, infinity})
        for (int d = 0; d < 4; ++d) {
            const auto tables = tables_of({{1.0, 3, 2, 1}}, radius,
                                          numerics::darstellung_of(static_cast<std::int8_t>(d)));
            for (double b : bs) wrong += mismatches(tables, xs, b);
        }
    numerics::FunctionTables no_terms;
    no_terms.radius = 5;
    no_terms.darstellung = Darstellung::r_psi_squared;
    for (double b : bs) wrong += mismatches(no_terms, xs, b);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
