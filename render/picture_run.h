// A picture of the menus' choices drawn on a canvas by the program's own picture code, in
// the order the program's picture run draws it.
#pragma once

#include <optional>
#include <string>

#include "graphics/canvas.h"
#include "graphics/world.h"
#include "pictures/picture_run.h"
#include "pictures/surface_picture.h"
#include "render/choices.h"

namespace render {

using pictures::PictureRun;

// The tables and the range (the automatic one when the choices give none, as the menus compute
// it), then the picture with its legend, as fast as it goes with nothing to stop it; a
// superposition's coefficients are normalised first. On the PC's canvas the screen must be open,
// with the picture palette for every kind but the curves.
PictureRun draw_picture(graphics::Canvas& canvas, const PictureChoices& choices);

// The relief's line values of a plane: the quantity of ψ at the square's points (a, b), ψ read
// from the source's tables.
pictures::ReliefLineValues plane_relief_values(const PlaneSource& source, PlaneShown shown);

// The relief of the choices' plane view, without a legend: its heights the view's quantity of ψ
// on the plane, read at the canvas's width; the range given, else the plane's automatic range.
// complex tells whether Im ψ is not 0 there, so that psi names Re ψ.
PictureRun draw_plane_relief(graphics::Canvas& canvas, const PictureChoices& choices,
                             bool& complex);

// The device pixels of the density square on the canvas, for the kinds that have one.
std::optional<graphics::PixelRectangle> picture_square_pixels(graphics::Canvas& canvas,
                                                              const PictureChoices& choices);

// The German note of an empty automatic range, in UTF-8.
std::string identical_values_note();

}  // namespace render
