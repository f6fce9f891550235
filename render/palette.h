// The colours of the density square: the program's 13 colour classes, or a continuous map (viridis,
// magma, or blue-white-red around 0) of the exact value at each pixel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "numerics/tables.h"

namespace render {

enum class Palette { classes, viridis, magma, diverging };

// The palette of a --palette word: classes, viridis, magma or diverging.
std::optional<Palette> palette_named(const std::string& word);

// The colour 0xRRGGBB at t from 0 to 1 (held to that): the classes in steps of 1/12 from class 1
// to 13 in the picture palette, the others interpolated linearly between their control points.
std::uint32_t palette_rgb(Palette palette, double t);

// Where a value lies on the palette, 0 to 1, under the range the legend shows: fmin to fmax, or for
// the diverging map symmetric about 0 over the larger of |fmin| and |fmax|, so that 0 is white
// whether or not the range holds it. Values beyond the range take the end colours; an empty range
// gives the middle.
double palette_position(Palette palette, double value, numerics::Wertebereich range);

// The range a legend shows for the palette: the range itself, or for the diverging map -m to m
// with m the larger of |fmin| and |fmax|.
numerics::Wertebereich palette_range(Palette palette, numerics::Wertebereich range);

}  // namespace render
