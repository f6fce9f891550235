// The square's values row by row on the pictures' threads, and the images made of them.
#include "render/palette_square.h"

#include <algorithm>
#include <cmath>

#include "pictures/colour_classes.h"
#include "pictures/density_grid.h"
#include "pictures/worker_pool.h"

namespace render {

namespace {

using pictures::grid_coordinate;

}  // namespace

// Works out the horizontal coordinates once for all rows, then hands each row to a worker.
// row_points may run on several threads at once and in any row order, so it must write only what
// belongs to its row. The spans are good only during the call, since the thread's next row
// overwrites one of them.
void square_rows(double radius, int columns, int rows, bool z_up,
                 const std::function<void(int row, std::span<const double> a,
                                          std::span<const double> b)>& row_points) {
    // A negative count would turn into a huge size in the casts below.
    if (columns < 1 || rows < 1) return;
    std::vector<double> across(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        across[static_cast<std::size_t>(column)] = grid_coordinate(radius, column, columns);
    // As many threads as a picture on this thread may take: one for a batch's job.
    pictures::parallel_for(
        pictures::picture_cores(), static_cast<std::size_t>(rows), [&](std::size_t row) {
            const int r = static_cast<int>(row);
            // Each thread keeps its own room for a row's coordinates.
            thread_local std::vector<double> down;
            // The row's single vertical coordinate is repeated for each column, so that both spans
            // have equal length. With z_up the index is reversed: of 5 rows, row 0 takes grid
            // index 4.
            down.assign(across.size(), z_up ? grid_coordinate(radius, rows - 1 - r, rows)
                                            : grid_coordinate(radius, r, rows));
            // With z_up, a is the coordinate that changes from row to row and b the one along the
            // row; otherwise the other way round.
            row_points(r, z_up ? down : across, z_up ? across : down);
        });
}

// Evaluates a whole row in one call and passes it on. row_done inherits the rules of row_points:
// concurrent calls, any order, and a pointer to one value per column that must not be kept after
// it returns.
void square_values(const numerics::FunctionTables& tables, double radius, int columns, int rows,
                   bool z_up, const std::function<void(int row, const double* values)>& row_done) {
    square_rows(radius, columns, rows, z_up,
                [&](int row, std::span<const double> a, std::span<const double> b) {
                    // One buffer per thread, reused from row to row, so workers neither share it
                    // nor allocate for each row.
                    thread_local std::vector<double> values;
                    values.resize(a.size());
                    numerics::function_values(tables, a.data(), b.data(), a.size(), values.data());
                    row_done(row, values.data());
                });
}

RgbImage palette_square(const numerics::FunctionTables& tables, double radius,
                        numerics::Wertebereich range, Palette palette, bool z_up, int columns,
                        int rows) {
    if (columns < 1 || rows < 1) return {};
    RgbImage image = sized_image<RgbImage>(columns, rows);
    square_values(tables, radius, columns, rows, z_up, [&](int row, const double* values) {
        // Rows fill separate stretches of the pixels, so the threads need no lock. The offset is
        // multiplied as size_t, which keeps a large picture from overflowing int.
        std::uint32_t* out =
            &image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns)];
        for (int x = 0; x < columns; ++x)
            out[x] = palette_rgb(palette, palette_position(palette, values[x], range));
    });
    return image;
}

Image class_square(const numerics::FunctionTables& tables, double radius,
                   numerics::Wertebereich range, bool z_up, int columns, int rows) {
    if (columns < 1 || rows < 1) return {};
    Image image = sized_image<Image>(columns, rows);
    square_values(tables, radius, columns, rows, z_up, [&](int row, const double* values) {
        thread_local std::vector<std::int16_t> classes;
        classes.resize(static_cast<std::size_t>(columns));
        // Classifies the row in the thread's own buffer; the copy then lands at row * columns, a
        // stretch no other row touches.
        pictures::value_classes(values, classes.size(), range.fmin, range.fmax, classes.data());
        std::copy(classes.begin(), classes.end(),
                  image.colours.begin() +
                      static_cast<std::ptrdiff_t>(row) * static_cast<std::ptrdiff_t>(columns));
    });
    return image;
}

// The class palette gives one box per class, and range plays no part; the other palettes give a
// single image, one pixel thick, covering the bar's rectangle. Positions count from the left or
// top, so only BarStart::bottom has to turn the direction round.
std::vector<SceneItem> colour_bar_items(Palette palette, numerics::Wertebereich range, double left,
                                        double top, double width, double height, BarStart start) {
    std::vector<SceneItem> items;
    const bool across = start == BarStart::left;
    const double length = across ? width : height;
    if (palette == Palette::classes) {
        const int count = pictures::colour_class_count;
        for (int c = 1; c <= count; ++c) {
            // The share of the bar's length from its fmin end to the box's near and far edges.
            const double near = double(c - 1) / count, far = double(c) / count;
            // From the bottom, near and far swap roles as well as being mirrored, so from stays
            // less than to: class 1 of 13 spans 12/13 to 1 of the height.
            const double from = start == BarStart::bottom ? 1 - far : near;
            const double to = start == BarStart::bottom ? 1 - near : far;
            items.emplace_back(
                across ? FilledBox{left + from * width, top, left + to * width, top + height, c}
                       : FilledBox{left, top + from * height, left + width, top + to * height, c});
        }
        return items;
    }
    // About one step per unit of length, rounded up, so 120.5 gives 121; a very short bar still
    // gets two.
    const int steps = std::max(2, static_cast<int>(std::ceil(length)));
    RgbImage bar{left, top, width, height, across ? steps : 1, across ? 1 : steps, {}};
    bar.pixels.resize(static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i) {
        // Each step shows the value at its middle.
        const double share = (i + 0.5) / steps;
        // Pixel 0 is the top one in an upright bar, so starting at the bottom it shows a value
        // near fmax: with 4 steps over 0 to 8 it is 0.875 * 8 = 7.
        const double value = range.fmin + (start == BarStart::bottom ? 1 - share : share) *
                                              (range.fmax - range.fmin);
        // Goes through the same mapping as the pixels of palette_square, so equal values under the
        // same range get equal colours in both.
        bar.pixels[static_cast<std::size_t>(i)] =
            palette_rgb(palette, palette_position(palette, value, range));
    }
    items.emplace_back(std::move(bar));
    return items;
}

}  // namespace render
