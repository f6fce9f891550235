// The one-dimensional picture: the radial probability density r²·R(r)² of up to five (n, l) pairs
// against r, in the graphics library's standard colours.
#pragma once

#include <cstdint>

#include "graphics/canvas.h"
#include "numerics/zustand.h"
#include "platform/pace.h"

namespace pictures {

// The most curves the picture has: one per term of the list.
constexpr int max_radial_curves = 5;

// Draws on the canvas the value axis, the r axis, the axis label, the length scale
// for the radius, and a legend line for each of the list's terms 1 to curves (held to 0 ... 5) in
// the colour of its curve. The world window must be the identity.
void draw_radial_plot_frame(graphics::Canvas& canvas, const numerics::Zustandsliste& liste,
                            double radius, std::int16_t curves);

// Draws r²·R(r)² of n and l of the list's terms 1 to curve_count (held to 0 ... 5) for r from 0 to
// the radius, curve j in colour 15 - j as 500 pieces from x 10 to 510, the value 0 on the r axis
// and fmax at y 9, on the canvas at the pace; the world window is the identity again afterwards. An
// fmax of 0 (or one that is not finite) gives the value axis no usable extent, and no curve is
// drawn.
void draw_radial_curves(graphics::Canvas& canvas, const numerics::Zustandsliste& liste,
                        double radius, double fmax, int curve_count, platform::Pace& pace);

}  // namespace pictures
