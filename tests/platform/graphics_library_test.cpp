// The graphics library: adapters and starts, lines and rectangles in both write modes, fill
// patterns, text on its baseline, images through a buffer and back, the palette and snapshots.
#include "platform/graphics_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "platform/event_log.h"
#include "platform/font.h"
#include "platform/png.h"
#include "platform/snapshot.h"
#include "tests/support/pc_fixture.h"

namespace platform::graph {
namespace {

// Exercises the graphics library through its public calls and judges it by reading back pixels,
// the framebuffer, the palette or the result code. GraphicsTest resets the library around each
// test, and its open() picks an adapter through ORBITA_ADAPTER and starts a mode, which the
// drawing calls require. Many drawing tests compare with a reference, either a formula or the same
// shapes drawn by simpler calls over the same seeded random background. Calls that end the process
// run in child processes, as do the mode switches written to the event log. The file tests add a
// temporary directory for logs and snapshots.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", value);
    return text;
}

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
  public:
    // The old value is copied into a string before the change, because the pointer from getenv may
    // not survive setenv. An empty optional means the variable is to be unset, which differs from
    // an empty value. Only the name's pointer is kept, so the name must outlive the object.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    // A variable that was unset before has no old value, and set() then removes it again.
    ~ScopedEnv() { set(old_); }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_ = nullptr;
    std::optional<std::string> old_;
};

class GraphicsTest : public ::testing::Test {
  protected:
    // The library's state outlives a test, so it is reset on both sides: no mode, colour or write
    // mode carries over from one test to the next.
    void SetUp() override { reset_graphics_library(); }
    void TearDown() override { reset_graphics_library(); }

    // Opens a mode on the adapter named; fails the test when the start fails.
    static void open(const char* adapter, int driver = detect, int mode = 0) {
        // The adapter is needed only while the mode starts, so the variable is back to its old
        // value on return. Driver and mode are copies, and what init_graph writes to them is
        // dropped. Checking graph_result() also resets it, so a test starts with a clean result.
        ScopedEnv env("ORBITA_ADAPTER", adapter);
        init_graph(driver, mode, "");
        ASSERT_EQ(graph_result(), gr_ok) << adapter << " driver " << driver << " mode " << mode;
    }

    // Every pixel a random colour, so that a fault that touches the wrong pixel shows.
    static void fill_randomly(unsigned seed) {
        // The same seed in the same mode gives the same picture. Tests that draw a shape in two
        // ways rely on this to restore the background, also in XOR mode, where they count on
        // put_pixel replacing the old colour.
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> colour(0, get_max_color());
        for (int y = 0; y <= get_max_y(); ++y)
            for (int x = 0; x <= get_max_x(); ++x) put_pixel(x, y, colour(random));
    }

    // Reads the whole screen, so the colour asked for must not occur in the background. The tests
    // clear the screen to 0 first or start on a fresh one, and draw in another colour.
    static std::set<std::pair<int, int>> pixels_of_colour(int colour) {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y <= get_max_y(); ++y)
            for (int x = 0; x <= get_max_x(); ++x)
                if (get_pixel(x, y) == colour) found.insert({x, y});
        return found;
    }
};

// Also used for the two opposite corners of rectangles and bars.
struct LineCase {
    int x1, y1, x2, y2;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

// All eight octants, the axes, the diagonals, a single point and lines running off the screen.
constexpr LineCase line_cases[] = {
    {10, 10, 60, 30}, {10, 10, 30, 60},    {60, 10, 10, 30},     {30, 10, 10, 60},
    {60, 60, 10, 30}, {30, 60, 10, 10},    {10, 60, 60, 30},     {10, 60, 30, 10},
    {5, 40, 300, 40}, {40, 5, 40, 300},    {0, 0, 349, 349},     {349, 0, 0, 349},
    {77, 77, 77, 77}, {-50, -20, 100, 30}, {600, 300, 700, 400}, {620, 10, 660, 11},
    {0, 0, 639, 349}, {3, 1, 8, 3},
};

TEST_F(GraphicsTest, LineIncludesBothEndsAndOnePixelPerStepOfItsLongerAxis) {
    open("EGA");
    auto inside = [](int x, int y) {
        return x >= 0 && y >= 0 && x <= get_max_x() && y <= get_max_y();
    };
    for (const LineCase& c : line_cases) {
        // Without this, pixels of the previous line in the same colour would be counted with the
        // new one.
        clear_device();
        set_color(9);
        line(c.x1, c.y1, c.x2, c.y2);
        std::set<std::pair<int, int>> drawn = pixels_of_colour(9);
        for (auto [x, y] : {std::pair{c.x1, c.y1}, std::pair{c.x2, c.y2}})
            if (inside(x, y)) {
                EXPECT_TRUE(drawn.count({x, y})) << c << ": end (" << x << ", " << y << ") missing";
            }
        // A diagonal counts as running along x, the same choice that closed_form_line makes.
        bool x_major = std::abs(c.x2 - c.x1) >= std::abs(c.y2 - c.y1);
        std::set<int> steps;
        for (auto [x, y] : drawn) {
            // The set refuses a step it already holds, so a second pixel in one column, or in one
            // row of a steep line, fails.
            EXPECT_TRUE(steps.insert(x_major ? x : y).second)
                << c << ": two pixels on one step at (" << x << ", " << y << ")";
            // Each pixel lies within half a pixel of the exact line, measured along the shorter
            // axis.
            double major = x_major ? x : y;
            double from = x_major ? c.x1 : c.y1, to = x_major ? c.x2 : c.y2;
            double minor_from = x_major ? c.y1 : c.x1, minor_to = x_major ? c.y2 : c.x2;
            // Interpolates along the longer axis: on (10, 10)-(60, 30) at x = 35 the exact y is 10
            // + 20 * 25 / 50 = 20. Only a single point has equal ends on this axis, and it would
            // divide by zero.
            double exact =
                from == to ? minor_from
                           : minor_from + (minor_to - minor_from) * (major - from) / (to - from);
            // Exactly half a pixel is allowed on either side; the direction of rounding is settled
            // by the comparison with the closed form.
            EXPECT_LE(std::abs((x_major ? y : x) - exact), 0.5)
                << c << ": (" << x << ", " << y << ")";
        }
        if (inside(c.x1, c.y1) && inside(c.x2, c.y2)) {
            // The number of steps is known only when nothing is clipped: (10, 10)-(60, 30) needs
            // 51, both ends included.
            EXPECT_EQ(steps.size(), static_cast<std::size_t>(
                                        std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1))
                << c;
        }
    }
}

TEST_F(GraphicsTest, LineDrawnTwiceInXorLeavesTheScreenAsItWasFromEitherEnd) {
    open("VGA");
    fill_randomly(1);
    std::vector<std::uint8_t> before = framebuffer();
    set_write_mode(xor_put);
    // XOR with 15 flips all four colour bits, so each touched pixel changes whatever it held.
    set_color(15);
    for (const LineCase& c : line_cases) {
        line(c.x1, c.y1, c.x2, c.y2);
        // Each listed line must reach the screen somewhere, or this check fails for want of a
        // visible pixel.
        EXPECT_NE(framebuffer(), before) << c << " drew nothing";
        // Drawing back from the other end restores the screen only if ties round to the same
        // pixels in both directions.
        line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(framebuffer(), before) << c << " not undone by its reverse";
    }
}

// The pixels of a line by the closed form: at step i along the longer axis, the shorter axis is
// offset by (2·i·minor + major) / (2·major) rounded down, from the end with the smaller longer-axis
// coordinate. Kept here as the reference the stepping line routine must match pixel for pixel.
std::vector<std::pair<int, int>> closed_form_line(LineCase c, int width_px, int height_px) {
    // The difference of two ints can need 33 bits, as INT_MAX - INT_MIN does, so it is taken in
    // long long.
    long long dx = std::llabs(static_cast<long long>(c.x2) - c.x1);
    long long dy = std::llabs(static_cast<long long>(c.y2) - c.y1);
    bool x_major = dx >= dy;
    // Swapping the ends puts the smaller longer-axis coordinate first, which makes the pixels
    // independent of the drawing direction.
    if (x_major ? c.x1 > c.x2 : c.y1 > c.y2) c = {c.x2, c.y2, c.x1, c.y1};
    long long major_length = x_major ? dx : dy, minor_length = x_major ? dy : dx;
    long long major_start = x_major ? c.x1 : c.y1, minor_start = x_major ? c.y1 : c.x1;
    int minor_step = (x_major ? c.y2 >= c.y1 : c.x2 >= c.x1) ? 1 : -1;
    std::vector<std::pair<int, int>> pixels;
    // The range of steps is cut to the screen before the loop, so a line four billion pixels long
    // takes at most one pass per column or row.
    for (long long i = std::max(0LL, -major_start);
         i <= std::min(major_length, (x_major ? width_px : height_px) - 1 - major_start); ++i) {
        // With both lengths near 2^32 the product reaches about 2^65, too much for 64 bits. On (3,
        // 1)-(8, 3) the lengths are 5 and 2; steps 0 to 5 give offsets 0, 0, 1, 1, 2, 2 and so
        // rows 1, 1, 2, 2, 3, 3.
        __int128 twice = static_cast<__int128>(2) * i * minor_length + major_length;
        // The offset is a count of whole pixels without a sign; minor_step gives it its direction
        // afterwards. For a single point the division is skipped.
        long long offset =
            major_length > 0 ? static_cast<long long>(twice / (2 * major_length)) : 0;
        long long major = major_start + i, minor = minor_start + minor_step * offset;
        long long x = x_major ? major : minor, y = x_major ? minor : major;
        // The loop bounds cover only the longer axis, so the shorter one still has to be tested
        // here.
        if (x >= 0 && y >= 0 && x < width_px && y < height_px)
            pixels.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
    return pixels;
}

TEST_F(GraphicsTest, LineMatchesTheClosedFormOverManyRandomLinesInBothWriteModes) {
    open("VGA");
    const int width_px = get_max_x() + 1, height_px = get_max_y() + 1;
    // A fixed seed repeats the same lines on each run, so a failing line can be found again.
    std::mt19937 random(11);
    // Mostly short and long lines on and around the screen, some with ends far off it, where the
    // first visible step lies far from the start, and lines at most one column wide or one row
    // high, as a relief's pieces are.
    std::uniform_int_distribution<int> near(-40, 680);
    std::uniform_int_distribution<int> short_step(-9, 9);
    std::uniform_int_distribution<int> far(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> kind(0, 13);
    std::uniform_int_distribution<int> narrow_step(-1, 1);
    std::uniform_int_distribution<int> tall_step(-300, 300);
    for (int mode : {copy_put, xor_put}) {
        fill_randomly(static_cast<unsigned>(mode) + 2);
        set_write_mode(mode);
        for (int n = 0; n < 5000; ++n) {
            // The values in braces are drawn from left to right, as the language requires, which
            // keeps the sequence fixed.
            LineCase c{near(random), near(random), 0, 0};
            const int k = kind(random);
            // Of the fourteen kinds, 0 to 3 are short lines, 4 to 7 have both ends near the
            // screen, 8 and 9 reach far off it, 10 and 11 are at most one column wide, and 12 and
            // 13 are level.
            if (k < 4) {
                c.x2 = c.x1 + short_step(random);
                c.y2 = c.y1 + short_step(random);
            } else if (k < 8) {
                c.x2 = near(random);
                c.y2 = near(random);
            } else if (k < 10) {
                c = {far(random), near(random), far(random), near(random)};
                // Exchanging x and y turns the far-reaching line from mostly level to mostly
                // upright.
                if (k == 9) c = {c.y1, c.x1, c.y2, c.x2};
            } else if (k < 12) {
                c.x2 = c.x1 + narrow_step(random);
                c.y2 = c.y1 + (k == 10 ? short_step(random) : tall_step(random));
            } else {
                // Level lines alternate by n between an end near the screen and one anywhere in
                // the int range.
                c.x2 = n % 2 ? near(random) : far(random);
                c.y2 = c.y1;
            }
            // Runs from 1 to 15 and leaves out 0, which would change nothing in XOR mode.
            const int colour = 1 + n % 15;
            // The expectation starts from the current screen, so the lines pile up and each is
            // checked over the ones before it.
            std::vector<std::uint8_t> expected = framebuffer();
            for (auto [x, y] : closed_form_line(c, width_px, height_px)) {
                // The framebuffer holds one byte per pixel, row after row from the top.
                std::uint8_t& pixel = expected[static_cast<std::size_t>(y * width_px + x)];
                pixel = mode == xor_put ? static_cast<std::uint8_t>(pixel ^ colour)
                                        : static_cast<std::uint8_t>(colour);
            }
            set_color(colour);
            line(c.x1, c.y1, c.x2, c.y2);
            ASSERT_EQ(framebuffer(), expected) << c << " in write mode " << mode;
        }
    }
}

// A polyline is its pieces drawn with line() one after the other, in both write modes (in XOR the
// shared ends are toggled twice): over random paths of mostly narrow steps, as curves make them,
// with wide and tall steps and points off the screen among them; and curves on the screen, a column
// a step, rising and falling by a row or none at random, with a few steeper steps among them.
TEST_F(GraphicsTest, PolylineIsItsPiecesDrawnOneAfterTheOther) {
    open("EGA");
    std::mt19937 random(17);
    std::uniform_int_distribution<int> kind(0, 9), narrow(-1, 1), tall(-40, 40), far(-900, 900),
        steep(-8, 8);
    for (int mode : {copy_put, xor_put}) {
        set_write_mode(mode);
        for (int path = 0; path < 80; ++path) {
            const bool curve = path % 2 == 1;
            // A curve starts at column 300 at most and moves one column in each of 300 steps, so
            // it ends no further right than 600 and stays on the 640-pixel screen.
            std::vector<int> xs{std::uniform_int_distribution<int>(0, curve ? 300 : 639)(random)};
            std::vector<int> ys{std::uniform_int_distribution<int>(0, 349)(random)};
            for (int k = 0; k < 300; ++k) {
                const int step = kind(random);
                if (curve) {
                    xs.push_back(xs.back() + 1);
                    // Clamping keeps the curve inside the 350 rows. Eight of ten steps move by at
                    // most one row, the others by up to eight.
                    ys.push_back(std::clamp(ys.back() + (step < 8 ? narrow(random) : steep(random)),
                                            0, 349));
                    continue;
                }
                // Kind 0 jumps to a point that may be far off the screen, and kind 1 makes a wide
                // step. For the rest x moves by one column at most, while y moves little for kinds
                // 2 to 4 and up to 40 rows for 5 to 9.
                xs.push_back(step == 0 ? far(random)
                                       : xs.back() + (step == 1 ? tall(random) : narrow(random)));
                ys.push_back(step == 0 ? far(random)
                                       : ys.back() + (step < 5 ? narrow(random) : tall(random)));
            }
            set_color(path % 15 + 1);
            fill_randomly(static_cast<unsigned>(path));
            polyline(xs, ys);
            const std::vector<std::uint8_t> drawn = framebuffer();
            // The same seed brings back the background, so the two pictures can differ only in how
            // the path was drawn.
            fill_randomly(static_cast<unsigned>(path));
            // Each point but the first and last belongs to two pieces, which is where XOR drawing
            // would show a shared end handled once.
            for (std::size_t k = 1; k < xs.size(); ++k) line(xs[k - 1], ys[k - 1], xs[k], ys[k]);
            ASSERT_EQ(drawn, framebuffer()) << "mode " << mode << ", path " << path;
        }
    }
}

// Segments drawn together are the same as drawn with line() one after the other, in both write
// modes: relief-like pieces from one column to the next and level runs, with ends off the screen
// and tall, wide, single-point and far-reaching rows among them.
TEST_F(GraphicsTest, LinesAreTheirSegmentsDrawnOneAfterTheOther) {
    open("VGA");
    std::mt19937 random(23);
    // Starting points reach two columns and three rows beyond the 640 by 480 screen, so the
    // clipping at all four edges is used.
    std::uniform_int_distribution<int> kind(0, 10), narrow(-1, 1), step(-6, 6), far(-900, 900),
        column(-2, 641), row(-3, 482), run(0, 30);
    for (int mode : {copy_put, xor_put}) {
        set_write_mode(mode);
        for (int round = 0; round < 40; ++round) {
            std::vector<LineSegment> segments;
            for (int n = 0; n < 400; ++n) {
                LineSegment s{column(random), row(random), 0, 0};
                const int k = kind(random);
                // Kinds 0 to 5 go at most one column sideways, 6 and 7 are level runs of up to 31
                // pixels, and 8 takes a few columns with a far row. Kinds 9 and 10 are overwritten
                // below.
                s.x2 = s.x1 + (k < 6 ? narrow(random) : k < 8 ? run(random) : step(random));
                s.y2 = k == 6 || k == 7 ? s.y1 : s.y1 + (k < 4 ? step(random) : far(random));
                if (k == 9) s = {far(random), far(random), far(random), far(random)};
                // A level line whose ends may both lie far off the same side, and so may show
                // nothing.
                if (k == 10) s = {far(random), s.y1, far(random), s.y1};
                segments.push_back(s);
            }
            set_color(round % 15 + 1);
            fill_randomly(static_cast<unsigned>(round));
            lines(segments);
            const std::vector<std::uint8_t> drawn = framebuffer();
            fill_randomly(static_cast<unsigned>(round));
            // The segments must be drawn in the order given, the same order that lines() is held
            // to; in copy mode the colour is one for all, in XOR mode each crossing toggles again.
            for (const LineSegment& s : segments) line(s.x1, s.y1, s.x2, s.y2);
            ASSERT_EQ(drawn, framebuffer()) << "mode " << mode << ", round " << round;
        }
    }
}

TEST_F(GraphicsTest, RectangleDrawnTwiceInXorLeavesTheScreenAsItWas) {
    open("VGA");
    fill_randomly(2);
    std::vector<std::uint8_t> before = framebuffer();
    set_write_mode(xor_put);
    set_color(15);
    for (const LineCase& c :
         {LineCase{10, 10, 50, 40}, LineCase{50, 40, 10, 10}, LineCase{50, 10, 10, 40},
          LineCase{10, 20, 90, 20}, LineCase{30, 5, 30, 80}, LineCase{7, 7, 7, 7},
          LineCase{7, 7, 8, 8}, LineCase{7, 7, 8, 9}, LineCase{600, 400, 700, 500}}) {
        rectangle(c.x1, c.y1, c.x2, c.y2);
        // Flat and single-point rectangles are the hard cases: if both long edges were drawn on
        // the same row, XOR would cancel them and nothing would show.
        EXPECT_NE(framebuffer(), before) << c << " drew nothing";
        rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(framebuffer(), before) << c;
    }
}

TEST_F(GraphicsTest, RectangleIsTheOutlineOnly) {
    open("EGA");
    set_color(4);
    rectangle(30, 20, 10, 10);
    std::set<std::pair<int, int>> drawn = pixels_of_colour(4);
    // The corners span 21 columns and 11 rows. Top and bottom have 21 pixels each and the sides 9
    // each without the corners, 60 together.
    EXPECT_EQ(drawn.size(), 2u * 21u + 2u * 9u);
    for (auto [x, y] : drawn)
        EXPECT_TRUE(x == 10 || x == 30 || y == 10 || y == 20) << x << ", " << y;
}

TEST_F(GraphicsTest, LinesFarOffTheScreenAreClippedQuickly) {
    open("EGA");
    set_color(3);
    // These lines are up to four billion steps long, so walking them pixel by pixel from the start
    // would take far too long.
    line(-1000000000, 100, 1000000000, 100);
    line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    line(INT_MAX, 5, INT_MIN, 5);
    for (int x = 0; x <= get_max_x(); ++x) ASSERT_EQ(get_pixel(x, 100), 3) << x;
    for (int x = 0; x <= get_max_x(); ++x) ASSERT_EQ(get_pixel(x, 5), 3) << x;
    // The diagonal between the extreme int values passes through the origin, which shows that
    // clipping keeps the slope.
    EXPECT_EQ(get_pixel(0, 0), 3);
}

// The bar's pixels between its corners, as a pattern of fill colour (true) and background.
std::vector<std::vector<bool>> bar_cells(int left, int top, int right, int bottom, int colour) {
    // Cells are indexed from the bar's corner: rows[y - top][x - left]. The corners must come in
    // ascending order, and the colour must not be 0, or pattern and background could not be told
    // apart.
    std::vector<std::vector<bool>> rows;
    for (int y = top; y <= bottom; ++y) {
        rows.emplace_back();
        for (int x = left; x <= right; ++x) {
            int pixel = get_pixel(x, y);
            EXPECT_TRUE(pixel == colour || pixel == 0) << "(" << x << ", " << y << ") is " << pixel;
            rows.back().push_back(pixel == colour);
        }
    }
    return rows;
}

TEST_F(GraphicsTest, BarFillsWithItsPatternAndTouchesNothingOutside) {
    open("VGA", vga, vga_med);
    int previous_ink = -1;
    std::vector<std::vector<std::vector<bool>>> looks;
    for (int pattern = solid_fill; pattern <= bk_slash_fill; ++pattern) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        // Over random colours, a pixel in the gaps of a pattern that was left unpainted would show
        // as something other than 0.
        fill_randomly(3);
        // A border in colour 7 runs one pixel outside the bar, which covers columns 91 to 150 and
        // rows 40 to 80. Any spill over the edge overwrites it.
        for (int x = 90; x <= 151; ++x) put_pixel(x, 39, 7), put_pixel(x, 81, 7);
        for (int y = 39; y <= 81; ++y) put_pixel(90, y, 7), put_pixel(151, y, 7);
        set_fill_style(pattern, 12);
        bar(150, 80, 91, 40);  // corners in the other order
        auto cells = bar_cells(91, 40, 150, 80, 12);
        for (int x = 90; x <= 151; ++x)
            EXPECT_TRUE(get_pixel(x, 39) == 7 && get_pixel(x, 81) == 7) << x;
        for (int y = 39; y <= 81; ++y)
            EXPECT_TRUE(get_pixel(90, y) == 7 && get_pixel(151, y) == 7) << y;

        int ink = 0;
        for (const auto& row : cells)
            ink += static_cast<int>(std::count(row.begin(), row.end(), true));
        // Columns 91 to 150 are 60 and rows 40 to 80 are 41, so the area is 2460 pixels.
        int area = 60 * 41;
        if (pattern == solid_fill) {
            EXPECT_EQ(ink, area);
        } else {
            EXPECT_GT(ink, 0);
            EXPECT_LT(ink, area);
        }
        // Along its lines a pattern repeats: horizontal for 2, rising for 3 and 4, falling for 5.
        for (std::size_t y = 1; y + 1 < cells.size(); ++y)
            for (std::size_t x = 0; x + 1 < cells[y].size(); ++x) {
                // A rising line continues one row up and one column to the right, a falling one
                // goes down. The loops leave out the first and last row and the last column so
                // that the neighbour exists.
                bool along = pattern == line_fill       ? cells[y][x + 1]
                             : pattern == bk_slash_fill ? cells[y + 1][x + 1]
                                                        : cells[y - 1][x + 1];
                if (pattern != solid_fill) {
                    EXPECT_EQ(cells[y][x], along) << "at " << x << ", " << y;
                }
            }
        if (pattern == slash_fill) {
            // previous_ink holds the count of the pattern just before in the loop, the thin slash.
            EXPECT_GT(ink, previous_ink) << "the thick slash is no denser than the thin one";
        }
        previous_ink = ink;
        for (const auto& earlier : looks)
            EXPECT_NE(cells, earlier) << "looks like an earlier pattern";
        looks.push_back(cells);
    }
}

TEST_F(GraphicsTest, BarIncludesBothCornersWhicheverOrderTheyComeIn) {
    open("EGA");
    set_fill_style(solid_fill, 5);
    for (const LineCase& c : {LineCase{20, 30, 40, 35}, LineCase{40, 35, 20, 30},
                              LineCase{40, 30, 20, 35}, LineCase{20, 35, 40, 30}}) {
        clear_device();
        bar(c.x1, c.y1, c.x2, c.y2);
        std::set<std::pair<int, int>> drawn = pixels_of_colour(5);
        // Columns 20 to 40 are 21 and rows 30 to 35 are 6. The exact count together with both
        // corners fixes the extent for each order.
        EXPECT_EQ(drawn.size(), 21u * 6u) << c;
        EXPECT_TRUE(drawn.count({20, 30}) && drawn.count({40, 35})) << c;
    }
}

// bar_blocks paints what a fill style and a bar per block paint: random columns of blocks, apart
// or overlapping, one pixel wide or wider, crossing the screen's edges and cut at their bottom, in
// every pattern (refused ones and kinds without a fill too), on a sixteen-colour and a two-colour
// screen; the fill style stays as it was.
TEST_F(GraphicsTest, BarBlocksPaintWhatABarPerBlockPaints) {
    for (const char* adapter : {"EGA", "CGA"}) {
        open(adapter);
        std::mt19937 random(11);
        const auto draw = [&random](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        for (int trial = 0; trial < 60; ++trial) {
            std::vector<FillStyle> fills;
            // Patterns from -1 to 12 go past both ends of the accepted range, and colours up to 17
            // past the highest one.
            for (int k = draw(1, 16); k > 0; --k) fills.push_back({draw(-1, 12), draw(0, 17)});
            std::vector<std::int16_t> kinds(80);
            // Both -1 and the number of fills can occur, one below and one above the valid
            // indexes.
            for (std::int16_t& kind : kinds)
                kind = static_cast<std::int16_t>(draw(-1, static_cast<int>(fills.size())));
            BlockColumn column;
            column.x1 = draw(-20, get_max_x() + 20);
            // Every third column of blocks is one pixel wide. In the others x2 can be up to three
            // less than x1, so reversed sides are tried as well.
            column.x2 = column.x1 + (trial % 3 == 0 ? 0 : draw(-3, 40));
            column.top = draw(-40, get_max_y());
            column.pitch = draw(1, 9);
            column.height = draw(1, 9);
            column.bottom = draw(column.top, get_max_y() + 40);
            // The column holds only a pointer, so the vector must live and keep its size until
            // bar_blocks has run.
            column.kinds = kinds.data();
            column.kind_step = static_cast<std::size_t>(draw(1, 3));
            // Dividing by the step keeps the indexes inside the 80 kinds: with step 3 and 80
            // drawn, the count is 26 and the last index is 75.
            column.count = static_cast<std::size_t>(draw(0, 80)) / column.kind_step;

            fill_randomly(static_cast<unsigned>(trial));
            // The reference draws the blocks from top to bottom. The order matters when the height
            // exceeds the pitch, because a later block then covers the end of the one before.
            for (std::size_t n = 0; n < column.count; ++n) {
                const int kind = kinds[n * column.kind_step];
                if (kind < 0 || kind >= static_cast<int>(fills.size())) continue;
                const FillStyle& fill = fills[static_cast<std::size_t>(kind)];
                // A refused pattern paints nothing; calling bar() after it would paint in whatever
                // style was set last.
                if (fill.pattern < empty_fill || fill.pattern > close_dot_fill) continue;
                const int y1 = column.top + static_cast<int>(n) * column.pitch;
                const int y2 = std::min(y1 + column.height - 1, column.bottom);
                // A block that starts below the bottom is left out. Since bar() takes its corners
                // in either order, it would otherwise paint upwards from y1.
                if (y2 < y1) continue;
                set_fill_style(fill.pattern, fill.colour);
                bar(column.x1, y1, column.x2, y2);
            }
            const std::vector<std::uint8_t> one_bar_each = framebuffer();
            fill_randomly(static_cast<unsigned>(trial));
            // A known style is set before the call, so that the bar drawn afterwards can reveal a
            // change to it.
            set_fill_style(slash_fill, 3);
            bar_blocks(column, fills);
            ASSERT_TRUE(framebuffer() == one_bar_each) << adapter << ", trial " << trial;
            // A bar after the blocks is still in the fill style set before them.
            bar(0, 0, 7, 7);
            const std::vector<std::uint8_t> after_blocks = framebuffer();
            // The second bar covers the first completely, so the two pictures agree only if the
            // first was already drawn in this style.
            set_fill_style(slash_fill, 3);
            bar(0, 0, 7, 7);
            EXPECT_TRUE(framebuffer() == after_blocks) << "the fill style changed, trial " << trial;
        }
        reset_graphics_library();
    }
}

TEST_F(GraphicsTest, WriteModeDoesNotChangeBars) {
    open("EGA");
    set_fill_style(solid_fill, 6);
    set_write_mode(xor_put);
    // In XOR the second bar would cancel the first and leave 0.
    bar(0, 0, 9, 9);
    bar(0, 0, 9, 9);
    EXPECT_EQ(get_pixel(5, 5), 6);
}

TEST_F(GraphicsTest, ImageOfAnOddAreaComesBackUnchanged) {
    open("EGA");
    fill_randomly(4);
    // A width of 47 is not a multiple of eight, so each plane row takes six bytes with one unused
    // bit at the end.
    constexpr int width = 47, height = 33;
    std::vector<std::uint8_t> original;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            original.push_back(static_cast<std::uint8_t>(get_pixel(100 + x, 200 + y)));

    std::vector<std::uint8_t> image;
    // The corners are given in reverse, yet the image must start at the upper left pixel.
    get_image(100 + width - 1, 200 + height - 1, 100, 200, image);
    // Four header bytes and two closing ones make the 6; each of the 33 rows holds four planes of
    // six bytes, giving 798 in all.
    EXPECT_EQ(image_size(100, 200, 100 + width - 1, 200 + height - 1), 6u + 33u * 4u * 6u);
    ASSERT_EQ(image.size(), image_size(100, 200, 100 + width - 1, 200 + height - 1));
    // The header stores width and height less one, low byte first: 46 and 32 here.
    EXPECT_EQ(image[0] | image[1] << 8, width - 1);
    EXPECT_EQ(image[2] | image[3] << 8, height - 1);
    EXPECT_EQ(image[image.size() - 2], 0);
    EXPECT_EQ(image[image.size() - 1], 0);

    clear_device();
    put_image(300, 17, image, copy_put);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(get_pixel(300 + x, 17 + y), original[static_cast<std::size_t>(y * width + x)])
                << x << ", " << y;
    EXPECT_EQ(get_pixel(299, 17), 0);
    // Column 347 is where the unused 48th bit of each row would land if it were drawn.
    EXPECT_EQ(get_pixel(300 + width, 17), 0);
    EXPECT_EQ(get_pixel(300, 17 + height), 0);

    // At the screen's corner only what fits is drawn, and nothing wraps round.
    clear_device();
    put_image(620, 340, image, copy_put);
    // From (620, 340) only 20 columns and 10 rows fit, so the screen's last pixel shows column 19
    // of image row 9.
    EXPECT_EQ(get_pixel(639, 349), original[static_cast<std::size_t>(9 * width + 19)]);
    EXPECT_EQ(get_pixel(620, 340), original[0]);
    // A row that ran on past the right edge would reappear in column 0.
    for (int y = 0; y < 340; ++y) ASSERT_EQ(get_pixel(0, y), 0);
}

TEST_F(GraphicsTest, ImageRowHoldsTheFourPlanesLeftmostPixelInBitSeven) {
    open("VGA");
    // Each pixel's colour equals its offset, so the planes show the binary digits of 0 to 9.
    for (int x = 0; x < 10; ++x) put_pixel(50 + x, 60, x);
    std::vector<std::uint8_t> image;
    get_image(50, 60, 59, 60, image);
    // Ten pixels take two bytes per plane. Pixel 9 is binary 1001 and sits in bit 6 of the second
    // byte, so it adds 0x40 to planes 0 and 3; pixel 8 adds 0x80 to plane 3 and makes it 0xC0.
    std::vector<std::uint8_t> expected{0x09, 0x00, 0x00, 0x00,  // width - 1, height - 1
                                       0x55, 0x40,              // plane 0: colours 1 3 5 7 9
                                       0x33, 0x00,              // plane 1: colours 2 3 6 7
                                       0x0F, 0x00,              // plane 2: colours 4 5 6 7
                                       0x00, 0xC0,              // plane 3: colours 8 9
                                       0x00, 0x00};
    EXPECT_EQ(image, expected);
}

TEST_F(GraphicsTest, TwoColourImagesHaveOnePlane) {
    open("CGA");
    EXPECT_EQ(image_size(0, 0, 639, 0), 6u + 80u);
    // Nine columns need two bytes, and with a single plane that makes ten rows of two.
    EXPECT_EQ(image_size(0, 0, 8, 9), 6u + 10u * 2u);
    for (int x = 0; x < 9; x += 2) put_pixel(x, 0, 1);
    std::vector<std::uint8_t> image;
    get_image(0, 0, 8, 1, image);
    // Pixels 0, 2, 4 and 6 give 0xAA and pixel 8 the 0x80 of the next byte. The second row is
    // blank, and two zero bytes close the image.
    EXPECT_EQ(image, (std::vector<std::uint8_t>{0x08, 0x00, 0x01, 0x00, 0xAA, 0x80, 0x00, 0x00,
                                                0x00, 0x00}));
    clear_device();
    // Putting the image at an odd column shifts its bits against the byte boundary: pixel 8 must
    // arrive at column 9.
    put_image(1, 1, image, copy_put);
    EXPECT_EQ(get_pixel(1, 1), 1);
    EXPECT_EQ(get_pixel(2, 1), 0);
    EXPECT_EQ(get_pixel(9, 1), 1);
}

TEST_F(GraphicsTest, TextStandsOnThePointInTheFontsPixels) {
    open("EGA");
    fill_randomly(5);
    // An even patch behind the text shows that the empty pixels of a glyph keep the background
    // instead of being painted.
    for (int y = 30; y <= 60; ++y)
        for (int x = 90; x <= 130; ++x) put_pixel(x, y, 2);
    std::vector<std::uint8_t> before = framebuffer();
    set_color(14);
    set_text_justify(0, 0);
    set_text_style(0, 0, 1);
    out_text_xy(100, 50, "AB");
    for (int character = 0; character < 2; ++character) {
        std::span<const std::uint8_t> glyph =
            graphics_font().glyph(static_cast<std::uint8_t>('A' + character));
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                bool ink = glyph[static_cast<std::size_t>(row)] & (0x80 >> column);
                // The given point is the left end of the bottom row: for y = 50 the eight rows are
                // 43 to 50, and the second character starts at x = 108.
                int x = 100 + 8 * character + column, y = 43 + row;
                EXPECT_EQ(get_pixel(x, y), ink ? 14 : 2)
                    << char('A' + character) << " at " << x << ", " << y;
            }
    }
    // Outside the two cells nothing changed.
    for (int y = 0; y <= get_max_y(); ++y)
        for (int x = 0; x <= get_max_x(); ++x)
            if (x < 100 || x > 115 || y < 43 || y > 50) {
                ASSERT_EQ(get_pixel(x, y), before[static_cast<std::size_t>(y * 640 + x)])
                    << x << ", " << y;
            }
}

TEST_F(GraphicsTest, TextInCodePage437UsesTheGlyphOfTheByte) {
    open("VGA");
    set_text_justify(0, 0);
    set_color(15);
    // At y = 7 the cell fills rows 0 to 7, so screen and glyph coordinates coincide.
    out_text_xy(0, 7, "\x84");  // ä
    std::span<const std::uint8_t> glyph = graphics_font().glyph(0x84);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ(get_pixel(column, row) == 15,
                      bool(glyph[static_cast<std::size_t>(row)] & (0x80 >> column)));
}

TEST_F(GraphicsTest, PaletteStartsAtTheStandardColoursAndIsSetAtOnce) {
    open("VGA", vga, vga_med);
    PaletteType standard;
    get_palette(standard);
    EXPECT_EQ(standard.count, 16);
    EXPECT_EQ(standard.colours,
              (std::array<std::uint8_t, 16>{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38,
                                            0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F}));

    PaletteType picture{16,
                        {0x00, 0x23, 0x08, 0x01, 0x09, 0x19, 0x0B, 0x1B, 0x13, 0x37, 0x2E, 0x34,
                         0x04, 0x20, 0x3E, 0x3F}};
    std::uint64_t generation = graphics_generation();
    set_all_palette(picture);
    // A palette change alters the picture without touching a pixel, so it must raise the
    // generation too.
    EXPECT_GT(graphics_generation(), generation);
    PaletteType read;
    get_palette(read);
    EXPECT_EQ(read.colours, picture.colours);

    // The low three bits add AAh to blue, green and red, the next three add 55h in the same order.
    // Entry 1 is 23h: bits 0 and 1 give AAh of blue and green, bit 5 gives 55h of red, hence
    // 55AAAA.
    std::array<std::uint32_t, 16> rgb = display_palette();
    std::pair<int, std::uint32_t> expected[] = {{0, 0x000000},  {1, 0x55AAAA},  {2, 0x000055},
                                                {3, 0x0000AA},  {4, 0x0000FF},  {9, 0xFFFFAA},
                                                {10, 0xFFAA55}, {11, 0xFF5500}, {12, 0xAA0000},
                                                {13, 0x550000}, {15, 0xFFFFFF}};
    for (auto [index, colour] : expected)
        EXPECT_EQ(hex(rgb[static_cast<std::size_t>(index)]), hex(colour)) << index;
    EXPECT_EQ(hex(ega_colour_rgb(0x14)), "AA5500");  // the brown of the standard colours

    // FFh keeps an entry; a fresh start brings back the standard colours.
    PaletteType partial{2, {0x3F, 0xFF}};
    set_all_palette(partial);
    get_palette(read);
    EXPECT_EQ(read.colours[0], 0x3F);
    // Still the value from the picture's palette, not the standard 01h.
    EXPECT_EQ(read.colours[1], 0x23);
    open("VGA", vga, vga_med);
    get_palette(read);
    EXPECT_EQ(read.colours, standard.colours);
}

TEST_F(GraphicsTest, TwoColourAdapterShowsWhiteOnBlack) {
    open("CGA");
    EXPECT_EQ(get_max_color(), 1);
    PaletteType palette;
    get_palette(palette);
    EXPECT_EQ(palette.count, 2);
    EXPECT_EQ(hex(display_palette()[0]), "000000");
    EXPECT_EQ(hex(display_palette()[1]), "FFFFFF");
    // Colours above the maximum are accepted in two-colour mode. Here 15 is drawn as 1 and 14 as
    // 0, which agrees with keeping the lowest bit.
    set_color(15);
    put_pixel(3, 3, 14);
    line(0, 0, 1, 0);
    EXPECT_EQ(get_pixel(0, 0), 1);
    EXPECT_EQ(get_pixel(3, 3), 0);
}

struct AdapterCase {
    // Without a value the variable is unset for the case, and the VGA is expected.
    std::optional<std::string> adapter;
    int driver, mode, max_x, max_y, max_colour;
};

TEST_F(GraphicsTest, AdapterComesFromTheEnvironment) {
    const AdapterCase cases[] = {
        {std::nullopt, vga, vga_hi, 639, 479, 15},
        {"VGA", vga, vga_hi, 639, 479, 15},
        {"ega", ega, ega_hi, 639, 349, 15},
        {"CGA", cga, cga_hi, 639, 199, 1},
    };
    for (const AdapterCase& c : cases) {
        SCOPED_TRACE("ORBITA_ADAPTER=" + c.adapter.value_or("(unset)"));
        ScopedEnv env("ORBITA_ADAPTER", c.adapter);
        // Neither value is a driver or mode expected here, so a call that leaves them untouched is
        // noticed.
        int driver = -99, mode = -99;
        detect_graph(driver, mode);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(mode, c.mode);
        // Asking for detection again makes init_graph choose for itself and write its choice back
        // into both variables.
        driver = detect;
        init_graph(driver, mode, "C:\\GRAFIK");
        EXPECT_EQ(graph_result(), gr_ok);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(get_max_x(), c.max_x);
        EXPECT_EQ(get_max_y(), c.max_y);
        EXPECT_EQ(get_max_color(), c.max_colour);
        // Each case starts from text mode, not from the screen of the adapter before it.
        close_graph();
    }
}

TEST_F(GraphicsTest, VgaMediumModeIsTheEgaScreen) {
    open("VGA", vga, vga_med);
    EXPECT_EQ(get_max_x(), 639);
    EXPECT_EQ(get_max_y(), 349);
    EXPECT_EQ(screen_width_px(), 640);
    EXPECT_EQ(screen_height_px(), 350);
    // One byte per pixel, 224,000 in all, although images pack their pixels into planes.
    EXPECT_EQ(framebuffer().size(), 640u * 350u);
}

struct StartFailure {
    // The adapter present, the driver and mode asked for, and then the code and message expected.
    std::string adapter;
    int driver, mode, code;
    std::string message;
};

TEST_F(GraphicsTest, FailedStartLeavesTextModeAndSaysWhy) {
    const StartFailure cases[] = {
        {"none", detect, 0, gr_not_detected, "Graphics hardware not detected"},
        {"none", vga, vga_hi, gr_not_detected, "Graphics hardware not detected"},
        {"EGA", vga, vga_hi, gr_not_detected, "Graphics hardware not detected"},
        {"CGA", ega, ega_hi, gr_not_detected, "Graphics hardware not detected"},
        {"VGA", vga, 3, gr_invalid_mode, "Invalid graphics mode for selected driver"},
        {"VGA", cga, 0, gr_invalid_mode, "Invalid graphics mode for selected driver"},
        {"VGA", 11, 0, gr_invalid_driver, "Invalid device driver file (VGA.DRV)"},
    };
    for (const StartFailure& c : cases) {
        SCOPED_TRACE(c.adapter + " driver " + std::to_string(c.driver) + " mode " +
                     std::to_string(c.mode));
        reset_graphics_library();
        ScopedEnv env("ORBITA_ADAPTER", c.adapter);
        int driver = c.driver, mode = c.mode;
        init_graph(driver, mode, "");
        // Kept in a variable because reading the result clears it; the second call below must
        // already return gr_ok.
        int code = graph_result();
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(graph_error_msg(code), c.message);
        EXPECT_EQ(graph_result(), gr_ok) << "reading the result resets it";
        EXPECT_FALSE(graphics_open());
        // After a failure the variables still hold what the caller asked for, even when that was
        // detection.
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(mode, c.mode);
    }
    EXPECT_EQ(graph_error_msg(gr_file_not_found), "Device driver file not found (VGA.DRV)");
}

TEST_F(GraphicsTest, NoAdapterIsDetectedAsNone) {
    ScopedEnv env("ORBITA_ADAPTER", "none");
    int driver = 0, mode = 0;
    detect_graph(driver, mode);
    // The failure is reported twice, in the driver variable and as the result code.
    EXPECT_EQ(driver, gr_not_detected);
    EXPECT_EQ(graph_result(), gr_not_detected);
}

// Runs the statement with standard output sent to standard error, where the death test looks.
#define EXPECT_ENDS_UNINITIALISED(statement)      \
    EXPECT_EXIT(                                  \
        {                                         \
            ::dup2(STDERR_FILENO, STDOUT_FILENO); \
            statement;                            \
        },                                        \
        ::testing::ExitedWithCode(1),             \
        "^BGI Error: Graphics not initialized \\(use InitGraph\\)\n$")

TEST_F(GraphicsTest, DrawingWithoutAGraphicsModeEndsTheProgram) {
    // Each statement runs in a child process, so its exit leaves the tests running. Choosing a
    // colour is refused in the same way as drawing.
    EXPECT_ENDS_UNINITIALISED(line(0, 0, 10, 10));
    EXPECT_ENDS_UNINITIALISED(bar(0, 0, 10, 10));
    EXPECT_ENDS_UNINITIALISED(get_pixel(0, 0));
    EXPECT_ENDS_UNINITIALISED(out_text_xy(0, 0, "x"));
    EXPECT_ENDS_UNINITIALISED(set_color(1));
    {
        ScopedEnv env("ORBITA_ADAPTER", "none");
        int driver = detect, mode = 0;
        init_graph(driver, mode, "");
        // A start that failed counts as no start, so the palette call ends the program too.
        EXPECT_ENDS_UNINITIALISED(set_all_palette(PaletteType{}));
    }
    open("EGA");
    // An earlier mode does not help once it is closed.
    close_graph();
    EXPECT_ENDS_UNINITIALISED(clear_device());
}

TEST_F(GraphicsTest, UnknownAdapterIsAClearError) {
    ScopedEnv env("ORBITA_ADAPTER", "Monochrom");
    int driver = 0, mode = 0;
    // A misspelt adapter ends the program with code 1 instead of being taken for a default one.
    EXPECT_EXIT(detect_graph(driver, mode), ::testing::ExitedWithCode(1),
                "ORBITA_ADAPTER must be VGA, EGA, CGA or none");
}

std::string file_text(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
    // comparison.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GraphicsFilesTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // A directory of its own, so that runs side by side (two builds, two checkouts) never meet.
        directory_ = temporary_.path();
    }
    void TearDown() override {
        // The snapshot directory is a setting of the whole process and must not keep pointing at
        // the directory removed next.
        set_snapshot_directory(".");
        std::filesystem::remove_all(directory_);
        GraphicsTest::TearDown();
    }
    test_support::TempDirectory temporary_;
    std::filesystem::path directory_;
};

// Two starts and a close with the log on, then a start that fails, then the end of the process.
void switch_modes_with_log(const std::string& log) {
    open_event_log(log);
    int driver = detect, mode = 0;
    {
        // The block limits the EGA setting to the first start. The second one sees the environment
        // of the test run, and the 640x480 expected in the log needs that to lead to a VGA.
        ScopedEnv env("ORBITA_ADAPTER", "EGA");
        init_graph(driver, mode, "");
    }
    close_graph();
    close_graph();  // already in text mode: nothing to log
    driver = detect;
    init_graph(driver, mode, "");
    ScopedEnv env("ORBITA_ADAPTER", "none");
    driver = detect;
    init_graph(driver, mode, "");  // a failed start is no mode switch
    // Ends the child with the code the test expects. The local objects are not destroyed, but the
    // changed variable exists only in the child.
    std::exit(0);
}

// The event log is opened once per process, so the switches run in a child of their own.
TEST_F(GraphicsFilesTest, ModeSwitchesGoToTheEventLog) {
    std::string log = (directory_ / "log").string();
    EXPECT_EXIT(switch_modes_with_log(log), ::testing::ExitedWithCode(0), "");
    // The parent reads the log after the child has ended. Three lines are expected: the second
    // close and the failed start add none.
    EXPECT_EQ(file_text(directory_ / "log"), "graphics 640x350\ntext\ngraphics 640x480\n");
}

TEST_F(GraphicsFilesTest, SnapshotInGraphicsModeIsTheFramebufferWithItsPalette) {
    set_snapshot_directory(directory_.string());
    {
        // The inner block closes the file before the snapshot is taken, which must then remove
        // this text version of the same name.
        std::ofstream stale(directory_ / "pic.txt");
        stale << "an older text screen\n";
    }
    open("EGA");
    PaletteType picture{16,
                        {0x00, 0x23, 0x08, 0x01, 0x09, 0x19, 0x0B, 0x1B, 0x13, 0x37, 0x2E, 0x34,
                         0x04, 0x20, 0x3E, 0x3F}};
    set_all_palette(picture);
    fill_randomly(6);
    take_snapshot("pic");

    PngPicture png;
    std::string error;
    ASSERT_TRUE(read_png((directory_ / "pic.png").string(), png, error)) << error;
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, 350);
    // The picture stores colour indexes, not finished colours, so it can be compared with the
    // framebuffer byte by byte.
    EXPECT_EQ(png.indices, framebuffer());
    std::array<std::uint32_t, 16> colours = display_palette();
    // Stops the test here if the palette is too short, before the loop reads sixteen entries.
    ASSERT_GE(png.palette.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(hex(png.palette[i]), hex(colours[i])) << i;
    EXPECT_FALSE(std::filesystem::exists(directory_ / "pic.txt"));
}

TEST_F(GraphicsTest, GenerationCountsChangesOfTheScreen) {
    open("EGA");
    // Only the direction of change is checked from here on, since the number of counts per call is
    // not fixed.
    std::uint64_t start = graphics_generation();
    set_color(3);
    EXPECT_EQ(graphics_generation(), start) << "choosing a colour shows nothing new";
    line(0, 0, 5, 5);
    EXPECT_GT(graphics_generation(), start);
    std::uint64_t drawn = graphics_generation();
    close_graph();
    // Going back to text mode replaces what is shown, so it counts as a change as well.
    EXPECT_GT(graphics_generation(), drawn);
    EXPECT_FALSE(graphics_open());
}

}  // namespace
}  // namespace platform::graph
