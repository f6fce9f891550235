// The superposition picture's own parts: normalising the coefficients of the terms, and the list of
// the normalised terms beside the density picture.
#pragma once

#include "graphics/canvas.h"
#include "numerics/zustand.h"

namespace pictures {

// Divides the coefficients of terms 1 to count of the list by the root of the sum of their
// squares, unless that root is 0 (all coefficients 0, or no terms).
void normalise_coefficients(numerics::Zustandsliste& liste);

// One line per term 1 to count of the list, such as "0.600 * (2 1 0)", in base coordinates (the
// world window must be the identity).
void draw_term_list(graphics::Canvas& canvas, const numerics::Zustandsliste& liste);

}  // namespace pictures
