// The class grid: rows shared out over the calling thread and the workers.
#include "pictures/density_grid.h"

#include <algorithm>
#include <vector>

#include "pictures/density_picture.h"
#include "pictures/worker_pool.h"

namespace pictures {

// The step is 2 * radius / (count - 1), so radius 10 and count 5 give -10, -5, 0, 5, 10. A count
// of 1 is answered apart, since its step would divide by zero and 0 times infinity is NaN.
double grid_coordinate(double radius, int i, int count) {
    return count > 1 ? -radius + i * (2 * radius / (count - 1)) : -radius;
}

ClassGrid density_class_grid(const numerics::FunctionTables& tables, double radius,
                             numerics::Wertebereich range, int columns, int rows,
                             unsigned threads) {
    ClassGrid grid;
    // Leaves before the casts below, which would turn a negative size into a huge one.
    if (columns < 1 || rows < 1) return grid;
    grid.columns = columns;
    grid.rows = rows;
    // Widened before multiplying, so a large grid does not overflow int. Sized in full here,
    // because the rows write through pointers into it.
    grid.classes.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
    // The a coordinates are the same for every row, so they are computed once and only read by the
    // threads.
    std::vector<double> column_a(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        column_a[static_cast<std::size_t>(column)] = grid_coordinate(radius, column, columns);

    if (threads == 0) threads = picture_cores();
    parallel_for(threads, static_cast<std::size_t>(rows), [&](std::size_t row) {
        const double b = grid_coordinate(radius, static_cast<int>(row), rows);
        // Each row writes only its own stretch: with 100 columns, row 2 fills entries 200 to 299,
        // so rows need no lock between them.
        std::int16_t* out = &grid.classes[row * static_cast<std::size_t>(columns)];
        // Each thread keeps its own room for a row's b and values.
        thread_local std::vector<double> row_b, values;
        row_b.assign(static_cast<std::size_t>(columns), b);
        values.resize(static_cast<std::size_t>(columns));
        numerics::function_values(tables, column_a.data(), row_b.data(),
                                  static_cast<std::size_t>(columns), values.data());
        value_classes(values.data(), static_cast<std::size_t>(columns), range.fmin, range.fmax,
                      out);
    });
    return grid;
}

}  // namespace pictures
