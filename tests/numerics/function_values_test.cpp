// Every lane width of function_values gives function_value's values bit for bit.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "tests/support/lane_width.h"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// function_values takes one, two or four points at a time. Over square grids of points as fine
// as a picture's pixels, with four real terms in every Darstellung, and over points where the quick
// entries fail (axes, the origin, NaN, infinities, tiny and huge coordinates, the last radial
// entries), every width gives function_value's values bit for bit.
TEST(FunctionValues, EveryLaneWidthGivesFunctionValueBitForBit) {
    std::vector<double> a, b;
    numerics::Zustandsliste liste;
    liste.count = 4;
    liste.term(1) = numerics::Zustand{0.5, 50, 0, 0};
    liste.term(2) = numerics::Zustand{0.5, 4, 2, 0};
    liste.term(3) = numerics::Zustand{-0.5, 3, 1, 1};
    liste.term(4) = numerics::Zustand{0.5, 2, 1, -1};
    const auto same_values = [](const numerics::FunctionTables& t, const std::vector<double>& xs,
                                const std::vector<double>& ys) {
        std::vector<double> expected(xs.size()), values(xs.size());
        for (std::size_t n = 0; n < xs.size(); ++n)
            expected[n] = numerics::function_value(t, xs[n], ys[n]);
        for (const numerics::kernels::LaneWidth width : test_support::lane_widths) {
            const test_support::ForcedLaneWidth forced(width);
            numerics::function_values(t, xs.data(), ys.data(), xs.size(), values.data());
            for (std::size_t n = 0; n < xs.size(); ++n)
                if (std::memcmp(&expected[n], &values[n], sizeof(double)) != 0)
                    return ::testing::AssertionFailure()
                           << "lanes " << static_cast<int>(width) << ", point (" << xs[n] << ", "
                           << ys[n] << "): " << values[n] << ", expected " << expected[n];
        }
        return ::testing::AssertionSuccess();
    };
    std::vector<double> radii = {0.1, 0.5, 2.5, 75, 100, 150, 250, 500, 1000, 1234.56, 8000, 10000};
    for (int r = 1; r <= 60; ++r) radii.push_back(r);
    int darstellung = 0;
    // The sides of an EGA and a VGA picture square in pixels; odd, so that the axes are points.
    for (const int side : {241, 321}) {
        for (const double r : radii) {
            const numerics::FunctionTables real = numerics::compute_tables(
                liste, r, static_cast<numerics::Darstellung>(darstellung++ % 4));
            a.clear();
            b.clear();
            for (int row = 0; row < side; ++row)
                for (int column = 0; column < side; ++column) {
                    a.push_back(-r + 2 * r * column / (side - 1));
                    b.push_back(r - 2 * r * row / (side - 1));
                }
            ASSERT_TRUE(same_values(real, a, b))
                << "radius " << r << ", " << side << " points a side";
        }
    }
    // Each odd point in every lane of a group of four, among ordinary ones, and a count that
    // leaves points over.
    const double odd[][2] = {{0, 0},         {0, 3},       {-2, 0},      {nan, 1},
                             {1, nan},       {inf, 1},     {-inf, -inf}, {1e-150, 1e-150},
                             {1e299, 1e299}, {-5e-324, 1}, {14.1, 14.1}, {14.2, -14.2},
                             {10, 10},       {-0.0, -1}};
    a.clear();
    b.clear();
    for (const auto& point : odd)
        for (int lane = 0; lane < 4; ++lane) {
            for (int other = 0; other < 4; ++other) {
                a.push_back(other == lane ? point[0] : 0.3 * other - 0.7);
                b.push_back(other == lane ? point[1] : 0.2 * other + 0.1);
            }
        }
    a.push_back(1.5);
    b.push_back(-2.5);
    for (const double r : {10.0, 0.0, -10.0, 5e-324, inf})
        for (int d = 0; d < 4; ++d)
            ASSERT_TRUE(same_values(
                numerics::compute_tables(liste, r, static_cast<numerics::Darstellung>(d)), a, b))
                << "radius " << r << ", Darstellung " << d;
}

}  // namespace
