// The one-dimensional picture: frame, scale and legend texts, the curves' colours and extent, and
// the degenerate inputs.
#include "pictures/radial_plots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "numerics/radial.h"
#include "platform/graphics_library.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/lane_width.h"

namespace {

namespace graph = platform::graph;

// A 640 x 350 screen, the default terms of the menu (n = 1 ... 5, l = 0), radius 50 and fmax 1.8.
class RadialPlots : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::open_graphics_on("EGA");
        for (int k = 1; k <= 5; ++k)
            liste.term(k) = numerics::Zustand{0.0, static_cast<std::int16_t>(k), 0, 0};
        radius = 50;
        fmax = 1.8;
    }
    void TearDown() override { graphics::close_graphics(); }

    void draw(int curves) const {
        pictures::draw_radial_plot_frame(graphics::pc_canvas(), liste, radius,
                                         static_cast<std::int16_t>(curves));
        pictures::draw_radial_curves(graphics::pc_canvas(), liste, radius, fmax, curves,
                                     platform::pace());
    }

    numerics::Zustandsliste liste{};
    double radius = 0;
    double fmax = 0;

    // The columns left of the legend where a colour shows.
    static std::vector<int> columns_of(int colour) {
        std::vector<int> columns;
        for (int x = 0; x < 512; ++x)
            for (int y = 0; y <= graph::get_max_y(); ++y)
                if (graph::get_pixel(x, y) == colour) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }

    static bool colour_anywhere(int colour) {
        for (std::uint8_t pixel : graph::framebuffer())
            if (pixel == colour) return true;
        return false;
    }
};

struct FrameCase {
    double radius = 0;
    int scale_length = 0;
    const char* scale_text = "";
    int curves = 0;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << "radius " << c.radius << ", " << c.curves << " curves";
}

class RadialFrame : public RadialPlots, public ::testing::WithParamInterface<FrameCase> {};

// The frame, drawn again by hand with the library: the axes, the label and the scale in white, and
// one legend line per curve in the curve's colour. More than five curves show five.
TEST_P(RadialFrame, AxesLabelScaleAndLegend) {
    const FrameCase& c = GetParam();
    liste.term(3).l = 2;
    pictures::draw_radial_plot_frame(graphics::pc_canvas(), liste, c.radius,
                                     static_cast<std::int16_t>(c.curves));
    const std::vector<std::uint8_t> drawn = graph::framebuffer();

    graph::clear_device();
    graph::set_color(15);
    graph::line(9, 0, 9, 301);
    graph::line(10, 301, 510, 301);
    graph::out_text_xy(16, 14, "r\xFDR\xFD(r)");
    const int right = 10 + c.scale_length;
    graph::line(10, 320, right, 320);
    graph::line(10, 323, 10, 317);
    graph::line(right, 323, right, 317);
    graph::out_text_xy(10 + c.scale_length / 2, 320, c.scale_text);
    const char* legend[] = {"n =  1  l =  0", "n =  2  l =  0", "n =  3  l =  2", "n =  4  l =  0",
                            "n =  5  l =  0"};
    for (int i = 1; i <= c.curves && i <= 5; ++i) {
        graph::set_color(15 - i);
        graph::out_text_xy(512, 14 * (i + 2), legend[i - 1]);
    }
    EXPECT_EQ(test_support::pixels_differing_from(drawn), 0);
}

INSTANTIATE_TEST_SUITE_P(Radii, RadialFrame,
                         ::testing::Values(FrameCase{50, 500, " 50 a0", 5},
                                           FrameCase{4, 125, "  1 a0", 3},
                                           FrameCase{12, 417, " 10 a0", 1},
                                           FrameCase{3, 167, "  1 a0", 0},
                                           FrameCase{700, 357, "500 a0", 9}));

// Each curve is 500 pieces from x 10 to 510 in colour 15 - j, the 1s curve peaking at r = 1 with
// 4/e² ≈ 0.541, that is at y = 301 - 292·0.541/1.8 ≈ 213. The last curve drawn lies over the
// others, so its whole extent shows.
TEST_F(RadialPlots, CurvesSpanTheRAxisInTheirColours) {
    draw(1);
    std::vector<int> columns = columns_of(14);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 10);
    EXPECT_EQ(columns.back(), 510);
    EXPECT_EQ(columns.size(), 501u);
    EXPECT_EQ(graph::get_pixel(20, 213), 14);
    for (int y = 0; y <= graph::get_max_y(); ++y) {
        if (graph::get_pixel(20, y) == 14) {
            EXPECT_NEAR(y, 213, 2) << "each piece joins its neighbours";
        }
    }
    EXPECT_EQ(graphics::world_state.world_map, graphics::AffineMap{});

    draw(5);
    columns = columns_of(10);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 10);
    EXPECT_EQ(columns.back(), 510);
    for (int colour = 11; colour <= 14; ++colour)
        EXPECT_TRUE(!columns_of(colour).empty()) << colour;
    EXPECT_FALSE(colour_anywhere(9));
}

// The curves as the picture drew them before it had a quicker value: radial_value at every point.
void draw_curves_with_radial_value(const numerics::Zustandsliste& liste, double radius, double fmax,
                                   int curves) {
    graphics::set_world_window(0, 1, 301, 9, 0, 1, 0, fmax);
    for (int j = 1; j <= curves; ++j) {
        const numerics::Zustand& term = liste.term(j);
        double r = 0, previous = 0;
        for (int k = 1; k <= 500; ++k) {
            r += radius / 500;
            const double r_times_radial = r * numerics::radial_value(term.n, term.l, r);
            const double value = r_times_radial * r_times_radial;
            graphics::draw_line(k + 9, previous, k + 10, value, static_cast<std::int16_t>(15 - j));
            previous = value;
        }
    }
    graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
}

// Over many terms, radii and value ranges (fmax small enough that the curves run far off the top,
// too), the curves are pixel for pixel the ones radial_value gives, at every vector width.
TEST_F(RadialPlots, CurvesArePixelForPixelThoseOfRadialValue) {
    for (const numerics::kernels::LaneWidth width : test_support::lane_widths) {
        const test_support::ForcedLaneWidth forced(width);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> n_of(1, 50);
        std::uniform_real_distribution<double> radius_of(0.5, 400), fmax_of(-3, 1);
        for (int round = 0; round < 40; ++round) {
            for (int k = 1; k <= 5; ++k) {
                const auto n = static_cast<std::int16_t>(round < 10 ? k : n_of(random));
                const auto l = static_cast<std::int16_t>(round < 10 ? 0 : n_of(random) % n);
                liste.term(k) = numerics::Zustand{1.0, n, l, 0};
            }
            radius = round < 10 ? 5.0 * (round + 1) : radius_of(random);
            fmax = std::pow(10.0, fmax_of(random));
            graphics::clear_screen();
            pictures::draw_radial_curves(graphics::pc_canvas(), liste, radius, fmax, 5,
                                         platform::pace());
            const std::vector<std::uint8_t> drawn = graph::framebuffer();
            graphics::clear_screen();
            draw_curves_with_radial_value(liste, radius, fmax, 5);
            ASSERT_EQ(drawn, graph::framebuffer())
                << "lanes " << static_cast<int>(width) << ", round " << round << ", radius "
                << radius << ", fmax " << fmax;
        }
    }
}

// No curve: the frame in white and nothing in any curve colour.
TEST_F(RadialPlots, ZeroCurvesDrawOnlyTheFrame) {
    draw(0);
    EXPECT_TRUE(colour_anywhere(15));
    for (int colour = 1; colour <= 14; ++colour) EXPECT_FALSE(colour_anywhere(colour)) << colour;
}

struct DegenerateCase {
    const char* name = "";
    double radius = 0;
    double fmax = 0;
    int curves = 0;
    bool curves_drawn = false;
};

void PrintTo(const DegenerateCase& c, std::ostream* os) {
    *os << c.name;
}

class DegenerateRadialPlot : public RadialPlots,
                             public ::testing::WithParamInterface<DegenerateCase> {};

// Values the menu does not check: the picture is drawn without undefined conversions, the world
// window is the identity afterwards, and an fmax of 0 leaves the curves out. Curve 5 is drawn last
// and so shows wherever the curves lie; there is never a sixth curve (colour 9).
TEST_P(DegenerateRadialPlot, DrawsSafely) {
    const DegenerateCase& c = GetParam();
    radius = c.radius;
    fmax = c.fmax;
    draw(c.curves);
    EXPECT_EQ(graphics::world_state.world_map, graphics::AffineMap{});
    EXPECT_EQ(!columns_of(10).empty(), c.curves_drawn);
    EXPECT_FALSE(colour_anywhere(9));
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Inputs, DegenerateRadialPlot,
    ::testing::Values(DegenerateCase{"radius_zero", 0, 1.8, 5, true},
                      DegenerateCase{"negative_radius", -50, 1.8, 5, true},
                      DegenerateCase{"tiny_radius", 1e-300, 1.8, 5, true},
                      DegenerateCase{"nan_radius", nan, 1.8, 5, true},
                      DegenerateCase{"infinite_radius", inf, 1.8, 5, true},
                      DegenerateCase{"fmax_zero", 50, 0, 5, false},
                      DegenerateCase{"fmax_infinite", 50, inf, 5, false},
                      DegenerateCase{"tiny_fmax_sends_values_far_up", 50, 1e-300, 5, true},
                      DegenerateCase{"negative_fmax", 50, -1.8, 5, true},
                      DegenerateCase{"negative_curve_count", 50, 1.8, -3, false},
                      DegenerateCase{"more_curves_than_terms", 50, 1.8, 99, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
