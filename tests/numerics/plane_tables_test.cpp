// The plane tables: their values stay within an entry's step of the exact ψ on oblique planes in
// both bases and for ions, every lane width gives the same bits, points that are not finite give
// 0, the nodal planes of real orbitals stay 0, and the phase sectors follow arg ψ.
#include "numerics/plane_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "numerics/complex_psi.h"
#include "numerics/plane.h"
#include "tests/support/lane_width.h"

namespace {

using numerics::Basis;
using numerics::ComplexState;
using numerics::ComplexTerm;

struct Points {
    std::vector<double> x, y, z;
};

// A 101 x 101 grid over the square of the radius on the plane.
Points grid_on(const char* plane, double radius) {
    numerics::PlaneChoice choice;
    EXPECT_EQ(numerics::parse_plane(plane, choice), "");
    numerics::PlaneFrame frame;
    EXPECT_EQ(numerics::plane_frame_of(choice, std::nullopt, radius, frame), "");
    Points p;
    for (int row = 0; row <= 100; ++row)
        for (int column = 0; column <= 100; ++column) {
            const numerics::Vector3 q = numerics::square_point(frame, radius * (column - 50) / 50.0,
                                                               radius * (row - 50) / 50.0);
            p.x.push_back(q.x), p.y.push_back(q.y), p.z.push_back(q.z);
        }
    return p;
}

std::vector<std::complex<double>> table_values(const ComplexState& state, double radius,
                                               const Points& p, int detail = 1) {
    const numerics::PlaneTables tables =
        numerics::plane_tables(numerics::prepare_state(state), {radius, detail}, 2 * radius);
    std::vector<std::complex<double>> values(p.x.size());
    numerics::plane_table_values(tables, p.x, p.y, p.z, values);
    return values;
}

TEST(PlaneTables, StayWithinAStepOfTheExactValues) {
    const struct {
        ComplexState state;
        const char* plane;
        double radius;
    } cases[] = {
        {{{{1.0, 2, 1, 1}}, Basis::complex, 1}, "1,1,1:1", 10},
        {{{{1.0, 4, 3, -2}}, Basis::real, 1}, "1,1,1:1", 30},
        {{{{0.6, 3, 2, 1}, {{0.0, 0.8}, 4, 1, -1}}, Basis::complex, 1}, "1,-2,0.5", 40},
        {{{{1.0, 5, 2, 2}}, Basis::real, 26}, "xy", 2},
        {{{{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}, Basis::complex, 1},
         "1,1,1:2",
         50},
        // 24 radial nodes within the radius: the radial table is made finer for them.
        {{{{1.0, 50, 25, 10}}, Basis::complex, 1}, "0,0,1:1000", 5000},
    };
    for (const auto& c : cases) {
        const Points p = grid_on(c.plane, c.radius);
        const numerics::PreparedState prepared = numerics::prepare_state(c.state);
        double coarser = 1e300;
        for (int detail : {1, 3}) {
            const auto values = table_values(c.state, c.radius, p, detail);
            double largest = 0, worst = 0;
            for (std::size_t k = 0; k < values.size(); ++k) {
                const std::complex<double> exact =
                    numerics::state_value(prepared, p.x[k], p.y[k], p.z[k]);
                largest = std::max(largest, std::abs(exact));
                worst = std::max(worst, std::abs(values[k] - exact));
            }
            // Half a step in r and θ moves ψ by a few hundredths of its largest value at most,
            // and less at a finer detail.
            EXPECT_GT(largest, 0) << c.plane;
            EXPECT_LT(worst, 0.05 * largest) << c.plane << " detail " << detail;
            EXPECT_LT(worst, coarser) << c.plane << " detail " << detail;
            coarser = worst;
        }
    }
}

TEST(PlaneTables, EveryLaneWidthGivesTheSameBits) {
    const ComplexState state{
        {{0.6, 7, 4, 3}, {{0.3, -0.4}, 5, 2, -2}, {0.5, 3, 0, 0}}, Basis::complex, 3};
    const Points p = grid_on("2,1,-1:1", 8);
    std::vector<std::vector<std::complex<double>>> results;
    std::vector<std::vector<double>> sectors;
    for (numerics::kernels::LaneWidth width : test_support::lane_widths) {
        const test_support::ForcedLaneWidth forced(width);
        results.push_back(table_values(state, 8, p));
        sectors.emplace_back(results.back().size());
        numerics::phase_sectors(results.back(), sectors.back());
    }
    for (std::size_t w = 1; w < results.size(); ++w)
        for (std::size_t k = 0; k < results[0].size(); ++k) {
            ASSERT_EQ(results[w][k], results[0][k]) << "width " << w << " point " << k;
            ASSERT_EQ(sectors[w][k], sectors[0][k]) << "width " << w << " point " << k;
        }
}

TEST(PlaneTables, RealOrbitalsAreExactlyZeroOnTheirNodalPlanesAndOddPointsGiveZero) {
    // 2p_x on the yz plane, 3d_xy on the xz plane: every entry is multiplied by cos or sin 0,
    // but on the z axis, where the entry at θ = π holds sin π in wide arithmetic, a few 1e-19.
    const Points yz = grid_on("yz", 10), xz = grid_on("xz", 10);
    for (const auto& value : table_values({{{1.0, 2, 1, 1}}, Basis::real, 1}, 10, yz))
        ASSERT_LT(std::abs(value), 1e-16);
    for (const auto& value : table_values({{{1.0, 3, 2, -2}}, Basis::real, 1}, 10, xz))
        ASSERT_LT(std::abs(value), 1e-16);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Points odd{{nan, inf, 1, 0}, {0, 0, -inf, 0}, {0, 0, 0, nan}};
    for (const auto& value : table_values({{{1.0, 1, 0, 0}}, Basis::complex, 1}, 10, odd))
        EXPECT_EQ(value, 0.0);
}

TEST(PlaneTables, PhaseSectorsFollowTheArgument) {
    std::vector<std::complex<double>> values;
    std::vector<double> expected;
    for (int k = 0; k < 240; ++k) {
        const double angle = 2 * std::numbers::pi * k / 240;
        values.push_back(std::polar(1e-3 * (k + 1), angle));
        expected.push_back(6.0 * k / 240);
    }
    values.push_back(0.0);
    expected.push_back(0);
    std::vector<double> sectors(values.size());
    numerics::phase_sectors(values, sectors);
    for (std::size_t k = 0; k < values.size(); ++k) EXPECT_NEAR(sectors[k], expected[k], 1e-6) << k;
}

}  // namespace
