// The class grid off the screen: at the screen's own size it is the finished picture's square, and
// its rows shared over threads change nothing.
#include "pictures/density_grid.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/graphics_mode.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/density_picture.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "tests/support/graphics_fixture.h"

namespace {

namespace graph = platform::graph;

constexpr double radius = 50;

const numerics::FunctionTables& four_term_tables() {
    static const numerics::FunctionTables tables = numerics::compute_tables(
        numerics::zustandsliste_of(
            {{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}),
        radius, numerics::Darstellung::psi_squared);
    return tables;
}

numerics::Wertebereich range_of(const numerics::FunctionTables& tables) {
    return numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
}

// Tables computed in pieces on the pictures' threads are the one-thread tables, entry for entry.
TEST(PictureThreads, GiveTheTablesOfOneThread) {
    const numerics::Zustandsliste lists[] = {
        numerics::zustandsliste_of(
            {{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}),
        numerics::zustandsliste_of({{0.7, 50, 10, 3}, {0.5, 50, 49, -20}, {-0.4, 40, 4, 2}}),
        numerics::zustandsliste_of({{1.0, 1, 0, 0}}),
    };
    for (const numerics::Zustandsliste& liste : lists)
        for (const double r : {0.5, 50.0, 8000.0})
            for (const unsigned threads : {2u, 7u}) {
                const numerics::FunctionTables one =
                    numerics::compute_tables(liste, r, numerics::Darstellung::psi);
                const numerics::FunctionTables many = numerics::compute_tables(
                    liste, r, numerics::Darstellung::psi, pictures::picture_threads(threads));
                ASSERT_EQ(many.count, one.count);
                EXPECT_TRUE(many.radial == one.radial && many.angular == one.angular)
                    << "radius " << r << ", " << threads << " threads";
            }
}

// The picture square of 421 x 310 (EGA) or 421 x 426 (VGA) pixels from (0, 20) or (0, 27), axes
// and the first block's corner aside, shows the grid of the same size. The screen's pixels come
// through the world window's mapping, whose rounding moves a few points onto the neighbouring table
// entry: those may show the neighbouring class, no more.
TEST(DensityClassGrid, AtTheScreensSizeItIsTheFinishedPicture) {
    for (const bool vga : {false, true}) {
        test_support::open_graphics_on("VGA", vga);
        graphics::load_picture_palette();
        const numerics::FunctionTables& tables = four_term_tables();
        const numerics::Wertebereich range = range_of(tables);
        pictures::draw_density_picture(graphics::pc_canvas(), tables, radius, range,
                                       pictures::never_stop(), platform::pace(), 1);
        const int y0 = vga ? 27 : 20;
        const int rows = (vga ? 452 : 329) - y0 + 1;
        const pictures::ClassGrid grid =
            pictures::density_class_grid(tables, radius, range, 421, rows);
        ASSERT_EQ(grid.classes.size(), std::size_t{421} * static_cast<std::size_t>(rows));
        int differing = 0;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < 421; ++column) {
                // White (15) is no class: the axes.
                const int shown = graph::get_pixel(column, y0 + row);
                if (shown == 15 || (row == 0 && column == 0)) continue;
                const int computed = grid.classes[static_cast<std::size_t>(row * 421 + column)];
                if (shown == computed) continue;
                ++differing;
                EXPECT_LE(std::abs(shown - computed), 1) << column << ", " << row;
            }
        EXPECT_LT(differing, 421 * rows / 200) << (vga ? "VGA" : "EGA");
        graphics::close_graphics();
    }
}

TEST(DensityClassGrid, ThreadsAndOddSizesChangeNoClass) {
    const numerics::FunctionTables& tables = four_term_tables();
    const numerics::Wertebereich range = range_of(tables);
    const pictures::ClassGrid one = pictures::density_class_grid(tables, radius, range, 333, 97, 1);
    const pictures::ClassGrid many =
        pictures::density_class_grid(tables, radius, range, 333, 97, 7);
    EXPECT_EQ(one.classes, many.classes);
    EXPECT_EQ(many.columns, 333);
    EXPECT_EQ(many.rows, 97);

    const pictures::ClassGrid point = pictures::density_class_grid(tables, radius, range, 1, 1);
    ASSERT_EQ(point.classes.size(), 1u);
    EXPECT_EQ(point.classes[0], pictures::colour_class(tables, range, -radius, -radius));
    EXPECT_TRUE(pictures::density_class_grid(tables, radius, range, 0, 5).classes.empty());
    EXPECT_TRUE(pictures::density_class_grid(tables, radius, range, 5, -1).classes.empty());
}

}  // namespace
