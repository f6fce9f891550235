// The density square coloured pixel by pixel for the renderer's own looks (a continuous palette,
// the quantisation axis upward), and the colour bar of a palette for the legend.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "numerics/tables.h"
#include "render/palette.h"
#include "render/scene.h"

namespace render {

// The coordinates a and b of each row's points of a columns x rows grid over the square of the
// radius, as pictures::density_class_grid spaces them, handed to row_points row by row on the
// pictures' threads (each row once). As the program lays the square, a runs from -radius at
// column 0 to radius at the last and b from -radius at row 0 down; with z_up the square is turned
// a quarter to the left: a from radius at row 0 to -radius at the last, b from -radius at column 0.
void square_rows(double radius, int columns, int rows, bool z_up,
                 const std::function<void(int row, std::span<const double> a,
                                          std::span<const double> b)>& row_points);

// The shown quantity at the points of a columns x rows grid over the square of the radius, as
// pictures::density_class_grid spaces them, handed over row by row (on any thread, each row once).
// As the program lays the square, a (the quantisation axis) runs from -radius at column 0 to
// radius at the last and b from -radius at row 0 down; with z_up the square is turned a quarter to
// the left: a from radius at row 0 to -radius at the last, b from -radius at column 0 across.
void square_values(const numerics::FunctionTables& tables, double radius, int columns, int rows,
                   bool z_up, const std::function<void(int row, const double* values)>& row_done);

// The square's grid in the palette's colours under the range, or in the colour numbers of the
// classes (13 classes, black outside the range, as the program paints them); the box is the grid's
// columns and rows at the origin until the caller places it.
RgbImage palette_square(const numerics::FunctionTables& tables, double radius,
                        numerics::Wertebereich range, Palette palette, bool z_up, int columns,
                        int rows);
Image class_square(const numerics::FunctionTables& tables, double radius,
                   numerics::Wertebereich range, bool z_up, int columns, int rows);

// Which end of a colour bar shows fmin.
enum class BarStart { top, bottom, left };

// A colour bar from fmin to fmax filling the box: the 13 class boxes in colour numbers 1 to 13
// for the classes, else one image of the palette with a row (or column) per unit of the box.
std::vector<SceneItem> colour_bar_items(Palette palette, numerics::Wertebereich range, double left,
                                        double top, double width, double height,
                                        BarStart start = BarStart::top);

}  // namespace render
