// The relief of profile lines: line placement, the floating horizon, stopping by a key, the
// degenerate inputs, and the legend's texts.
#include "pictures/surface_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "input/taste.h"
#include "numerics/tables.h"
#include "pictures/detail/number_text.h"
#include "platform/graphics_library.h"
#include "tests/pictures/hand_made_tables.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/lane_width.h"

namespace {

// The pictures stop, as in the program, when a key is waiting.
const pictures::StopTest key_stop{input::key_waiting, input::discard_waiting_keys};

namespace graph = platform::graph;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::Pair;

constexpr int relief_colour = 8;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A column range [first, last] of one row.
using ColumnRun = std::pair<int, int>;

// On a 640 x 350 screen (GetMaxX 639, GetMaxY 349), with function tables made by hand: every
// radial entry 1 and the angular entry j given by a function, so that the value at (a, b) is
// angular(j of the polar angle of (a, b)). The front line b = radius has j in 360 ... 1080, the
// back line b = -radius j in -1080 ... -360, and the middle line b = 0 j = -1440 (a < 0) or 0.
class SurfacePicture : public ::testing::Test {
  protected:
    void SetUp() override { open_screen(""); }
    void TearDown() override {
        graphics::close_graphics();
        tables = {};
        radius = 0;
        range = {};
    }

    // What the relief is drawn from.
    static inline numerics::FunctionTables tables{};
    static inline double radius = 0;
    static inline numerics::Wertebereich range{};

    static void open_screen(const std::string& key_script) {
        test_support::open_graphics_on("EGA", false, key_script);
        graphics::load_picture_palette();
    }

    static void hand_made_tables(double table_radius, const std::function<float(int)>& angular) {
        tables = test_support::hand_made_tables(table_radius, angular);
    }
    static void set_range(double picture_radius, double fmin, double fmax) {
        radius = picture_radius;
        range = {fmin, fmax};
    }
    static void draw(int lines) {
        pictures::draw_surface_picture(graphics::pc_canvas(), tables, radius, range,
                                       static_cast<std::int16_t>(lines), key_stop,
                                       platform::pace());
    }

    static int pixel(int x, int y) { return graph::get_pixel(x, y); }

    // The runs of the relief colour in a row, left to right.
    static std::vector<ColumnRun> runs_in_row(int row) {
        std::vector<ColumnRun> runs;
        for (int x = 0; x <= graph::get_max_x(); ++x) {
            if (pixel(x, row) != relief_colour) continue;
            if (!runs.empty() && runs.back().second == x - 1)
                runs.back().second = x;
            else
                runs.emplace_back(x, x);
        }
        return runs;
    }

    static std::vector<int> rows_with_relief() {
        std::vector<int> rows;
        for (int y = 0; y <= graph::get_max_y(); ++y)
            if (!runs_in_row(y).empty()) rows.push_back(y);
        return rows;
    }

    static std::vector<int> relief_rows_in_column(int column) {
        std::vector<int> rows;
        for (int y = 0; y <= graph::get_max_y(); ++y)
            if (pixel(column, y) == relief_colour) rows.push_back(y);
        return rows;
    }
};

// A flat profile line: its height above the bottom row and its first column. It ends 489 columns
// further right (488 when the accumulated x ends a hair above the radius).
struct FlatLine {
    int height_px = 0;
    int first_column = 0;
};

struct FlatCase {
    const char* name = "";
    int lines = 0;
    double radius = 0;
    double fmin = 0;
    double fmax = 0;
    float value = 0;  // the constant value of the function
    bool varying =
        false;  // a function that is not constant instead, shown flat only when fmin = fmax
    std::vector<FlatLine> expected{};
};

void PrintTo(const FlatCase& c, std::ostream* os) {
    *os << c.name;
}

class FlatRelief : public SurfacePicture, public ::testing::WithParamInterface<FlatCase> {};

// A constant function (every value fmin) gives straight horizontal lines, each 150/(lines - 1)
// pixels above and left of the one before, ties of the rounding going to the even neighbour; the
// degenerate inputs draw fewer lines or none. A line's offset and each value are rounded apart, so
// that with fmin -1 (-99.5 pixels) the lines between front and back come out a pixel lower.
TEST_P(FlatRelief, DrawsOneStraightLinePerProfileLine) {
    const FlatCase& c = GetParam();
    hand_made_tables(std::isfinite(c.radius) ? std::fabs(c.radius) : 0,
                     [&](int j) { return c.varying ? static_cast<float>(j % 7) : c.value; });
    set_range(c.radius, c.fmin, c.fmax);
    draw(c.lines);

    std::vector<int> expected_rows;
    for (auto it = c.expected.rbegin(); it != c.expected.rend(); ++it)
        expected_rows.push_back(349 - it->height_px);
    ASSERT_EQ(rows_with_relief(), expected_rows);
    for (const FlatLine& line : c.expected) {
        const std::vector<ColumnRun> runs = runs_in_row(349 - line.height_px);
        ASSERT_EQ(runs.size(), 1u) << "height " << line.height_px;
        EXPECT_EQ(runs[0].first, line.first_column) << "height " << line.height_px;
        EXPECT_GE(runs[0].second, line.first_column + 488) << "height " << line.height_px;
        EXPECT_LE(runs[0].second, line.first_column + 489) << "height " << line.height_px;
    }
}

const std::vector<FlatLine> five_lines{{0, 150}, {38, 112}, {75, 75}, {112, 38}, {150, 0}};
const std::vector<FlatLine> rounded_apart{{0, 150}, {37, 112}, {74, 75}, {112, 38}, {150, 0}};

INSTANTIATE_TEST_SUITE_P(
    Lines, FlatRelief,
    ::testing::Values(
        FlatCase{"two_lines_front_and_back", 2, 1.0, 0, 1, 0, false, {{0, 150}, {150, 0}}},
        FlatCase{"five_lines_halves_to_even", 5, 1.0, 0, 1, 0, false, five_lines},
        FlatCase{"one_line_is_the_front_line", 1, 1.0, 0, 1, 0, false, {{0, 150}}},
        FlatCase{"zero_lines_draw_nothing", 0, 1.0, 0, 1, 0, false, {}},
        FlatCase{"negative_lines_draw_nothing", -4, 1.0, 0, 1, 0, false, {}},
        FlatCase{"radius_zero_draws_nothing", 5, 0.0, 0, 1, 0, false, {}},
        FlatCase{"negative_radius_draws_nothing", 5, -1.0, 0, 1, 0, false, {}},
        FlatCase{"nan_radius_draws_nothing", 5, nan, 0, 1, 0, false, {}},
        FlatCase{"fmin_equal_fmax_draws_the_base_plane", 5, 1.0, 0.5, 0.5, 0, true, five_lines},
        FlatCase{"negative_fmin_rounds_offset_and_value_apart", 5, 1.0, -1, 1, -1, false,
                 rounded_apart}),
    [](const auto& info) { return std::string(info.param.name); });

// Sixty-five lines, each 150/64 pixels higher and further left than the one before, are all drawn,
// the front line from column 150 to GetMaxX (or one short, when the accumulated x ends a hair
// above the radius).
TEST_F(SurfacePicture, EveryLineOfAConstantFunctionIsVisible) {
    hand_made_tables(4.0, [](int) { return 0.0f; });
    set_range(4.0, 0, 1);
    draw(65);
    const std::vector<int> rows = rows_with_relief();
    ASSERT_EQ(rows.size(), 65u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int line = 64 - static_cast<int>(k);  // the top row is the back line
        const int height = static_cast<int>(std::nearbyint(150.0 * line / 64));
        EXPECT_EQ(rows[k], 349 - height) << "line " << line;
        EXPECT_EQ(runs_in_row(rows[k]).front().first, 150 - height) << "line " << line;
    }
    EXPECT_THAT(runs_in_row(349), ElementsAre(Pair(150, AnyOf(638, 639))));
}

// Three lines: the front line a plateau at fmax (height 199, columns 150 ... 639), the middle line
// flat at fmin (height 75, columns 75 ... 564). The back line at fmin (height 150) then lies
// between the two horizons from column 151 on and is hidden there; left of it only the middle line
// is below it, and the front line's first column is not in the horizon.
TEST_F(SurfacePicture, LineBetweenTheHorizonsIsHidden) {
    hand_made_tables(1.0, [](int j) { return j > 0 ? 1.0f : 0.0f; });
    set_range(1.0, 0, 1);
    draw(3);
    EXPECT_EQ(rows_with_relief(), (std::vector<int>{150, 199, 274}));
    EXPECT_THAT(runs_in_row(150), ElementsAre(Pair(150, AnyOf(638, 639))));
    EXPECT_THAT(runs_in_row(274), ElementsAre(Pair(75, AnyOf(563, 564))));
    EXPECT_EQ(runs_in_row(199), (std::vector<ColumnRun>{{0, 150}}));
}

// Two lines: the front line a plateau at height 199; the back line at height 150 below it (so
// visible under the lower horizon) up to a = 0, and at height 349 above it from there. The piece
// that jumps from below to above crosses the horizon and is not drawn: both of its ends must pass
// the same test.
TEST_F(SurfacePicture, PieceCrossingTheHorizonIsNotDrawn) {
    hand_made_tables(1.0, [](int j) { return j >= -720 ? 1.0f : 0.0f; });
    set_range(1.0, 0, 1);
    draw(2);
    EXPECT_THAT(runs_in_row(150), ElementsAre(Pair(150, AnyOf(638, 639))));
    EXPECT_EQ(runs_in_row(199), (std::vector<ColumnRun>{{0, 244}}));
    EXPECT_THAT(runs_in_row(0), ElementsAre(Pair(245, AnyOf(488, 489))));
    EXPECT_EQ(relief_rows_in_column(245), (std::vector<int>{0, 150}));
}

// Values far outside the Wertebereich are held to the screen's reach: no undefined conversion,
// and the lines run off the top and bottom instead of wrapping.
TEST_F(SurfacePicture, ValuesFarOutsideTheRangeDoNotWrap) {
    hand_made_tables(1.0, [](int j) { return j > 0 ? 3e38f : -3e38f; });
    set_range(1.0, 0, 1e-30);
    draw(76);
    EXPECT_TRUE(rows_with_relief().empty());
    set_range(1.0, 1e300, -1e300);
    draw(76);
    set_range(1.0, -std::numeric_limits<double>::infinity(), nan);
    draw(76);
    set_range(1e307, 0, 1);
    draw(76);
    set_range(5e-324, 0, 1);
    draw(76);
}

// A key stops the picture after the line during which it arrived and is discarded. The key is
// armed to arrive at the second key test by the read of the key before it.
TEST_F(SurfacePicture, KeyStopsAfterTheCurrentLine) {
    open_screen("poll 2 Esc\nEnter\n");
    input::read_taste();
    hand_made_tables(1.0, [](int) { return 0.0f; });
    set_range(1.0, 0, 1);
    draw(5);
    EXPECT_EQ(rows_with_relief(), (std::vector<int>{311, 349}));
    EXPECT_FALSE(input::key_waiting());
}

// The relief as it was drawn before the heights were computed ahead: one point after the other,
// each visible piece a line of its own. The picture must match it pixel for pixel.
// The ends of a line as the library hears it.
using LineEnds = std::array<int, 4>;

// Records the lines the library draws.
class LineRecorder : public graph::DrawingSink {
  public:
    std::vector<LineEnds> lines;
    void line(int x1, int y1, int x2, int y2, int) override { lines.push_back({x1, y1, x2, y2}); }
    void bar(int, int, int, int, int, int) override {}
    void text(int, int, int, std::string_view, int) override {}
};

// The relief drawn piece by piece. joined receives the lines the relief gives the library in copy
// mode: the sloping pieces as they come, each row of level pieces side by side as one line once
// the next such row starts or the profile line ends.
void draw_relief_piece_by_piece(const numerics::FunctionTables& tables, double radius,
                                numerics::Wertebereich range, int lines,
                                std::vector<LineEnds>* joined = nullptr) {
    const int max_x = graph::get_max_x(), max_y = graph::get_max_y();
    auto nearest = [](double v) {
        return static_cast<long>(std::nearbyint(std::clamp(v, -1e9, 1e9)));
    };
    const double width = 2 * radius, dx = width / (max_x - 150), dy = width / (lines - 1);
    const double fz = (max_y - 150) / (range.fmax - range.fmin), fmin_px = range.fmin * fz;
    auto height = [&](long offset, double x, double y) {
        return static_cast<int>(std::clamp(
            offset + nearest(numerics::function_value(tables, x, y) * fz), -32766L, 32766L));
    };
    std::vector<int> upper(800, -32767), lower(800, 32767);
    graphics::set_colour(relief_colour);
    double y = radius;
    for (int line = 0; line < lines && y >= -radius; ++line, y -= dy) {
        std::optional<LineEnds> run;
        auto join = [&](int x1, int y1, int x2, int y2) {
            if (!joined) return;
            if (y1 != y2) {
                joined->push_back({x1, y1, x2, y2});
            } else if (run && (*run)[2] == x1 && (*run)[1] == y1) {
                (*run)[2] = x2;
            } else {
                if (run) joined->push_back(*run);
                run = LineEnds{x1, y1, x2, y2};
            }
        };
        double x = -radius;
        const long offset = -nearest(fmin_px + 150 * (y - radius) / width);
        long col = std::clamp(nearest(150 * (y + radius) / width), 0L, 150L);
        int h = height(offset, x, y);
        do {
            ++col;
            x += dx;
            const int h_prev = h;
            h = height(offset, x, y);
            const auto c = static_cast<std::size_t>(col);
            if ((h >= upper[c] && h_prev >= upper[c - 1]) ||
                (h <= lower[c] && h_prev <= lower[c - 1])) {
                graph::line(static_cast<int>(col - 1), max_y - h_prev, static_cast<int>(col),
                            max_y - h);
                join(static_cast<int>(col - 1), max_y - h_prev, static_cast<int>(col), max_y - h);
            }
            upper[c] = std::max(upper[c], h);
            lower[c] = std::min(lower[c], h);
        } while (x + dx <= radius && col + 1 < 800);
        if (joined && run) joined->push_back(*run);
    }
}

// Real orbitals at several radii and line counts, over a screen of random colours, in both write
// modes and at every vector width: the relief is the one drawn piece by piece.
TEST_F(SurfacePicture, IsPixelForPixelThePictureDrawnPieceByPiece) {
    struct Case {
        numerics::Zustand term;
        double radius;
        int lines;
    };
    for (const Case& c :
         {Case{{1.0, 4, 2, 0}, 50, 400}, Case{{1.0, 3, 2, 0}, 20, 76}, Case{{1.0, 2, 1, 1}, 8, 33},
          Case{{1.0, 1, 0, 0}, 3, 120}, Case{{1.0, 6, 3, -2}, 90, 250}}) {
        numerics::Zustandsliste liste;
        liste.count = 1;
        liste.term(1) = c.term;
        const numerics::FunctionTables real =
            numerics::compute_tables(liste, c.radius, numerics::Darstellung::psi);
        const numerics::Wertebereich real_range =
            numerics::widen_wertebereich(numerics::scan_wertebereich(real)).range;
        for (auto [mode, width] : {std::pair{graph::copy_put, numerics::kernels::LaneWidth::four},
                                   {graph::xor_put, numerics::kernels::LaneWidth::four},
                                   {graph::copy_put, numerics::kernels::LaneWidth::two},
                                   {graph::xor_put, numerics::kernels::LaneWidth::one}}) {
            const test_support::ForcedLaneWidth forced(width);
            std::mt19937 random(static_cast<unsigned>(c.lines + mode));
            std::vector<std::uint8_t> start(graph::framebuffer().size());
            for (std::uint8_t& pixel : start) pixel = static_cast<std::uint8_t>(random() % 16);
            auto restart = [&] {
                for (int y = 0; y <= graph::get_max_y(); ++y)
                    for (int x = 0; x <= graph::get_max_x(); ++x)
                        graph::put_pixel(
                            x, y,
                            start[static_cast<std::size_t>(y * (graph::get_max_x() + 1) + x)]);
                graph::set_write_mode(mode);
            };
            restart();
            LineRecorder recorder;
            graph::set_drawing_sink(&recorder);
            pictures::draw_surface_picture(graphics::pc_canvas(), real, c.radius, real_range,
                                           static_cast<std::int16_t>(c.lines), key_stop,
                                           platform::pace());
            graph::set_drawing_sink(nullptr);
            const std::vector<std::uint8_t> drawn = graph::framebuffer();
            restart();
            std::vector<LineEnds> joined;
            draw_relief_piece_by_piece(real, c.radius, real_range, c.lines, &joined);
            ASSERT_EQ(drawn, graph::framebuffer())
                << "n " << c.term.n << " l " << c.term.l << " radius " << c.radius << " lines "
                << c.lines << " write mode " << mode << ", lanes " << static_cast<int>(width);
            // A picture made from what the library heard has the same lines in the same order.
            if (mode == graph::copy_put) {
                ASSERT_EQ(recorder.lines, joined) << "n " << c.term.n << " lines " << c.lines;
            }
            graph::set_write_mode(graph::copy_put);
        }
    }
}

// The form with line values draws what they give: given the tables' values point by point, it is
// the tables' picture; the lines' b run from the radius (the front line) down, each on the same xs.
TEST_F(SurfacePicture, LineValuesGiveThePictureOfTheirValues) {
    numerics::Zustandsliste liste;
    liste.count = 1;
    liste.term(1) = {1.0, 3, 2, 1};
    const double picture_radius = 20;
    const numerics::FunctionTables real =
        numerics::compute_tables(liste, picture_radius, numerics::Darstellung::psi);
    const numerics::Wertebereich real_range =
        numerics::widen_wertebereich(numerics::scan_wertebereich(real)).range;
    pictures::draw_surface_picture(graphics::pc_canvas(), real, picture_radius, real_range, 76,
                                   key_stop, platform::pace());
    const std::vector<std::uint8_t> from_tables = graph::framebuffer();
    graph::clear_device();
    std::mutex seen_mutex;
    std::vector<double> seen_bs;
    std::size_t seen_xs = 0;
    const pictures::ReliefLineValues values = [&](std::span<const double> xs, double b,
                                                  std::span<double> out) {
        for (std::size_t k = 0; k < xs.size(); ++k)
            out[k] = numerics::function_value(real, xs[k], b);
        const std::lock_guard lock(seen_mutex);
        seen_bs.push_back(b);
        seen_xs = xs.size();
        EXPECT_EQ(xs.front(), -picture_radius);
    };
    pictures::draw_surface_picture(graphics::pc_canvas(), values, picture_radius, real_range, 76,
                                   key_stop, platform::pace());
    EXPECT_EQ(graph::framebuffer(), from_tables);
    // The accumulated steps leave the last line a hair beyond -radius, as the program does.
    ASSERT_EQ(seen_bs.size(), 75u);
    std::sort(seen_bs.begin(), seen_bs.end());
    EXPECT_EQ(seen_bs.back(), picture_radius);
    EXPECT_GE(seen_bs.front(), -picture_radius);
    EXPECT_GT(seen_xs, 400u);
}

// The legend, drawn again by hand with the library at the expected places and colours.
TEST_F(SurfacePicture, LegendTextsAndPlaces) {
    pictures::draw_surface_legend(graphics::pc_canvas(), numerics::Zustand{1.0, 3, 2, -1}, 12.5,
                                  {-0.02, 123.456});
    const std::vector<std::uint8_t> drawn = graph::framebuffer();

    graph::clear_device();
    graph::set_color(15);
    graph::out_text_xy(16, 8, "Wasserstoffwellenfunktion");
    graph::set_color(14);
    graph::out_text_xy(360, 14, "Werteber.: -0.02000  -  123.45600");
    graph::out_text_xy(360, 28, "n= 3  l= 2  m=-1  r=  12.5 a0");
    EXPECT_EQ(test_support::pixels_differing_from(drawn), 0);
}

struct FixedCase {
    double value = 0;
    int width = 0;
    int decimals = 0;
    const char* expected = "";
};

// Right-aligned fixed point that grows rather than cutting digits, as the legends print numbers.
TEST(NumberText, FixedPointIsRightAlignedAndNeverCut) {
    const FixedCase cases[] = {
        {-0.02, 7, 5, "-0.02000"},   {0.1, 7, 5, "0.10000"},        {0.0, 7, 5, "0.00000"},
        {-0.0, 7, 5, "0.00000"},     {12.5, 6, 1, "  12.5"},        {12345.67, 6, 1, "12345.7"},
        {0.000004, 7, 5, "0.00000"}, {-0.05, 11, 7, " -0.0500000"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(pictures::detail::fixed_point_text(c.value, c.width, c.decimals), c.expected)
            << c.value << ":" << c.width << ":" << c.decimals;
    }
    EXPECT_EQ(pictures::detail::integer_text(-1, 2), "-1");
    EXPECT_EQ(pictures::detail::integer_text(7, 2), " 7");
    EXPECT_EQ(pictures::detail::integer_text(123, 2), "123");
    EXPECT_EQ(pictures::detail::fixed_point_text(1e300, 7, 5).size(), 301u + 6u);
}

}  // namespace
