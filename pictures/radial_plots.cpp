// The frame, scale and legend of the one-dimensional picture, and its curves.
#include "pictures/radial_plots.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/world.h"
#include "numerics/radial.h"
#include "numerics/tables.h"
#include "pictures/detail/number_text.h"
#include "platform/pace.h"

namespace pictures {

namespace {

constexpr std::int16_t frame_colour = 15;
// The r axis runs over this many base units, from x 10 (r = 0) to x 510 (r = radius).
constexpr int r_axis_units = 500;
constexpr double r_axis_left = 10;
constexpr double r_axis_row = 301;
constexpr double value_top_row = 9;

int curves_drawn(int curves) {
    return std::clamp(curves, 0, max_radial_curves);
}

std::int16_t curve_colour(int curve) {
    return static_cast<std::int16_t>(15 - curve);
}

// Base units of one scale step; a radius near 0 would make it endless, so it is held to the range
// of a 16-bit integer, far beyond the screen.
int scale_length(int step, double radius) {
    const double length = std::nearbyint(step * double{r_axis_units} / radius);
    if (std::isnan(length)) return 0;
    return static_cast<int>(std::clamp(length, -32768.0, 32767.0));
}

// True when every value within a relative 1e-12 of the given one lands on its pixel row. The map to
// pixels and its rounding only ever grow (or only shrink) with the value, so the two ends decide.
bool decides_row(double value) {
    constexpr double slack = 1e-12;
    double x = 0, low = value * (1 - slack), high = value * (1 + slack);
    graphics::world_to_pixel(x, low);
    graphics::world_to_pixel(x, high);
    return graphics::round_to_pixel(low) == graphics::round_to_pixel(high);
}

// r²·R(r)² at a point of a curve: the quick value where its row is the one radial_value's would
// give (the two differ by far less than the slack), radial_value's own elsewhere.
double curve_value(const numerics::RadialCurve& curve, double r) {
    const double quick = r * numerics::radial_curve_value(curve, r);
    if (std::isfinite(quick) && decides_row(quick * quick)) return quick * quick;
    const double r_times_radial = r * numerics::radial_value(curve.n, curve.l, r);
    return r_times_radial * r_times_radial;
}

}  // namespace

void draw_radial_plot_frame(const numerics::Zustandsliste& liste, double radius,
                            std::int16_t curves) {
    using detail::integer_text;
    graphics::draw_line(9, 0, 9, r_axis_row, frame_colour);
    graphics::draw_line(r_axis_left, r_axis_row, r_axis_left + r_axis_units, r_axis_row,
                        frame_colour);
    graphics::draw_text(16, 14, "r\xFDR\xFD(r)", frame_colour);

    const int step = numerics::scale_tick_step(radius);
    const int length = scale_length(step, radius);
    const double right = r_axis_left + length;
    graphics::draw_line(r_axis_left, 320, right, 320, frame_colour);
    graphics::draw_line(r_axis_left, 323, r_axis_left, 317, frame_colour);
    graphics::draw_line(right, 323, right, 317, frame_colour);
    graphics::draw_text(r_axis_left + length / 2, 320, integer_text(step, 3) + " a0", frame_colour);

    for (int i = 1; i <= curves_drawn(curves); ++i) {
        const numerics::Zustand& term = liste.term(i);
        graphics::draw_text(512, 14 * (i + 2),
                            "n = " + integer_text(term.n, 2) + "  l = " + integer_text(term.l, 2),
                            curve_colour(i));
    }
}

void draw_radial_curves(const numerics::Zustandsliste& liste, double radius, double fmax,
                        int curve_count) {
    if (fmax == 0 || !std::isfinite(fmax)) return;
    // World x is base x; the value 0 lies on the r axis and fmax at the top of the value axis.
    graphics::set_world_window(0, 1, r_axis_row, value_top_row, 0, 1, 0, fmax);
    const double dr = radius / r_axis_units;
    for (int j = 1; j <= curves_drawn(curve_count); ++j) {
        const numerics::Zustand& term = liste.term(j);
        const numerics::RadialCurve curve = numerics::prepare_radial_curve(term.n, term.l);
        double r = 0;
        double previous = 0;
        for (int k = 1; k <= r_axis_units; ++k) {
            r += dr;
            const double value = curve_value(curve, r);
            graphics::draw_line(k + 9, previous, k + 10, value, curve_colour(j));
            platform::pace_spend({.function_values = 1, .line_pieces = 1});
            previous = value;
        }
    }
    graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
}

}  // namespace pictures
