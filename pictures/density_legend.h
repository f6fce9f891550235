// The density picture's legend beside the square: scale bar, range, Darstellung, colour boxes and
// the quantum numbers of term 1.
#pragma once

#include <cstdint>

#include "graphics/canvas.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"

namespace pictures {

// The colour of the legend's texts and lines, and of the picture's axes.
constexpr std::int16_t legend_colour = 15;

// The scale bar of one scale_tick_step, fmin and fmax, the name of the Darstellung and the 13
// colour boxes, in base coordinates (the world window must be the identity).
void draw_density_legend(graphics::Canvas& canvas, double radius, numerics::Wertebereich range,
                         numerics::Darstellung darstellung);

// "n =", "l =" and "m =" with the quantum numbers of the term (term 1 of the list), beside the
// legend.
void draw_quantum_numbers(graphics::Canvas& canvas, const numerics::Zustand& term);

}  // namespace pictures
