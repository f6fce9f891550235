// The density picture's legend, at the places of the picture's screen in base coordinates.
#include "pictures/density_legend.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/canvas.h"
#include "pictures/colour_classes.h"
#include "pictures/detail/number_text.h"
#include "platform/texts.h"

namespace pictures {

namespace {

// A text on the old screen holds at most 255 characters (a length byte and the characters).
constexpr std::size_t longest_text = 255;

// Legend places, in base coordinates.
constexpr double scale_x = 425, scale_y = 341, scale_mark_top = 336, scale_mark_bottom = 346;
constexpr double scale_text_y = 340;
// The square maps 2·radius onto 420 units, so one Bohr radius is 210 / radius units.
constexpr double units_per_radius = 210;
constexpr double range_text_x = 504, fmin_text_y = 28, fmax_text_y = 196;
constexpr double darstellung_x = 450, darstellung_y = 60, darstellung_name_y = 75;
constexpr double box_left = 600, box_right = 625, box_height = 14;
constexpr double quantum_x = 560, quantum_y[3] = {280, 294, 308};

void legend_text(graphics::Canvas& canvas, double x, double y, const std::string& text) {
    graphics::draw_text(canvas, x, y, text.substr(0, longest_text), legend_colour);
}

// The nearest integer, ties to even, held to a range where the arithmetic on it stays exact; a
// tiny or zero radius gives a scale step far longer than the screen, and NaN gives 0.
long nearest_length(double value) {
    constexpr double limit = 1e6;
    if (std::isnan(value)) return 0;
    return static_cast<long>(std::nearbyint(std::clamp(value, -limit, limit)));
}

}  // namespace

void draw_density_legend(graphics::Canvas& canvas, double radius, numerics::Wertebereich range,
                         numerics::Darstellung darstellung) {
    const int step = numerics::scale_tick_step(radius);
    const long length = nearest_length(units_per_radius * step / radius);
    const double end_x = scale_x + static_cast<double>(length);
    legend_text(canvas, scale_x + static_cast<double>(length / 2), scale_text_y,
                detail::integer_text(step, 2) + " a0");
    graphics::draw_line(canvas, scale_x, scale_y, end_x, scale_y, legend_colour);
    graphics::draw_line(canvas, scale_x, scale_mark_top, scale_x, scale_mark_bottom, legend_colour);
    graphics::draw_line(canvas, end_x, scale_mark_top, end_x, scale_mark_bottom, legend_colour);
    legend_text(canvas, range_text_x, fmin_text_y, detail::fixed_point_text(range.fmin, 11, 7));
    legend_text(canvas, range_text_x, fmax_text_y, detail::fixed_point_text(range.fmax, 11, 7));
    legend_text(canvas, darstellung_x, darstellung_y, platform::tr("Darstellung:"));
    legend_text(canvas, darstellung_x, darstellung_name_y, numerics::darstellung_name(darstellung));
    for (int i = 1; i <= colour_class_count; ++i) {
        graphics::fill_bar(canvas, box_left, box_height * i, box_right, box_height * (i + 1),
                           static_cast<std::int16_t>(i));
    }
}

void draw_quantum_numbers(graphics::Canvas& canvas, const numerics::Zustand& term) {
    const char* labels[3] = {"n =", "l =", "m ="};
    const long numbers[3] = {term.n, term.l, term.m};
    for (int i = 0; i < 3; ++i) {
        legend_text(canvas, quantum_x, quantum_y[i],
                    labels[i] + detail::integer_text(numbers[i], 3));
    }
}

}  // namespace pictures
