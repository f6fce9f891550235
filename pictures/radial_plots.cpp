// The frame, scale and legend of the one-dimensional picture, and its curves.
#include "pictures/radial_plots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "graphics/world.h"
#include "numerics/radial.h"
#include "numerics/tables.h"
#include "pictures/detail/line_values.h"
#include "pictures/detail/number_text.h"
#include "platform/graphics_library.h"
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

// The pixel row of a value, as graphics::world_to_pixel maps it.
int row_of(double value) {
    const graphics::AffineMap& map = graphics::world_state.pixel_map;
    return graphics::round_to_pixel(map.y0 + map.y2 * value);
}

// The row of every value from low to high, when that is one row: where both ends lie less than half
// a row from the nearest row, both round to it as graphics::round_to_pixel rounds them (rows far
// beyond the screen, where it clamps, are left to it).
std::optional<int> row_of_range(double low, double high) {
    const graphics::AffineMap& map = graphics::world_state.pixel_map;
    const double low_px = map.y0 + map.y2 * low, high_px = map.y0 + map.y2 * high;
    const double row = detail::rounded_to_integer(low_px);
    if (std::fabs(low_px - row) < 0.5 && std::fabs(high_px - row) < 0.5 && std::fabs(row) < 1e5)
        return static_cast<int>(row);
    const int low_row = graphics::round_to_pixel(low_px);
    if (low_row == graphics::round_to_pixel(high_px)) return low_row;
    return std::nullopt;
}

// e^(-|r|/n) along a curve, carried from point to point: each step multiplies it by e^(-|d|/n) for
// the step d from the last radius. The radii grow by the same step each time, so that d, their
// difference, is exact and takes only a few values; their factors are kept.
struct Exponential {
    // A term that no curve has gets a harmless n; its estimates are NaN anyway.
    explicit Exponential(int n) : n(std::max(n, 1)) {}

    void step(double d) {
        constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
        std::size_t at = 0;
        while (at < kept && steps[at] != d) ++at;
        if (at == kept) {
            at = next % steps.size();
            ++next;
            kept = std::min(kept + 1, steps.size());
            const double length = std::fabs(d) / n;
            steps[at] = d;
            factors[at] = std::exp(-length);
            // The factor's unit in the last place, the rounding of its exponent and of the
            // product.
            errors[at] = (2 + length) * unit * 1.01;
        }
        value *= factors[at];
        error += errors[at];
    }

    int n = 1;
    double value = 1.0;
    double error = 0.0;  // relative, of value against e^(-|r|/n)
    std::array<double, 4> steps{};
    std::array<double, 4> factors{};
    std::array<double, 4> errors{};
    std::size_t kept = 0;
    std::size_t next = 0;
};

// The pixel row of r²·R(r)² on a curve, the one radial_value's would give. The map to pixels and
// its rounding only ever grow (or only shrink) with the value, so where both ends of the range
// that a value's bound allows land on one row, that row is radial_value's. First the estimate in
// double with its own bound, then the quick value within a relative 1e-14 taken with a slack of
// 1e-12, then radial_value itself.
int curve_row(const numerics::RadialCurve& curve, double r, double exponential,
              double exponential_error) {
    constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
    const numerics::RadialEstimate estimate =
        numerics::radial_curve_estimate(curve, r, exponential, exponential_error);
    if (std::isfinite(estimate.value)) {
        const double r_times_radial = r * estimate.value;
        const double value = r_times_radial * r_times_radial;
        // The bound of r·R with its product, then of the square with both roundings of the square
        // that radial_value's result goes through.
        const double bound =
            r * estimate.error * (1 + 4 * unit) + 2 * unit * std::fabs(r_times_radial);
        const double value_bound =
            (2 * std::fabs(r_times_radial) + bound) * bound + 8 * unit * value;
        if (const auto row = row_of_range(value - value_bound, value + value_bound)) return *row;
    }
    const double quick = r * numerics::radial_curve_value(curve, r);
    if (std::isfinite(quick)) {
        constexpr double slack = 1e-12;
        const int row = row_of(quick * quick * (1 - slack));
        if (row == row_of(quick * quick * (1 + slack))) return row;
    }
    const double r_times_radial = r * numerics::radial_value(curve.n, curve.l, r);
    return row_of(r_times_radial * r_times_radial);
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
    // The pieces' ends in pixels, as graphics::draw_line would map them: the columns of base x 10
    // to 510, and the rows of the values.
    std::array<int, r_axis_units + 1> columns{};
    for (int k = 0; k <= r_axis_units; ++k) {
        double x = k + r_axis_left, y = 0;
        graphics::world_to_pixel(x, y);
        columns[static_cast<std::size_t>(k)] = graphics::round_to_pixel(x);
    }
    const int axis_row = row_of(0);
    for (int j = 1; j <= curves_drawn(curve_count); ++j) {
        const numerics::Zustand& term = liste.term(j);
        const numerics::RadialCurve curve = numerics::prepare_radial_curve(term.n, term.l);
        if (graphics::world_state.current_colour != curve_colour(j))
            graphics::set_colour(static_cast<std::uint16_t>(curve_colour(j)));
        double r = 0;
        int previous_row = axis_row;
        Exponential exponential(curve.n);
        for (std::size_t k = 1; k <= r_axis_units; ++k) {
            const double next_r = r + dr;
            exponential.step(next_r - r);
            r = next_r;
            const int row = curve_row(curve, r, exponential.value, exponential.error);
            platform::graph::line(columns[k - 1], previous_row, columns[k], row);
            platform::pace_spend({.function_values = 1, .line_pieces = 1});
            previous_row = row;
        }
    }
    graphics::set_world_window(0, 1, 0, 1, 0, 1, 0, 1);
}

}  // namespace pictures
