// The three-dimensional picture: the shown quantity over the picture square as a relief of profile
// lines in an oblique view, hidden parts removed by a floating horizon, and its legend.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "graphics/canvas.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/stop_test.h"
#include "platform/pace.h"

namespace pictures {

// Draws the relief over the square of the radius in device pixels with that many profile lines
// (the menu offers 76), from the tables under the range, on the canvas at the pace. A request of
// the stop test stops it after the current line and is forgotten. One line draws the front line
// alone; fewer, or a radius that is not positive, draw nothing; fmin equal to fmax draws the flat
// base plane.
void draw_surface_picture(graphics::Canvas& canvas, const numerics::FunctionTables& tables,
                          double radius, numerics::Wertebereich range, std::int16_t lines,
                          const StopTest& stop, platform::Pace& pace);

// The values of one profile line: values[k] the shown quantity at the square's point (xs[k], b),
// a to the right and b downward as the density square lies them. The xs are the same on every
// line; it is called from several threads at once.
using ReliefLineValues =
    std::function<void(std::span<const double> xs, double b, std::span<double> values)>;

// The same relief with its heights from the line values instead of the tables.
void draw_surface_picture(graphics::Canvas& canvas, const ReliefLineValues& line_values,
                          double radius, numerics::Wertebereich range, std::int16_t lines,
                          const StopTest& stop, platform::Pace& pace);

// The title, the range and the term's quantum numbers (term 1 of the list) with the radius, at the
// top of the screen in base coordinates (world window at the identity).
void draw_surface_legend(graphics::Canvas& canvas, const numerics::Zustand& term, double radius,
                         numerics::Wertebereich range);

}  // namespace pictures
