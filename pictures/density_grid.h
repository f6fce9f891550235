// The density picture's colour classes at every point of a grid of any size over the picture
// square, without a screen: for pictures larger than any graphics mode.
#pragma once

#include <cstdint>
#include <vector>

#include "numerics/tables.h"

namespace pictures {

// Classes of a columns x rows grid, [row · columns + column]. Column 0 lies at a = -radius and the
// last at a = radius, row 0 at b = -radius (the top row of the screen's square) and the last at
// b = radius; a grid of one column or row has it at -radius.
struct ClassGrid {
    int columns = 0;
    int rows = 0;
    std::vector<std::int16_t> classes;
};

// The coordinate of grid point i of count from -radius to radius: the points every square's grid
// is computed at.
double grid_coordinate(double radius, int i, int count);

// The class of function_value at every grid point under the range, as value_class gives it; rows
// are shared out over the threads (0 for picture_cores()). Sizes below 1 give an empty
// grid.
ClassGrid density_class_grid(const numerics::FunctionTables& tables, double radius,
                             numerics::Wertebereich range, int columns, int rows,
                             unsigned threads = 0);

}  // namespace pictures
