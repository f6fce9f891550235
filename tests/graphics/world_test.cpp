// World window, device mapping, colour choice, mode switching and the region store.
#include "graphics/world.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/graphics_mode.h"
#include "graphics/region_store.h"
#include "platform/graphics_library.h"
#include "tests/support/graphics_fixture.h"

namespace {

namespace graph = platform::graph;

// Opens graphics on the given adapter (VGA, EGA or CGA), with or without the VGA argument.
void open_on(const char* adapter, bool vga_argument = false) {
    // Each call needs its own close_graphics at the end of the test, since a second open_graphics
    // on an open screen only clears it and keeps the mode.
    test_support::open_graphics_on(adapter, vga_argument);
}

TEST(WorldMaps, IdentityAtStartAndTheWorldWindowOnto480Rows) {
    graphics::reset_world_state();
    double x = 123.25, y = 48.5;
    graphics::world_to_pixel(x, y);
    EXPECT_EQ(x, 123.25);
    EXPECT_EQ(y, 48.5);

    open_on("VGA", true);
    ASSERT_EQ(graph::get_max_y(), 479);
    const double r = 7.5;
    // The first four numbers are the pixel window, with rows counted on a 350-row screen, and the
    // last four are the world range. On 480 rows the row limits are stretched by 479/349, so 20
    // becomes about 27.45 and 329 about 451.55, while columns 0 and 420 stay as given.
    graphics::set_world_window(0, 420, 20, 329, -r, r, -r, r);
    double ax = -r, ay = -r, bx = r, by = r;
    graphics::world_to_pixel(ax, ay);
    graphics::world_to_pixel(bx, by);
    EXPECT_DOUBLE_EQ(ax, 0);
    EXPECT_DOUBLE_EQ(ay, 20.0 * 479 / 349);
    EXPECT_DOUBLE_EQ(bx, 420);
    EXPECT_DOUBLE_EQ(by, 329.0 * 479 / 349);
    double wx = 0, wy = 0;
    // The inverse map takes the unrounded pixel position. Rounding by first would move the result
    // off the world corner.
    graphics::pixel_to_world(bx, by, wx, wy);
    EXPECT_DOUBLE_EQ(wx, r);
    EXPECT_DOUBLE_EQ(wy, r);
    graphics::close_graphics();
}

TEST(WorldMaps, ComposeAppliesTheInnerMapFirst) {
    const graphics::AffineMap inner{1, 2, 0, 3, 0, 4}, outer{10, 5, 0, 20, 0, 6};
    // Applying inner and then outer gives x = 10 + 5(1 + 2x) = 15 + 10x and y = 20 + 6(3 + 4y) =
    // 38 + 24y. The opposite order would give constants 21 and 83, so the test tells the two
    // orders apart.
    const graphics::AffineMap m = graphics::compose(outer, inner);
    EXPECT_EQ(m, (graphics::AffineMap{15, 10, 0, 38, 0, 24}));
}

TEST(WorldMaps, RoundingTiesGoToTheEvenPixelAndRectanglesAreOrdered) {
    graphics::reset_world_state();
    EXPECT_EQ(graphics::round_to_pixel(2.5), 2);
    EXPECT_EQ(graphics::round_to_pixel(3.5), 4);
    EXPECT_EQ(graphics::round_to_pixel(-0.5), 0);
    // Converting infinity or NaN straight to int is undefined in C++, so both need a fixed result:
    // plus infinity ends at the upper limit and NaN at the lower one.
    EXPECT_EQ(graphics::round_to_pixel(1.0 / 0.0), 1000000);
    EXPECT_EQ(graphics::round_to_pixel(0.0 / 0.0), -1000000);
    // The corners are passed lower right first and come back sorted. The tie at 400.5 goes to the
    // even 400; rounding halves upward would give 401.
    graphics::PixelRectangle r = graphics::pixel_rectangle(600, 170, 400.5, 150);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.bottom, 170);
}

TEST(SetColour, SixteenColoursAndTheTwoColourHatchings) {
    open_on("EGA");
    EXPECT_EQ(graphics::colour_count(), 16);
    graphics::set_colour(0);
    EXPECT_EQ(graph::get_color(), 0);
    graphics::set_colour(15);
    EXPECT_EQ(graph::graphics_library.fill_pattern, graph::solid_fill);
    EXPECT_EQ(graph::get_color(), 15);
    graphics::close_graphics();

    open_on("CGA");
    EXPECT_EQ(graphics::colour_count(), 1);
    // Numbers 5 and 6 both draw in screen colour 1, so only the fill pattern keeps them apart:
    // solid for 5, lines for 6.
    graphics::set_colour(5);
    EXPECT_EQ(graph::get_color(), 1);
    EXPECT_EQ(graph::graphics_library.fill_pattern, graph::solid_fill);
    graphics::set_colour(6);
    EXPECT_EQ(graph::get_color(), 1);
    EXPECT_EQ(graph::graphics_library.fill_pattern, graph::line_fill);
    graphics::close_graphics();
}

// The fill pattern shows which colour number was last chosen on a two-colour screen: the start
// ends by choosing colour 1 (pattern 2), and a primitive whose colour is the current screen colour
// keeps the pattern of the number chosen before.
TEST(SetColour, PrimitivesChooseOnlyAColourThatDiffersFromTheCurrentOne) {
    open_on("CGA");
    EXPECT_EQ(graph::graphics_library.fill_pattern, graph::line_fill);
    EXPECT_EQ(graphics::world_state.current_colour, 1);
    graphics::set_colour(5);
    // The bar asks for colour 1, which already is the screen colour, so set_colour is not called
    // and the solid pattern of number 5 stays. Choosing 1 afresh would have brought back
    // line_fill.
    graphics::fill_bar(0, 0, 10, 10, 1);
    EXPECT_EQ(graph::graphics_library.fill_pattern, graph::solid_fill);
    // 7 differs from the current 1, so it is chosen and changes the pattern. The state still
    // records 1, the screen colour, and not the 7 that was asked for.
    graphics::draw_line(0, 20, 10, 20, 7);
    EXPECT_EQ(graph::graphics_library.fill_pattern, graph::lt_slash_fill);
    EXPECT_EQ(graphics::world_state.current_colour, 1);
    graphics::close_graphics();
}

TEST(OpenGraphics, VgaRunsAt350RowsWithoutTheArgumentAndASecondStartOnlyClears) {
    open_on("VGA");
    EXPECT_EQ(graph::get_max_y(), 349);
    graphics::load_picture_palette();
    // The pixel and the loaded palette are two markers: the second start must wipe the pixel but
    // leave the palette alone, which shows that it clears without setting the mode again.
    graph::put_pixel(5, 5, 9);
    graphics::open_graphics(false);
    EXPECT_EQ(graph::get_pixel(5, 5), 0);
    graph::PaletteType palette;
    graph::get_palette(palette);
    EXPECT_EQ(palette.colours, graphics::picture_palette.colours);  // unchanged
    graphics::close_graphics();
    EXPECT_TRUE(graphics::graphics_state.text_mode);
}

TEST(RegionStore, StripsOf175RowsAndTheRestPutBackInPlace) {
    for (const char* adapter : {"EGA", "VGA"}) {
        open_on(adapter, true);
        const int rows = graph::get_max_y() + 1;
        for (int y = 0; y < rows; ++y) {
            // The colour changes from row to row, and rows 175 apart differ too (175 mod 16 is
            // 15), so strips put back shifted or swapped would fail the comparison.
            for (int x = 0; x < 640; x += 7) graph::put_pixel(x, y, (x + y) % 16);
        }
        const std::vector<std::uint8_t> before = graph::framebuffer();
        graphics::RegionStore store;
        // The rows are again given for 350 rows, so 0 to 349 covers the whole screen on 480 rows
        // as well.
        graphics::store_region(store, 0, 0, 639, 349);
        ASSERT_TRUE(store);
        std::vector<int> strips;
        for (const auto& strip : *store) strips.push_back(strip.rows);
        // 480 rows split into 175 + 175 + 130. With 350 rows nothing is left over, yet the store
        // still holds a third strip of 0 rows.
        EXPECT_EQ(strips, rows == 350 ? std::vector<int>({175, 175, 0})
                                      : std::vector<int>({175, 175, 130}));
        graph::clear_device();
        // The position names the left column and the bottom row of the region, not its top row.
        graphics::restore_region(store, 0, 349);
        graphics::free_region(store);
        EXPECT_FALSE(store);
        EXPECT_TRUE(graph::framebuffer() == before) << adapter;
        graphics::close_graphics();
    }
}

TEST(RegionStore, TheQuestionBoxAreaComesBackExactly) {
    open_on("EGA");
    // The pattern reaches about ten pixels past the box on each side, so a restore that lands off
    // its place or spills over the edge changes the framebuffer.
    for (int y = 140; y < 180; ++y) {
        for (int x = 390; x < 610; ++x) graph::put_pixel(x, y, (x * 3 + y) % 16);
    }
    const std::vector<std::uint8_t> before = graph::framebuffer();
    graphics::RegionStore store;
    graphics::store_region(store, 400, 150, 600, 170);
    // Both edge rows belong to the region: 170 - 150 + 1 = 21.
    EXPECT_EQ((*store)[0].rows, 21);
    graphics::fill_bar(400, 150, 560, 170, 0);
    graphics::restore_region(store, 400, 170);
    graphics::free_region(store);
    EXPECT_TRUE(graph::framebuffer() == before);
    graphics::close_graphics();
}

}  // namespace
