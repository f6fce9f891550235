// Function values along a line of the picture plane. Each point's table positions are first
// estimated cheaply: the radial one with a product for the division, the angular one with a
// polynomial for the arctangent and with reciprocals of the coordinates shared by all lines for its
// division. Where an estimate lies too close to a rounding boundary for its index to be sure, the
// point takes function_value's own way.
#include "numerics/kernels/line_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "numerics/kernels/arctangent.h"
#include "numerics/kernels/darstellung.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"

#if defined(ORBITA_LANES4)
// The kernels take four lanes too, always inlined into code built for AVX2, so the warning about
// passing those without AVX (given at the end of the file) does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace numerics::kernels {

namespace {

// Coordinates and radii outside these bounds take the exact way, so that no product or square
// overflows or underflows.
constexpr double smallest_quick = 1e-100;
constexpr double largest_quick = 1e100;

bool within_quick_bounds(double x) {
    const double magnitude = std::fabs(x);
    return magnitude > smallest_quick && magnitude < largest_quick;
}

// The angular estimate is taken only farther than this from a rounding boundary: beyond the
// polynomial's error, as function_value's own position lies within 1e-11 of the true one.
constexpr double angular_margin = 2e-4;
static_assert(angular_margin > arctangent_error);
// The radial estimate and function_value's position both lie within 1e-12 of the true one.
constexpr double radial_margin = 1e-9;

// What the points of one line share, gathered once for the line.
struct Line {
    const FunctionTables* tables = nullptr;
    std::array<const float*, max_table_terms> radial{}, angular{};
    std::size_t terms = 0;
    const double* xs = nullptr;
    const double* inverse_abs_xs = nullptr;
    const std::uint8_t* quick_groups = nullptr;
    double radial_scale = 0;
    double b = 0, y = 0, inverse_y = 0, b_squared = 0;
    // false where no point of the line takes the quick way.
    bool quick = false;
};

Line line_of(const FunctionTables& tables, const double* xs, const double* inverse_abs_xs,
             const std::uint8_t* quick_groups, double radial_scale, double b) {
    Line line;
    line.tables = &tables;
    line.terms = static_cast<std::size_t>(tables.count);
    for (std::size_t t = 0; t < line.terms; ++t) {
        line.radial[t] = tables.radial[t].data();
        line.angular[t] = tables.angular[t].data();
    }
    line.xs = xs;
    line.inverse_abs_xs = inverse_abs_xs;
    line.quick_groups = quick_groups;
    line.radial_scale = radial_scale;
    line.b = b;
    line.quick = within_quick_bounds(b) && radial_scale > 0;
    line.y = std::fabs(b);
    line.inverse_y = line.quick ? 1 / line.y : 0.0;
    line.b_squared = b * b;
    return line;
}

}  // namespace

// The kernels of one and two lanes, apart from Line so that calls with a line find one kernel.
namespace narrow {
namespace {
#include "numerics/kernels/lane_steps.h"
#include "numerics/kernels/line_values_in_lanes.h"
}  // namespace
}  // namespace narrow

#if defined(ORBITA_LANES4)
ORBITA_FOUR_LANES_BEGIN
namespace four_lanes {
namespace {
#include "numerics/kernels/lane_steps.h"
#include "numerics/kernels/line_values_in_lanes.h"
}  // namespace

template <Darstellung darstellung>
void values_on_line(const Line& line, std::size_t count, double* values) {
    values_in_lanes<darstellung, lanes::Doubles4>(line, count, values);
}
}  // namespace four_lanes
ORBITA_FOUR_LANES_END
#endif

LineValues::LineValues(const FunctionTables& tables, std::span<const double> xs)
    : tables_(tables),
      xs_(xs),
      extent_(std::isfinite(tables.radius) ? std::fabs(tables.radius) : 0.0),
      inverse_abs_xs_(xs.size()) {
    if (within_quick_bounds(extent_)) radial_scale_ = radial_steps_per_radius / extent_;
    for (std::size_t k = 0; k < xs.size(); ++k)
        inverse_abs_xs_[k] = within_quick_bounds(xs[k]) ? 1 / std::fabs(xs[k]) : 0.0;
    quick_groups_.resize(xs.size() / 4);
    for (std::size_t k = 0; k < 4 * quick_groups_.size(); ++k)
        quick_groups_[k / 4] |= static_cast<std::uint8_t>((inverse_abs_xs_[k] > 0) << (k % 4));
}

void LineValues::on_line(double b, std::span<double> values) const {
    const Line line = line_of(tables_, xs_.data(), inverse_abs_xs_.data(), quick_groups_.data(),
                              radial_scale_, b);
    const LaneWidth width = lane_width();
    with_darstellung(tables_.darstellung, [&](auto darstellung) {
        switch (width) {
            case LaneWidth::four:
#if defined(ORBITA_LANES4)
                return four_lanes::values_on_line<decltype(darstellung)::value>(line, xs_.size(),
                                                                                values.data());
#endif
            case LaneWidth::two:
                return narrow::values_in_lanes<decltype(darstellung)::value, lanes::Doubles>(
                    line, xs_.size(), values.data());
            case LaneWidth::one:
                return narrow::values_in_lanes<decltype(darstellung)::value, double>(
                    line, xs_.size(), values.data());
        }
    });
}

}  // namespace numerics::kernels
