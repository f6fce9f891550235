// The frame, scale and legend of the one-dimensional picture, and its curves.
#include "pictures/radial_plots.h"

// The rows' templates, and the rounding they share, take four lanes too, always inlined into code
// with AVX2 only, so the warning about passing those without AVX does not apply.
#if defined(__GNUC__) && defined(__x86_64__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "graphics/canvas.h"
#include "graphics/world.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"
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

// The pixel row of a value, as graphics::world_to_pixel maps it with the rows y0 + y2·value.
int row_of(double value, double y0, double y2) {
    return graphics::round_to_pixel(y0 + y2 * value);
}

// What the curves of one picture share and what each of them needs: the radii of the points, the
// same on every curve, and at each e^(-|r|/n) for every curve's n with its relative error, carried
// from point to point. Each step multiplies it by e^(-|d|/n) for the step d from the last radius.
// The radii grow by the same step each time, so that d, their difference, is exact and takes only
// a few values: each curve takes the exponential of each once, where it first comes. The curves'
// products are carried side by side, so that none waits for the last multiplication of another,
// and along with the radii in the same pass. Every entry is written before it is read.
struct CurvePoints {
    std::array<double, r_axis_units> rs;
    std::array<std::array<double, r_axis_units>, max_radial_curves> exponentials;
    std::array<std::array<double, r_axis_units>, max_radial_curves> exponential_errors;
    // One curve's estimates of R at each point and their bounds.
    std::array<double, r_axis_units> estimates;
    std::array<double, r_axis_units> estimate_errors;
};

// Each curve's factor for one step, e^(-|d|/n), and its relative error: the factor's unit in the
// last place, the rounding of its exponent and of the product. Curves beyond those drawn are
// carried along with factors of 1, so that the loop runs over a fixed number of curves.
struct StepFactors {
    double step = 0;
    std::array<double, max_radial_curves> factors{}, errors{};
};

StepFactors step_factors(const std::array<int, max_radial_curves>& ns, int curves, double step) {
    constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
    StepFactors f{step, {}, {}};
    for (std::size_t j = 0; j < max_radial_curves; ++j) {
        const bool drawn = j < static_cast<std::size_t>(curves);
        const double length = std::fabs(step) / ns[j];
        f.factors[j] = drawn ? std::exp(-length) : 1.0;
        f.errors[j] = drawn ? (2 + length) * unit * 1.01 : 0.0;
    }
    return f;
}

void carry_exponentials(const numerics::Zustandsliste& liste, int curves, double dr,
                        CurvePoints& points) {
    // A term that no curve has gets a harmless n; its estimates are NaN anyway.
    std::array<int, max_radial_curves> ns{};
    for (std::size_t j = 0; j < max_radial_curves; ++j)
        ns[j] = j < static_cast<std::size_t>(curves)
                    ? std::max<int>(liste.term(static_cast<int>(j) + 1).n, 1)
                    : 1;
    std::vector<StepFactors> steps;
    StepFactors now{};
    std::array<double, max_radial_curves> value{}, error{};
    value.fill(1.0);
    double r = 0;
    for (std::size_t k = 0; k < r_axis_units; ++k) {
        const double next_r = r + dr;
        const double d = next_r - r;
        r = next_r;
        points.rs[k] = r;
        // A NaN step is never equal to one seen, so it takes its factors anew each time.
        if (steps.empty() || now.step != d) {
            std::size_t number = 0;
            while (number < steps.size() && steps[number].step != d) ++number;
            if (number == steps.size()) steps.push_back(step_factors(ns, curves, d));
            now = steps[number];
        }
        for (std::size_t j = 0; j < max_radial_curves; ++j) {
            value[j] *= now.factors[j];
            error[j] += now.errors[j];
            points.exponentials[j][k] = value[j];
            points.exponential_errors[j][k] = error[j];
        }
    }
}

// The range of r²·R(r)² that radial_value's R gives, from an estimate of R at r and its bound: the
// bound of r·R with its product, then of the square with both roundings of the square that
// radial_value's result goes through.
template <typename Number>
struct ValueRange {
    Number low{}, high{};
};

template <typename Number>
[[gnu::always_inline]] inline ValueRange<Number> value_range(Number r, Number estimate,
                                                             Number estimate_error) {
    using numerics::lanes::magnitude;
    constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
    const Number r_times_radial = r * estimate;
    const Number value = r_times_radial * r_times_radial;
    const Number bound = r * estimate_error * (1 + 4 * unit) + 2 * unit * magnitude(r_times_radial);
    const Number value_bound = (2 * magnitude(r_times_radial) + bound) * bound + 8 * unit * value;
    return {value - value_bound, value + value_bound};
}

// The row of a point whose range does not lie within half a row of one row: from the range where
// both its ends still round to one row, else from the quick value where its slack allows, else
// from radial_value.
int other_curve_row(const numerics::RadialCurve& curve, double r, double estimate,
                    double estimate_error, double y0, double y2) {
    if (std::isfinite(estimate)) {
        const ValueRange<double> range = value_range(r, estimate, estimate_error);
        const int low_row = row_of(range.low, y0, y2);
        if (low_row == row_of(range.high, y0, y2)) return low_row;
    }
    const double quick = r * numerics::radial_curve_value(curve, r);
    if (std::isfinite(quick)) {
        constexpr double slack = 1e-12;
        const int row = row_of(quick * quick * (1 - slack), y0, y2);
        if (row == row_of(quick * quick * (1 + slack), y0, y2)) return row;
    }
    const double r_times_radial = r * numerics::radial_value(curve.n, curve.l, r);
    return row_of(r_times_radial * r_times_radial, y0, y2);
}

// The row of r²·R(r)² from an estimate's range, and whether both ends of the range round to it.
// Rows far beyond the screen, where graphics::round_to_pixel clamps, are left to it.
template <typename Number>
[[gnu::always_inline]] inline auto one_row(Number estimate, ValueRange<Number> range, double y0,
                                           double y2, Number& row) {
    using numerics::lanes::both;
    using numerics::lanes::magnitude;
    const Number low_px = y0 + y2 * range.low, high_px = y0 + y2 * range.high;
    row = numerics::nearest_integer(low_px);
    return both(both(magnitude(estimate) <= std::numeric_limits<double>::max(),
                     magnitude(low_px - row) < 0.5),
                both(magnitude(high_px - row) < 0.5, magnitude(row) < 1e5));
}

#if defined(__GNUC__)
using Ints2 = int __attribute__((vector_size(2 * sizeof(int))));
using Ints4 = int __attribute__((vector_size(4 * sizeof(int))));
#endif

// Whole numbers of width lanes, stored as ints side by side.
template <std::size_t width, typename Doubles>
[[gnu::always_inline]] inline void store_rows(Doubles rows, int* to) {
#if defined(__GNUC__)
    if constexpr (width == 2 || width == 4) {
        using Ints = std::conditional_t<width == 2, Ints2, Ints4>;
        const Ints ints = __builtin_convertvector(rows, Ints);
        std::memcpy(to, &ints, sizeof ints);
        return;
    }
#endif
    for (std::size_t at = 0; at < width; ++at)
        to[at] = static_cast<int>(numerics::lanes::lane(rows, at));
}

// The rows of the whole groups of width points from the start, as many as fit; returns where the
// groups end.
template <typename Doubles, std::size_t width>
[[gnu::always_inline]] inline std::size_t curve_rows_in_lanes(const numerics::RadialCurve& curve,
                                                              std::span<const double> rs,
                                                              std::span<const double> estimates,
                                                              std::span<const double> errors,
                                                              std::span<int> rows, double y0,
                                                              double y2) {
    static_assert(sizeof(Doubles) == width * sizeof(double));
    std::size_t k = 0;
    for (; k + width <= rs.size(); k += width) {
        Doubles r, estimate, error, row;
        std::memcpy(&r, &rs[k], sizeof r);
        std::memcpy(&estimate, &estimates[k], sizeof estimate);
        std::memcpy(&error, &errors[k], sizeof error);
        const auto decided = one_row(estimate, value_range(r, estimate, error), y0, y2, row);
        bool all_decided = true;
        for (std::size_t at = 0; at < width; ++at)
            all_decided &= numerics::lanes::lane(decided, at);
        // Where every lane's row is decided, each is a whole number far within the integers.
        if (all_decided) {
            store_rows<width>(row, &rows[k]);
            continue;
        }
        for (std::size_t at = 0; at < width; ++at)
            rows[k + at] =
                numerics::lanes::lane(decided, at)
                    ? static_cast<int>(numerics::lanes::lane(row, at))
                    : other_curve_row(curve, rs[k + at], estimates[k + at], errors[k + at], y0, y2);
    }
    return k;
}

#if defined(ORBITA_LANES4)
// Four points at a time, compiled for AVX2 (without FMA, which would fuse the products) and chosen
// only where the processor has it.
__attribute__((target("avx2"))) std::size_t curve_rows_in_four_lanes(
    const numerics::RadialCurve& curve, std::span<const double> rs,
    std::span<const double> estimates, std::span<const double> errors, std::span<int> rows,
    double y0, double y2) {
    return curve_rows_in_lanes<numerics::lanes::Doubles4, numerics::lanes::width4>(
        curve, rs, estimates, errors, rows, y0, y2);
}
#endif

// The pixel rows of r²·R(r)² at the radii of a curve, the ones radial_value's would give, from the
// estimates of R with their bounds. The map to pixels and its rounding only ever grow (or only
// shrink) with the value, so where both ends of the range that a value's bound allows land on one
// row, that row is radial_value's. First the estimate, then the quick value within a relative 1e-14
// taken with a slack of 1e-12, then radial_value itself.
void curve_rows(const graphics::AffineMap& pixel_map, const numerics::RadialCurve& curve,
                std::span<const double> rs, std::span<const double> estimates,
                std::span<const double> errors, std::span<int> rows) {
    const double y0 = pixel_map.y0, y2 = pixel_map.y2;
    std::size_t k = 0;
    switch (numerics::kernels::lane_width()) {
        case numerics::kernels::LaneWidth::four:
#if defined(ORBITA_LANES4)
            k = curve_rows_in_four_lanes(curve, rs, estimates, errors, rows, y0, y2);
            break;
#endif
        case numerics::kernels::LaneWidth::two:
            k = curve_rows_in_lanes<numerics::lanes::Doubles, numerics::lanes::width>(
                curve, rs, estimates, errors, rows, y0, y2);
            break;
        case numerics::kernels::LaneWidth::one:
            // The loop below takes every point alone.
            break;
    }
    for (; k < rs.size(); ++k) {
        double row;
        rows[k] = one_row(estimates[k], value_range(rs[k], estimates[k], errors[k]), y0, y2, row)
                      ? static_cast<int>(row)
                      : other_curve_row(curve, rs[k], estimates[k], errors[k], y0, y2);
    }
}

}  // namespace

void draw_radial_plot_frame(graphics::Canvas& canvas, const numerics::Zustandsliste& liste,
                            double radius, std::int16_t curves) {
    using detail::integer_text;
    graphics::draw_line(canvas, 9, 0, 9, r_axis_row, frame_colour);
    graphics::draw_line(canvas, r_axis_left, r_axis_row, r_axis_left + r_axis_units, r_axis_row,
                        frame_colour);
    graphics::draw_text(canvas, 16, 14, "r\xFDR\xFD(r)", frame_colour);

    const int step = numerics::scale_tick_step(radius);
    const int length = scale_length(step, radius);
    const double right = r_axis_left + length;
    graphics::draw_line(canvas, r_axis_left, 320, right, 320, frame_colour);
    graphics::draw_line(canvas, r_axis_left, 323, r_axis_left, 317, frame_colour);
    graphics::draw_line(canvas, right, 323, right, 317, frame_colour);
    graphics::draw_text(canvas, r_axis_left + length / 2, 320, integer_text(step, 3) + " a0",
                        frame_colour);

    for (int i = 1; i <= curves_drawn(curves); ++i) {
        const numerics::Zustand& term = liste.term(i);
        graphics::draw_text(canvas, 512, 14 * (i + 2),
                            "n = " + integer_text(term.n, 2) + "  l = " + integer_text(term.l, 2),
                            curve_colour(i));
    }
}

void draw_radial_curves(graphics::Canvas& canvas, const numerics::Zustandsliste& liste,
                        double radius, double fmax, int curve_count, platform::Pace& pace) {
    if (fmax == 0 || !std::isfinite(fmax)) return;
    // World x is base x; the value 0 lies on the r axis and fmax at the top of the value axis.
    graphics::set_world_window(canvas, 0, 1, r_axis_row, value_top_row, 0, 1, 0, fmax);
    const graphics::AffineMap& pixel_map = canvas.world().pixel_map;
    const double dr = radius / r_axis_units;
    // The pieces' ends in pixels, as graphics::draw_line would map them: the columns of base x 10
    // to 510, and the rows of the values.
    std::array<int, r_axis_units + 1> columns{};
    const double x0 = pixel_map.x0, x1 = pixel_map.x1;
    for (std::size_t k = 0; k <= r_axis_units; ++k) {
        columns[k] = graphics::round_to_pixel(x0 + x1 * (static_cast<double>(k) + r_axis_left));
    }
    // The rows of every point, the axis's at r = 0 first.
    std::array<int, r_axis_units + 1> rows{};
    rows[0] = row_of(0, pixel_map.y0, pixel_map.y2);
    const int curves = curves_drawn(curve_count);
    // Default-initialised: the arrays are left as they are until written.
    const std::unique_ptr<CurvePoints> points(new CurvePoints);
    carry_exponentials(liste, curves, dr, *points);
    for (int j = 1; j <= curves; ++j) {
        const numerics::Zustand& term = liste.term(j);
        const numerics::RadialCurve curve = numerics::prepare_radial_curve(term.n, term.l);
        if (canvas.world().current_colour != curve_colour(j))
            graphics::set_colour(canvas, static_cast<std::uint16_t>(curve_colour(j)));
        const auto at = static_cast<std::size_t>(j - 1);
        numerics::radial_curve_estimates(curve, points->rs, points->exponentials[at],
                                         points->exponential_errors[at], points->estimates,
                                         points->estimate_errors);
        curve_rows(pixel_map, curve, points->rs, points->estimates, points->estimate_errors,
                   std::span(rows).subspan(1));
        // Paced, each piece is drawn and paid for in turn, as the curve is traced on the screen.
        if (pace.values_per_s() <= 0) {
            canvas.polyline(columns, rows);
            continue;
        }
        for (std::size_t k = 1; k <= r_axis_units; ++k) {
            canvas.line(columns[k - 1], rows[k - 1], columns[k], rows[k]);
            platform::pace_spend(pace, {.function_values = 1, .line_pieces = 1});
        }
    }
    graphics::reset_world_window(canvas);
}

}  // namespace pictures
