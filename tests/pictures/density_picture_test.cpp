// The density picture: colour classes, the refinement's order and its stop by a key, the
// degenerate ranges and radii, the two-colour hatchings, and the legend's texts.
#include "pictures/density_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "input/taste.h"
#include "numerics/angular.h"
#include "numerics/tables.h"
#include "pictures/detail/density_refinement.h"
#include "platform/graphics_library.h"
#include "tests/pictures/hand_made_tables.h"
#include "tests/pictures/screen_text.h"
#include "tests/support/graphics_fixture.h"

namespace {

// The pictures stop, as in the program, when a key is waiting.
const pictures::StopTest key_stop{input::key_waiting, input::discard_waiting_keys};

namespace graph = platform::graph;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ValueClass, ClassesFromFminToFmaxAndBlackOutside) {
    struct Case {
        double value, fmin, fmax;
        int expected;
    };
    const Case cases[] = {
        // W = 1: the middle, the ends and half a class beyond them; ties go to the even class.
        {0, 0, 12, 1},
        {12, 0, 12, 13},
        {6, 0, 12, 7},
        {6.5, 0, 12, 7},
        {7.5, 0, 12, 9},
        {12.49, 0, 12, 13},
        {12.51, 0, 12, 0},
        {-0.49, 0, 12, 1},
        {-0.51, 0, 12, 0},
        {-1.6, 0, 12, 0},
        // A range around 0, and a reversed one.
        {-0.05, -0.05, 0.05, 1},
        {0, -0.05, 0.05, 7},
        {0.05, -0.05, 0.05, 13},
        {12, 12, 0, 1},
        {0, 12, 0, 13},
        // fmin equal to fmax.
        {0.5, 0.5, 0.5, 1},
        {0.6, 0.5, 0.5, 0},
        {0.4, 0.5, 0.5, 0},
        // Far off and undefined.
        {1e300, 0, 1e-300, 0},
        {-1e300, 0, 1, 0},
        {nan, 0, 1, 0},
        {1, nan, 1, 0},
        {inf, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictures::value_class(c.value, c.fmin, c.fmax), c.expected)
            << "value " << c.value << ", fmin " << c.fmin << ", fmax " << c.fmax;
    }
}

// value_classes multiplies where value_class divides; values on and a hair beside every class
// boundary and the limits of the range, for ranges of many sizes and both directions, degenerate
// ranges and values without a class, get value_class's classes all the same, both ways the
// classes are computed (one value at a time, and four at a time where the processor has AVX2).
TEST(ValueClasses, AreTheClassesOfValueClass) {
    const std::pair<double, double> ranges[] = {{0, 12},          {-0.05, 0.05},   {12, 0},
                                                {1e-300, 3e-300}, {-7e250, 1e300}, {0.5, 0.5},
                                                {0.1, 0.7},       {nan, 1},        {0, inf}};
    for (const auto& [fmin, fmax] : ranges) {
        std::vector<double> values = {nan, inf, -inf, 0, -0.0, 1e308, -1e308};
        const double width = (fmax - fmin) / 12;
        for (int k = -40; k <= 60; ++k)
            for (const double offset : {-1e-7, 0.0, 1e-7, 0.25}) {
                const double v = fmin + (k * 0.5 + offset) * width;
                values.insert(values.end(), {std::nextafter(v, -inf), v, std::nextafter(v, inf)});
            }
        std::vector<std::int16_t> classes(values.size()), four(values.size(), -1);
        pictures::detail::value_classes_portable(values.data(), values.size(), fmin, fmax,
                                                 classes.data());
        const bool four_at_a_time = pictures::detail::value_classes_avx2(
            values.data(), values.size(), fmin, fmax, four.data());
        for (std::size_t n = 0; n < values.size(); ++n) {
            ASSERT_EQ(classes[n], pictures::value_class(values[n], fmin, fmax))
                << "value " << values[n] << ", fmin " << fmin << ", fmax " << fmax;
            if (four_at_a_time) {
                ASSERT_EQ(four[n], classes[n]) << "four at a time: value " << values[n];
            }
        }
    }
}

// A 640 x 350 (EGA) screen unless told otherwise, with the picture palette.
class DensityPicture : public ::testing::Test {
  protected:
    void SetUp() override { open_screen("EGA"); }
    void TearDown() override {
        graphics::close_graphics();
        tables = {};
        radius = 0;
        range = {};
    }

    // What the picture is drawn from.
    static inline numerics::FunctionTables tables{};
    static inline double radius = 0;
    static inline numerics::Wertebereich range{};

    static void open_screen(const char* adapter, bool vga_argument = false) {
        test_support::open_graphics_on(adapter, vga_argument);
        graphics::load_picture_palette();
    }

    static void hand_made_tables(double table_radius, const std::function<float(int)>& angular) {
        tables = test_support::hand_made_tables(table_radius, angular);
    }
    static void set_range(double picture_radius, double fmin, double fmax) {
        radius = picture_radius;
        range = {fmin, fmax};
    }

    // Thirteen sectors of classes around the origin.
    static void sector_picture() {
        hand_made_tables(10, [](int j) { return static_cast<float>(j); });
        set_range(10, -1440, 1440);
    }

    // Draws with a fresh count; with a key test number, Esc arrives at that key test of the picture
    // (the read of the Enter before it arms the script's poll).
    static void draw(int key_test = 0, unsigned threads = 0) {
        test_support::fresh_input(
            key_test > 0 ? "poll " + std::to_string(key_test) + " Esc\nEnter\n" : "");
        if (key_test > 0) input::read_taste();
        pictures::density_statistics = pictures::DensityStatistics{};
        pictures::draw_density_picture(graphics::pc_canvas(), tables, radius, range, key_stop,
                                       platform::pace(), threads);
    }

    struct Square {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0, axis_x = 0, axis_y = 0;
    };

    // The picture square and its axes in pixels, through the picture's world window.
    static Square square() {
        const double r = radius;
        graphics::set_world_window(0, 420, 20, 329, -r, r, -r, r);
        double x0 = -r, y0 = -r, x1 = r, y1 = r, ax = 0, ay = 0;
        graphics::world_to_pixel(x0, y0);
        graphics::world_to_pixel(x1, y1);
        graphics::world_to_pixel(ax, ay);
        graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
        return {graphics::round_to_pixel(x0), graphics::round_to_pixel(y0),
                graphics::round_to_pixel(x1), graphics::round_to_pixel(y1),
                graphics::round_to_pixel(ax), graphics::round_to_pixel(ay)};
    }

    // The class that the point of a pixel has, evaluated here without the picture.
    static int class_at_pixel(int px, int py) {
        const double r = radius;
        graphics::set_world_window(0, 420, 20, 329, -r, r, -r, r);
        double a = 0, b = 0;
        graphics::pixel_to_world(px, py, a, b);
        graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
        return pictures::value_class(numerics::function_value(tables, a, b), range.fmin,
                                     range.fmax);
    }

    // Every pixel of the square off the axes shows the class of the top-left pixel of its block of
    // size s, or of 2·s from the column of blocks `columns` on; the first block shows the class of
    // the rounded corner point.
    static ::testing::AssertionResult shows_blocks(int s, int columns = -1) {
        const Square q = square();
        const double corner = std::nearbyint(-radius);
        const int corner_class = pictures::value_class(
            numerics::function_value(tables, corner, corner), range.fmin, range.fmax);
        for (int y = q.y0; y <= q.y1; ++y) {
            for (int x = q.x0; x <= q.x1; ++x) {
                if (x == q.axis_x || y == q.axis_y) continue;
                const int size = columns >= 0 && x - q.x0 >= columns * s ? 2 * s : s;
                const int bx = q.x0 + (x - q.x0) / size * size;
                const int by = q.y0 + (y - q.y0) / size * size;
                const int expected =
                    bx == q.x0 && by == q.y0 ? corner_class : class_at_pixel(bx, by);
                if (graph::get_pixel(x, y) != expected) {
                    return ::testing::AssertionFailure()
                           << "blocks of " << size << ": pixel (" << x << ", " << y << ") is "
                           << graph::get_pixel(x, y) << ", expected " << expected << " from (" << bx
                           << ", " << by << ")";
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    static bool axes_drawn() {
        const Square q = square();
        return graph::get_pixel(q.x0, q.axis_y) == 15 && graph::get_pixel(q.x1, q.axis_y) == 15 &&
               graph::get_pixel(q.axis_x, q.y0) == 15 && graph::get_pixel(q.axis_x, q.y1) == 15;
    }
};

TEST_F(DensityPicture, FullRefinementEvaluatesEveryPixelOnceAndShowsItsOwnClass) {
    sector_picture();
    draw();
    const Square q = square();
    EXPECT_EQ(q.x0, 0);
    EXPECT_EQ(q.y0, 20);
    EXPECT_EQ(q.x1, 420);
    EXPECT_EQ(q.y1, 329);
    EXPECT_EQ(pictures::density_statistics.evaluations, 421u * 310u);
    EXPECT_TRUE(shows_blocks(1));
    EXPECT_TRUE(axes_drawn());
    EXPECT_EQ(graphics::world_state.world_map, graphics::AffineMap{});
}

// The picture's key tests count from 1: the emptying of the buffer before the refinement, then one
// at the start of each level and of each of its columns. A key arriving at test N stops the
// refinement there; the square is then 421 x 310 pixels, so the level of 512 has one column and
// nothing to compute, the level of 256 two columns, the level of 128 four.
TEST_F(DensityPicture, AKeyStopsTheRefinementAtALevelOrAColumn) {
    struct Case {
        int key_test;
        std::uint64_t evaluations;
        int complete_level;  // the block size the square shows throughout, or 0
    };
    const Case cases[] = {
        {4, 1, 512},    // at the level of 256: the level of 512 added nothing to the first fill
        {5, 1, 512},    // at its first column
        {6, 2, 0},      // at its second column: the first is finished
        {7, 4, 256},    // at the level of 128
        {9, 5, 0},      // at its second column
        {12, 12, 128},  // at the level of 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key at test " + std::to_string(c.key_test));
        sector_picture();
        draw(c.key_test);
        EXPECT_EQ(pictures::density_statistics.evaluations, c.evaluations);
        if (c.complete_level > 0) {
            EXPECT_TRUE(shows_blocks(c.complete_level));
        }
        EXPECT_TRUE(axes_drawn());
        EXPECT_FALSE(input::key_waiting()) << "the key that stopped the picture is discarded";
        EXPECT_EQ(graphics::world_state.world_map, graphics::AffineMap{});
    }
}

TEST_F(DensityPicture, TheColumnInProgressIsFinishedBeforeTheStop) {
    sector_picture();
    draw(6);
    // Column 0 of the level of 256 painted its block at (0, 276); column 256 was never begun.
    EXPECT_EQ(graph::get_pixel(0, 276), class_at_pixel(0, 276));
    EXPECT_EQ(graph::get_pixel(255, 329), class_at_pixel(0, 276));
    EXPECT_NE(class_at_pixel(0, 276), class_at_pixel(0, 20));
    EXPECT_EQ(graph::get_pixel(256, 276), graph::get_pixel(0, 20));
}

// On a 480-row screen the square is 421 columns wide: a key at test 300 arrives in the middle of
// the level of 2, at test 600 in the middle of the level of 1, and 0 lets the picture finish.
TEST_F(DensityPicture, ThreadsComputingAheadChangeNeitherThePixelsNorWhereAKeyStops) {
    open_screen("VGA", true);
    numerics::Zustandsliste liste;
    liste.count = 4;
    liste.term(1) = numerics::Zustand{0.5, 50, 0, 0};
    liste.term(2) = numerics::Zustand{0.5, 4, 2, 0};
    liste.term(3) = numerics::Zustand{0.5, 3, 1, 1};
    liste.term(4) = numerics::Zustand{0.5, 2, 1, -1};
    tables = numerics::compute_tables(liste, 50, numerics::Darstellung::psi_squared);
    const numerics::Wertebereich scanned =
        numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
    set_range(50, scanned.fmin, scanned.fmax);
    for (const int key_test : {300, 600, 0}) {
        SCOPED_TRACE("key at test " + std::to_string(key_test));
        graph::clear_device();
        draw(key_test, 1);
        const std::vector<std::uint8_t> one_thread = graph::framebuffer();
        const std::uint64_t one_thread_evaluations = pictures::density_statistics.evaluations;
        for (const unsigned threads : {2u, 5u, 0u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            graph::clear_device();
            draw(key_test, threads);
            EXPECT_EQ(pictures::density_statistics.evaluations, one_thread_evaluations);
            EXPECT_TRUE(graph::framebuffer() == one_thread) << "the framebuffers differ";
        }
        // Threads that never wait for a column another claimed but compute it as well.
        const auto patience = pictures::detail::set_column_patience(std::chrono::microseconds(0));
        for (const unsigned threads : {3u, 16u}) {
            SCOPED_TRACE(std::to_string(threads) + " threads computing what they wait for");
            graph::clear_device();
            draw(key_test, threads);
            EXPECT_EQ(pictures::density_statistics.evaluations, one_thread_evaluations);
            EXPECT_TRUE(graph::framebuffer() == one_thread) << "the framebuffers differ";
        }
        pictures::detail::set_column_patience(patience);
        if (key_test == 0) {
            EXPECT_TRUE(shows_blocks(1));
        } else {
            EXPECT_LT(one_thread_evaluations, 421u * 426u) << "the key stopped the picture";
        }
    }
}

// Wherever a key stops a detailed picture, the columns a level has finished show its blocks and
// the others those of the level before, pixel for pixel, although a block that keeps the class it
// shows is not painted again: in a smooth picture, where few blocks change, and in one of narrow
// sectors, where most do.
TEST_F(DensityPicture, WhereAKeyStopsEveryPixelShowsTheClassOfItsBlock) {
    open_screen("VGA", true);
    // The level and the number of its finished columns at a key test: the tests count from the
    // emptying of the buffer, then one at the start of each level and of each of its columns.
    const auto stop_at = [](int key_test) {
        const Square q = square();
        int test = 1;
        for (int s = 512; s >= 1; s /= 2) {
            const int columns = (q.x1 - q.x0) / s + 1;
            if (key_test <= test + 1 + columns)
                return std::pair{s, std::max(key_test - test - 2, 0)};
            test += 1 + columns;
        }
        return std::pair{1, -1};
    };
    for (const bool sectors : {false, true}) {
        SCOPED_TRACE(sectors ? "narrow sectors" : "smooth");
        if (sectors) {
            hand_made_tables(50, [](int j) { return static_cast<float>(j % 13); });
            set_range(50, -12, 12);
        } else {
            tables = numerics::compute_tables(
                numerics::zustandsliste_of(
                    {{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}),
                50, numerics::Darstellung::psi_squared);
            const numerics::Wertebereich scanned =
                numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
            set_range(50, scanned.fmin, scanned.fmax);
        }
        for (const int key_test : {9, 60, 140, 250, 330, 420, 500, 700, 850, 0}) {
            SCOPED_TRACE("key at test " + std::to_string(key_test));
            graph::clear_device();
            draw(key_test);
            const auto [s, columns] = key_test > 0 ? stop_at(key_test) : std::pair{1, -1};
            EXPECT_TRUE(shows_blocks(s, columns)) << "level " << s << ", " << columns << " columns";
        }
    }
}

TEST_F(DensityPicture, TheCornersOf480RowsAreEvaluatedLikeEveryOtherPixel) {
    open_screen("VGA", true);
    test_support::fresh_input();
    numerics::Zustandsliste liste;
    liste.count = 1;
    liste.term(1) = numerics::Zustand{1.0, 3, 2, 1};
    tables = numerics::compute_tables(liste, 20, numerics::Darstellung::psi);
    set_range(20, -0.02, 0.02);
    draw();
    const Square q = square();
    EXPECT_EQ(q.y0, 27);
    EXPECT_EQ(q.y1, 452);
    EXPECT_EQ(pictures::density_statistics.evaluations, 421u * 426u);
    EXPECT_TRUE(shows_blocks(1));
}

// function_value finds the angular entry mostly without the arc tangent. Over every pixel of the
// square on both screens at many radii (those the menus and tests use among them), and over the
// points of the 2560 x 1920 grid, it reads the entry of the polar angle, the nearest to 1440·θ/π.
TEST_F(DensityPicture, EveryPixelReadsTheAngularEntryOfItsPolarAngle) {
    const auto entry_of_polar_angle = [](double a, double b) {
        const double position = 1440 * numerics::polar_angle(a, b) / std::numbers::pi;
        return std::clamp(std::nearbyint(position), -1440.0, 1440.0);
    };
    const auto angular_entry = [](int j) { return static_cast<float>(j); };
    std::vector<double> radii = {0.1, 0.5, 2.5, 75, 100, 150, 250, 500, 1000, 1234.56, 8000, 10000};
    for (int r = 1; r <= 60; ++r) radii.push_back(r);
    for (const bool vga : {false, true}) {
        open_screen("VGA", vga);
        for (const double r : radii) {
            radius = r;
            const numerics::FunctionTables entries =
                test_support::hand_made_tables(r, angular_entry);
            const Square q = square();
            graphics::set_world_window(0, 420, 20, 329, -r, r, -r, r);
            for (int py = q.y0; py <= q.y1; ++py)
                for (int px = q.x0; px <= q.x1; ++px) {
                    double a = 0, b = 0, unused = 0;
                    graphics::pixel_to_world(px, q.y0, a, unused);
                    graphics::pixel_to_world(q.x0, py, unused, b);
                    ASSERT_EQ(numerics::function_value(entries, a, b), entry_of_polar_angle(a, b))
                        << "radius " << r << (vga ? " VGA" : " EGA") << ", pixel (" << px << ", "
                        << py << ")";
                }
            graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
        }
    }
    const numerics::FunctionTables entries = test_support::hand_made_tables(50, angular_entry);
    const int columns = 1681, rows = 1700;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const double a = -50 + column * (100.0 / (columns - 1));
            const double b = -50 + row * (100.0 / (rows - 1));
            ASSERT_EQ(numerics::function_value(entries, a, b), entry_of_polar_angle(a, b))
                << "grid point (" << column << ", " << row << ")";
        }
}

TEST_F(DensityPicture, FminEqualToFmaxColoursOnlyThatValue) {
    struct Case {
        double range;
        int expected;
    };
    for (const Case c : {Case{0.5, 1}, Case{0, 0}}) {
        SCOPED_TRACE("fmin = fmax = " + std::to_string(c.range));
        hand_made_tables(10, [](int) { return 0.5f; });
        set_range(10, c.range, c.range);
        draw();
        EXPECT_EQ(pictures::density_statistics.evaluations, 421u * 310u);
        EXPECT_EQ(graph::get_pixel(0, 20), c.expected);
        EXPECT_EQ(graph::get_pixel(100, 300), c.expected);
        EXPECT_EQ(graph::get_pixel(419, 328), c.expected);
    }
}

TEST_F(DensityPicture, ARadiusWithoutExtentLeavesTheSquareBlackAndStillDrawsTheLegend) {
    numerics::Zustandsliste liste;
    liste.count = 1;
    liste.term(1) = numerics::Zustand{1.0, 1, 0, 0};
    for (const double picture_radius : {0.0, 1e-310, inf, nan}) {
        SCOPED_TRACE("radius " + std::to_string(picture_radius));
        graph::clear_device();
        tables = numerics::compute_tables(liste, picture_radius, numerics::Darstellung::psi);
        set_range(picture_radius, 0, 1);
        draw();
        EXPECT_EQ(pictures::density_statistics.evaluations, 0u);
        for (int y = 0; y <= 330; y += 3)
            for (int x = 0; x <= 421; x += 3)
                ASSERT_EQ(graph::get_pixel(x, y), 0) << x << ", " << y;
        EXPECT_TRUE(test_support::shows_text(450, 60, "Darstellung:"));
        EXPECT_EQ(graphics::world_state.world_map, graphics::AffineMap{});
    }
}

TEST_F(DensityPicture, ATwoColourScreenShowsTheClassesAsHatchings) {
    open_screen("CGA");
    ASSERT_EQ(graphics::colour_count(), 1);
    // Value 1 everywhere in the range 0 to 12 is class 2, hatched with pattern 3.
    hand_made_tables(10, [](int) { return 1.0f; });
    set_range(10, 0, 12);
    draw();
    const Square q = square();
    const std::vector<std::uint8_t> picture = graph::framebuffer();
    graph::set_fill_style(2 % 5 + 1, 1);
    graph::bar(q.x0, q.y0, q.x1, q.y1);
    int set_pixels = 0;
    for (int y = q.y0; y <= q.y1; ++y) {
        for (int x = q.x0; x <= q.x1; ++x) {
            if (x == q.axis_x || y == q.axis_y) continue;
            const std::size_t at = static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x);
            ASSERT_EQ(picture[at], graph::get_pixel(x, y)) << x << ", " << y;
            set_pixels += picture[at];
        }
    }
    EXPECT_GT(set_pixels, 0);
    EXPECT_LT(set_pixels, (q.x1 - q.x0) * (q.y1 - q.y0));
}

TEST_F(DensityPicture, LegendTextsScaleBarAndColourBoxes) {
    struct Case {
        double radius, fmin, fmax;
        std::int8_t darstellung;
        std::string scale_text;
        int length;  // of the scale bar
        std::string fmin_text, fmax_text, name;
    };
    const Case cases[] = {
        {10, -0.05, 0.05, 1, "10 a0", 210, " -0.0500000", "  0.0500000", "Psi\xFD"},
        {1.5, 0, 123.45, 2, " 1 a0", 140, "  0.0000000", "123.4500000", "r\xF9Psi\xFD"},
        {7, -12.25, 0, 3, " 5 a0", 150, "-12.2500000", "  0.0000000", "r\xFD\xF9Psi\xFD"},
        {700, -0.0, 0.25, 7, "500 a0", 150, "  0.0000000", "  0.2500000", "Psi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        graph::clear_device();
        pictures::draw_density_legend(graphics::pc_canvas(), c.radius, {c.fmin, c.fmax},
                                      numerics::darstellung_of(c.darstellung));
        const int end = 425 + c.length;
        EXPECT_TRUE(test_support::shows_text(425 + c.length / 2, 340, c.scale_text));
        EXPECT_TRUE(test_support::shows_text(504, 28, c.fmin_text));
        EXPECT_TRUE(test_support::shows_text(504, 196, c.fmax_text));
        EXPECT_TRUE(test_support::shows_text(450, 60, "Darstellung:"));
        EXPECT_TRUE(test_support::shows_text(450, 75, c.name));
        EXPECT_EQ(graph::get_pixel(424, 341), 0);
        EXPECT_EQ(graph::get_pixel(425 + c.length / 3, 341), 15);
        EXPECT_EQ(graph::get_pixel(end + 1, 341), 0);
        for (const int x : {425, end}) {
            EXPECT_EQ(graph::get_pixel(x, 336), 15);
            EXPECT_EQ(graph::get_pixel(x, 346), 15);
            EXPECT_EQ(graph::get_pixel(x, 347), 0);
        }
    }
    for (int i = 1; i <= 13; ++i) {
        EXPECT_EQ(graph::get_pixel(600, 14 * i + 1), i) << "box " << i;
        EXPECT_EQ(graph::get_pixel(625, 14 * i + 13), i) << "box " << i;
    }
    EXPECT_EQ(graph::get_pixel(599, 20), 0);
    EXPECT_EQ(graph::get_pixel(626, 20), 0);
    EXPECT_EQ(graph::get_pixel(612, 13), 0);
    EXPECT_EQ(graph::get_pixel(612, 14 * 14 + 1), 0);
}

TEST_F(DensityPicture, QuantumNumbersOfTermOneRightAlignedInThreeCharacters) {
    pictures::draw_quantum_numbers(graphics::pc_canvas(), numerics::Zustand{1.0, 4, 1, -1});
    EXPECT_TRUE(test_support::shows_text(560, 280, "n =  4"));
    EXPECT_TRUE(test_support::shows_text(560, 294, "l =  1"));
    EXPECT_TRUE(test_support::shows_text(560, 308, "m = -1"));
    graph::clear_device();
    pictures::draw_quantum_numbers(graphics::pc_canvas(), numerics::Zustand{1.0, 50, 49, -49});
    EXPECT_TRUE(test_support::shows_text(560, 280, "n = 50"));
    EXPECT_TRUE(test_support::shows_text(560, 308, "m =-49"));
}

}  // namespace
