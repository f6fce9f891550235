// Normalised coefficients and the term list of the superposition picture.
#include "pictures/superposition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "graphics/canvas.h"
#include "numerics/zustand.h"
#include "pictures/detail/number_text.h"

namespace pictures {

namespace {

constexpr double term_list_x = 472;
constexpr double term_line_height = 14;
// Term k stands at y 14·(k + 18): 266, 280, 294, 308.
constexpr int term_list_first_line = 18;
constexpr std::int16_t term_list_colour = 15;

// The terms in use, held to the list's slots.
int used_terms(const numerics::Zustandsliste& liste) {
    // A negative count becomes 0 and one beyond the slots becomes the last slot, so loops from
    // term 1 up to this value stay inside the list.
    return std::clamp<int>(liste.count, 0, numerics::zustand_slots);
}

}  // namespace

// Works in place and keeps the signs: coefficients 3 and 4 give the sum 25 and the root 5, and
// become 0.6 and 0.8, whose squares add up to 1.
void normalise_coefficients(numerics::Zustandsliste& liste) {
    const int count = used_terms(liste);
    double sum = 0;
    for (int k = 1; k <= count; ++k) sum += liste.term(k).coefficient * liste.term(k).coefficient;
    const double root = std::sqrt(sum);
    // Dividing 0 by 0 would turn every coefficient into NaN, so such a list stays as it is.
    if (root == 0) return;
    for (int k = 1; k <= count; ++k) liste.term(k).coefficient /= root;
}

// Prints the coefficients as they stand, so normalise_coefficients must have run on the list
// before.
void draw_term_list(graphics::Canvas& canvas, const numerics::Zustandsliste& liste) {
    const int count = used_terms(liste);
    for (int k = 1; k <= count; ++k) {
        const numerics::Zustand& term = liste.term(k);
        const std::string text = detail::fixed_point_text(term.coefficient, 5, 3) + " * (" +
                                 std::to_string(term.n) + " " + std::to_string(term.l) + " " +
                                 std::to_string(term.m) + ")";
        graphics::draw_text(canvas, term_list_x, term_line_height * (k + term_list_first_line),
                            text, term_list_colour);
    }
}

}  // namespace pictures
