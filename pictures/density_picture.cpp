// The density picture's painting: the square filled with its first class, then refined level by
// level from the classes the refinement computes ahead, and the axes.
#include "pictures/density_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/world.h"
#include "numerics/tables.h"
#include "pictures/detail/density_refinement.h"
#include "pictures/stop_test.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "platform/pace.h"

namespace pictures {

thread_local DensityStatistics density_statistics;

namespace {

namespace graph = platform::graph;

// The block whose value is being computed, when the picture is slow enough to see it.
constexpr std::uint16_t busy_colour = 15;

// The picture square, in base coordinates.
constexpr double square_left = 0, square_right = 420, square_top = 20, square_bottom = 329;

// The device rectangle of the picture square; empty when the world window has no usable extent.
struct Square {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool usable = false;
};

Square picture_square(const graphics::WorldState& world, double radius) {
    double x0 = -radius, y0 = -radius, x1 = radius, y1 = radius;
    graphics::world_to_pixel(world, x0, y0);
    graphics::world_to_pixel(world, x1, y1);
    Square square;
    // A zero, subnormal or infinite radius turns the mapped corners into infinities or NaN.
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)))
        return square;
    square.x0 = graphics::round_to_pixel(x0);
    square.y0 = graphics::round_to_pixel(y0);
    square.x1 = graphics::round_to_pixel(x1);
    square.y1 = graphics::round_to_pixel(y1);
    square.usable = square.x0 <= square.x1 && square.y0 <= square.y1;
    return square;
}

void set_class_colour(graphics::Canvas& canvas, std::int16_t colour_class) {
    graphics::set_colour(canvas, static_cast<std::uint16_t>(colour_class));
}

// The fill of each class, as set_colour chooses it on the canvas, for its block runs.
void set_class_fills(graphics::Canvas& canvas) {
    std::array<graph::FillStyle, colour_class_count + 1> fills;
    for (std::size_t c = 0; c < fills.size(); ++c)
        fills[c] = graphics::colour_fill(canvas, static_cast<std::uint16_t>(c));
    canvas.set_block_fills(fills);
}

// Paints the blocks of a column whose class changes; the others keep their pixels, which are those
// they would get. The colour ends as the last block's, as if each block had been painted on its own
// with its colour set.
void paint_column(graphics::Canvas& canvas, const detail::LevelValues& level, int column,
                  const Square& square, int& painted_class) {
    const int s = level.s;
    const int first = level.first_row(column), step = level.row_step(column);
    if (first >= level.rows) return;
    const std::uint32_t* changes = &level.changes[static_cast<std::size_t>(column * level.rows)];
    const detail::LevelValues::Finished& finished =
        level.finished[static_cast<std::size_t>(column)];
    const std::uint32_t changing = detail::got(finished.changing);
    // The changing blocks in runs of neighbours, each run in one call.
    thread_local std::vector<std::int16_t> kinds;
    kinds.resize(static_cast<std::size_t>(level.rows));
    graph::BlockColumn run;
    run.x1 = square.x0 + column * s;
    run.x2 = std::min(run.x1 + s - 1, square.x1);
    run.pitch = step * s;
    run.height = s;
    run.bottom = square.y1;
    run.kinds = kinds.data();
    for (std::uint32_t n = 0; n < changing;) {
        const std::uint32_t start_row = detail::got(changes[n]) >> 8;
        std::size_t length = 0;
        for (std::uint32_t change = 0;
             n < changing && ((change = detail::got(changes[n])) >> 8) ==
                                 start_row + length * static_cast<std::uint32_t>(step);
             ++n, ++length)
            kinds[length] = static_cast<std::int16_t>(change & 0xFF);
        run.top = square.y0 + static_cast<int>(start_row) * s;
        run.count = length;
        canvas.bar_blocks(run);
    }
    const int computed = (level.rows - first + step - 1) / step;
    density_statistics.evaluations += static_cast<std::uint64_t>(computed);
    const int last_class = detail::got(finished.last_class);
    if (last_class != painted_class) {
        painted_class = last_class;
        set_class_colour(canvas, static_cast<std::int16_t>(last_class));
    }
}

// The same blocks one at a time, for a picture held to the pace of a PC of its time: the block in
// progress shows white while its value is computed, then takes its class.
void paint_column_paced(graphics::Canvas& canvas, const detail::LevelValues& level, int column,
                        const Square& square, platform::Pace& pace, int& painted_class) {
    const int s = level.s;
    const int x1 = square.x0 + column * s, x2 = std::min(x1 + s - 1, square.x1);
    for (int row = level.first_row(column); row < level.rows; row += level.row_step(column)) {
        const int y1 = square.y0 + row * s, y2 = std::min(y1 + s - 1, square.y1);
        graphics::set_colour(canvas, busy_colour);
        canvas.bar(x1, y1, x2, y2);
        platform::pace_spend(pace, {.function_values = 1});
        painted_class = level.class_at(column, row);
        set_class_colour(canvas, static_cast<std::int16_t>(painted_class));
        canvas.bar(x1, y1, x2, y2);
        ++density_statistics.evaluations;
    }
}

// Level by level, the blocks at multiples of s that were not at multiples of 2s, each painted from
// its top-left pixel; the stop test stops it at the start of a level or of a column. The classes of
// all levels are computed ahead of painting by the workers; only this thread paints and asks.
void refine(graphics::Canvas& canvas, const numerics::FunctionTables& tables,
            numerics::Wertebereich range, const Square& square, std::int16_t first_fill_class,
            const StopTest& stop, platform::Pace& pace, unsigned threads) {
    std::vector<double> column_a(static_cast<std::size_t>(square.x1 - square.x0 + 1));
    std::vector<double> row_b(static_cast<std::size_t>(square.y1 - square.y0 + 1));
    for (std::size_t i = 0; i < column_a.size(); ++i) {
        double b = 0;
        graphics::pixel_to_world(canvas.world(), square.x0 + static_cast<int>(i), square.y0,
                                 column_a[i], b);
    }
    for (std::size_t i = 0; i < row_b.size(); ++i) {
        double a = 0;
        graphics::pixel_to_world(canvas.world(), square.x0, square.y0 + static_cast<int>(i), a,
                                 row_b[i]);
    }
    detail::Refinement refinement(tables, range, column_a, row_b,
                                  static_cast<std::uint8_t>(first_fill_class));
    detail::RefinementWorkers workers(refinement, threads);
    int painted_class = -1;
    set_class_fills(canvas);
    for (std::size_t l = 0; l < refinement.levels.size(); ++l) {
        if (stop.requested()) break;
        const detail::LevelValues& level = *refinement.levels[l];
        for (int column = 0; column < level.columns; ++column) {
            if (stop.requested()) break;
            refinement.await(l, column);
            if (pace.values_per_s() > 0)
                paint_column_paced(canvas, level, column, square, pace, painted_class);
            else
                paint_column(canvas, level, column, square, painted_class);
        }
    }
    workers.finish();
}

}  // namespace

std::int16_t colour_class(const numerics::FunctionTables& tables, numerics::Wertebereich range,
                          double a, double b) {
    ++density_statistics.evaluations;
    return value_class(numerics::function_value(tables, a, b), range.fmin, range.fmax);
}

void draw_density_picture(graphics::Canvas& canvas, const numerics::FunctionTables& tables,
                          double radius, numerics::Wertebereich range, const StopTest& stop,
                          platform::Pace& pace, unsigned threads) {
    if (threads == 0) threads = picture_cores();
    draw_density_legend(canvas, radius, range, tables.darstellung);
    graphics::set_world_window(canvas, square_left, square_right, square_top, square_bottom,
                               -radius, radius, -radius, radius);
    const Square square = picture_square(canvas.world(), radius);
    std::int16_t first_fill_class = 0;
    if (square.usable) {
        // The first block takes the class of the corner with both coordinates rounded.
        const double corner = std::nearbyint(-radius);
        first_fill_class = colour_class(tables, range, corner, corner);
        set_class_colour(canvas, first_fill_class);
        canvas.bar(square.x0, square.y0, square.x1, square.y1);
    }
    stop.forget();
    if (square.usable) {
        refine(canvas, tables, range, square, first_fill_class, stop, pace, threads);
        graphics::draw_line(canvas, -radius, 0, radius, 0, legend_colour);
        graphics::draw_line(canvas, 0, -radius, 0, radius, legend_colour);
    }
    graphics::reset_world_window(canvas);
    // The request that stopped the refinement must not answer the next question.
    stop.forget();
}

std::optional<graphics::PixelRectangle> density_square_pixels(graphics::Canvas& canvas,
                                                              double radius) {
    graphics::set_world_window(canvas, square_left, square_right, square_top, square_bottom,
                               -radius, radius, -radius, radius);
    const Square square = picture_square(canvas.world(), radius);
    graphics::reset_world_window(canvas);
    if (!square.usable) return std::nullopt;
    return graphics::PixelRectangle{square.x0, square.y0, square.x1, square.y1};
}

}  // namespace pictures
