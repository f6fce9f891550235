// The three-dimensional picture: the shown quantity over the picture square as a relief of profile
// lines in an oblique view, hidden parts removed by a floating horizon, and its legend.
#pragma once

#include <cstdint>

namespace pictures {

// Draws the relief in device pixels with that many profile lines (the menu offers 76), from the
// filled function tables and radius, fmin and fmax of the shared state. A waiting key stops it
// after the current line and is discarded. One line draws the front line alone; fewer, or a radius
// that is not positive, draw nothing; fmin equal to fmax draws the flat base plane.
void draw_surface_picture(std::int16_t lines);

// The title, the Wertebereich and term 1's quantum numbers with the radius, at the top of the
// screen in base coordinates (world window at the identity).
void draw_surface_legend();

}  // namespace pictures
