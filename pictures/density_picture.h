// The two-dimensional density picture: the shown quantity over the picture square as colour
// classes, drawn coarse to fine, with its legend and the quantum numbers of term 1.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/canvas.h"
#include "graphics/world.h"
#include "numerics/tables.h"
// The picture's colour classes and its legend, which its callers use beside it.
#include "pictures/colour_classes.h"
#include "pictures/density_legend.h"
#include "pictures/stop_test.h"
#include "platform/pace.h"

namespace pictures {

// Counts the points whose class the picture has computed, so that tests can see that the
// refinement evaluates every pixel once; nothing else reads it. One count for each thread that
// draws, as pictures may be drawn side by side.
struct DensityStatistics {
    std::uint64_t evaluations = 0;
};

extern thread_local DensityStatistics density_statistics;

// Draws the legend with the tables' Darstellung, then the picture square of the radius block by
// block from the tables under the range, from blocks of 512 pixels down to single pixels, and the
// axes, on the canvas at the pace. A request of the stop test stops the refinement at the start of
// a level or of a column; requests are forgotten after the first fill and at the end. The canvas's
// world window is the identity again afterwards. A radius that gives the
// square no extent on the screen (0, or too small or large to map) leaves the square black and
// draws no axes; fmin equal to fmax shows the values equal to fmin in class 1 and all others black.
// Threads (0 for one per core it may use) compute the levels' classes ahead of the painting; the
// picture and where a request stops it do not depend on their number.
void draw_density_picture(graphics::Canvas& canvas, const numerics::FunctionTables& tables,
                          double radius, numerics::Wertebereich range, const StopTest& stop,
                          platform::Pace& pace, unsigned threads = 0);

// The device pixels of the canvas that draw_density_picture paints as the square of the radius;
// nothing when the radius gives the square no extent. The world window is the identity afterwards.
std::optional<graphics::PixelRectangle> density_square_pixels(graphics::Canvas& canvas,
                                                              double radius);

// The class of function_value(tables, a, b) under the range.
std::int16_t colour_class(const numerics::FunctionTables& tables, numerics::Wertebereich range,
                          double a, double b);

}  // namespace pictures
