// Where the density picture puts its square, as a renderer asks before drawing.
#include <gtest/gtest.h>

#include "graphics/world.h"
#include "numerics/tables.h"
#include "pictures/density_picture.h"
#include "platform/graphics_library.h"
#include "tests/support/graphics_fixture.h"

namespace {

namespace graph = platform::graph;

// Asks for the square first and draws afterwards with the same radius of 50, so the reported edges
// are checked against pixels painted independently of the query, on both screen heights.
TEST(DensitySquare, IsTheRectangleThePicturePaintsOnEachScreen) {
    for (bool vga : {false, true}) {
        test_support::open_graphics_on("VGA", vga);
        const auto square = pictures::density_square_pixels(graphics::pc_canvas(), 50);
        // Stops the test here when there is no square, since the lines below dereference the
        // optional.
        ASSERT_TRUE(square.has_value());
        EXPECT_EQ(square->left, 0);
        EXPECT_EQ(square->right, 420);
        // The axes cross in the square's middle; only the square and its axes are painted there.
        const numerics::FunctionTables tables = numerics::compute_tables(
            numerics::zustandsliste_of({{1.0, 2, 1, 0}}), 50, numerics::Darstellung::psi);
        pictures::draw_density_picture(graphics::pc_canvas(), tables, 50, {-0.01, 0.01},
                                       pictures::never_stop(), platform::pace());
        // Halfway down the square, rounded down: rows 20 to 329 give 174, rows 27 to 452 give 239.
        const int middle_y = (square->top + square->bottom) / 2;
        // Column 210 is the middle of columns 0 to 420, where the vertical axis runs; one row
        // further out must still be background.
        EXPECT_EQ(graph::get_pixel(210, square->top - 1), 0) << "above the square";
        EXPECT_NE(graph::get_pixel(210, square->top), 0) << "the axis at its top";
        EXPECT_NE(graph::get_pixel(square->right, middle_y), 0) << "the axis at its right";
        EXPECT_EQ(graph::get_pixel(210, square->bottom + 1), 0) << "below the square";
        // Neither the query nor the drawing may leave a world mapping behind for later drawing.
        EXPECT_EQ(graphics::world_state.world_map, graphics::AffineMap{});
    }
}

TEST(DensitySquare, IsNoneForARadiusWithoutExtent) {
    test_support::open_graphics_on("VGA");
    // With radius 0 the world window would run from 0 to 0, which gives no scale to pixels, so the
    // result is empty.
    EXPECT_FALSE(pictures::density_square_pixels(graphics::pc_canvas(), 0).has_value());
}

}  // namespace
