// Function values along a line of the picture plane. Each point's table positions are first
// estimated cheaply: the radial one with a product for the division, the angular one with a
// quadratic from a table for the arctangent and with reciprocals of the coordinates shared by all
// lines for its division. Where an estimate lies too close to a rounding boundary for its index to
// be sure, the point takes function_value's own way.
#include "pictures/detail/line_values.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "numerics/angular.h"

namespace pictures::detail {

namespace {

using numerics::angular_steps_per_pi;
using numerics::radial_last_index;
using numerics::radial_steps_per_radius;

int radial_index(double r, double extent) {
    if (!(extent > 0.0)) return 0;
    const double position = radial_steps_per_radius * (r / extent);
    if (!(position < radial_last_index)) return radial_last_index;
    return static_cast<int>(std::lrint(position));
}

int angular_index(double theta) {
    const double position = angular_steps_per_pi * theta / std::numbers::pi;
    if (!(position > -angular_steps_per_pi)) return -angular_steps_per_pi;
    if (!(position < angular_steps_per_pi)) return angular_steps_per_pi;
    return static_cast<int>(std::lrint(position));
}

// Coordinates and radii outside these bounds take the exact way, so that no product or square
// overflows or underflows.
constexpr double smallest_quick = 1e-100;
constexpr double largest_quick = 1e100;

bool within_quick_bounds(double x) {
    const double magnitude = std::fabs(x);
    return magnitude > smallest_quick && magnitude < largest_quick;
}

// The angular position 1440·atan(t)/π for 0 <= t <= 1 as c0 + c1·d + c2·d² about the nearest of
// the points k/1024, d = t - k/1024 at most 1/2048. The cubic term left out stays below 2e-8; the
// estimate is taken only farther than this margin from a rounding boundary, and function_value's
// own position lies within 1e-11 of the true one.
constexpr int arctangent_points = 1024;
constexpr double angular_margin = 1e-7;
// The radial estimate and function_value's position both lie within 1e-12 of the true one.
constexpr double radial_margin = 1e-9;

struct Quadratic {
    double c0 = 0, c1 = 0, c2 = 0;
};
using ArctangentQuadratics = std::array<Quadratic, arctangent_points + 1>;

const ArctangentQuadratics& arctangent_quadratics() {
    static const ArctangentQuadratics table = [] {
        constexpr double to_position = angular_steps_per_pi / std::numbers::pi;
        ArctangentQuadratics q;
        for (std::size_t k = 0; k < q.size(); ++k) {
            const double t = static_cast<double>(k) / arctangent_points;
            const double slope = 1 / (1 + t * t);
            q[k] = {to_position * std::atan(t), to_position * slope,
                    -to_position * t * slope * slope};
        }
        return q;
    }();
    return table;
}

// The sum over the terms and the Darstellung, as function_value forms them.
template <numerics::Darstellung darstellung>
double value_of(const std::array<const float*, numerics::max_table_terms>& radial,
                const std::array<const float*, numerics::max_table_terms>& angular,
                std::size_t terms, std::size_t i, std::size_t j, double r) {
    double psi = 0.0;
    for (std::size_t t = 0; t < terms; ++t)
        psi += static_cast<double>(radial[t][i]) * static_cast<double>(angular[t][j]);
    if constexpr (darstellung == numerics::Darstellung::psi_squared) return psi * psi;
    if constexpr (darstellung == numerics::Darstellung::r_psi_squared) return r * (psi * psi);
    if constexpr (darstellung == numerics::Darstellung::r_squared_psi_squared)
        return (r * psi) * (r * psi);
    return psi;
}

}  // namespace

LineValues::LineValues(const numerics::FunctionTables& tables, std::span<const double> xs)
    : tables_(tables),
      xs_(xs),
      extent_(std::isfinite(tables.radius) ? std::fabs(tables.radius) : 0.0),
      inverse_abs_xs_(xs.size()) {
    if (within_quick_bounds(extent_)) radial_scale_ = radial_steps_per_radius / extent_;
    for (std::size_t k = 0; k < xs.size(); ++k)
        inverse_abs_xs_[k] = within_quick_bounds(xs[k]) ? 1 / std::fabs(xs[k]) : 0.0;
}

void LineValues::on_line(double b, std::span<double> values) const {
    using numerics::Darstellung;
    switch (tables_.darstellung) {
        case Darstellung::psi_squared:
            return on_line_as<Darstellung::psi_squared>(b, values);
        case Darstellung::r_psi_squared:
            return on_line_as<Darstellung::r_psi_squared>(b, values);
        case Darstellung::r_squared_psi_squared:
            return on_line_as<Darstellung::r_squared_psi_squared>(b, values);
        default:
            return on_line_as<Darstellung::psi>(b, values);
    }
}

template <numerics::Darstellung darstellung>
void LineValues::on_line_as(double b, std::span<double> values) const {
    constexpr double half_turn = angular_steps_per_pi;
    constexpr double quarter_turn = angular_steps_per_pi / 2;
    const ArctangentQuadratics& q = arctangent_quadratics();
    const auto terms = static_cast<std::size_t>(tables_.count);
    std::array<const float*, numerics::max_table_terms> radial_entries{}, angular_entries{};
    for (std::size_t t = 0; t < terms; ++t) {
        radial_entries[t] = tables_.radial[t].data();
        angular_entries[t] = tables_.angular[t].data();
    }
    const double* const xs = xs_.data();
    const double* const inverse_abs_xs = inverse_abs_xs_.data();
    const double radial_scale = radial_scale_;
    const bool quick_line = within_quick_bounds(b) && radial_scale > 0;
    const double y = std::fabs(b);
    const double inverse_y = quick_line ? 1 / y : 0.0;
    const double b_squared = b * b;
    for (std::size_t k = 0; k < xs_.size(); ++k) {
        const double a = xs[k];
        const double r = std::sqrt(a * a + b_squared);
        // The radial position, held below 1417 where any larger one gives the last entry too.
        const double scaled = r * radial_scale;
        const double radial = scaled < radial_last_index + 1.0 ? scaled : radial_last_index + 1.0;
        const double i_estimate = rounded_to_integer(radial);
        // The angle to the nearer axis, then to the positive a axis, in angular positions.
        const double x = std::fabs(a);
        const bool near_a_axis = y <= x;
        // Beyond 1 only by rounding, or NaN for points that take the exact way anyway.
        const double ratio = near_a_axis ? y * inverse_abs_xs[k] : x * inverse_y;
        const double t = ratio < 1.0 ? ratio : 1.0;
        const double point = rounded_to_integer(t * arctangent_points);
        const double d = t - point * (1.0 / arctangent_points);
        const auto at = static_cast<std::size_t>(point);
        const double arctangent = q[at].c0 + d * (q[at].c1 + d * q[at].c2);
        const double phi = near_a_axis ? arctangent : quarter_turn - arctangent;
        const double angular =
            a > 0 ? (b > 0 ? phi : -phi) : (b > 0 ? half_turn - phi : phi - half_turn);
        const double j_estimate = rounded_to_integer(angular);
        // One test for all, which is nearly always true, in place of a branch for each. A NaN
        // coordinate fails it.
        const bool decided = quick_line & (inverse_abs_xs[k] > 0) &
                             (std::fabs(angular - j_estimate) < 0.5 - angular_margin) &
                             ((radial > radial_last_index + 0.5) |
                              (std::fabs(radial - i_estimate) < 0.5 - radial_margin));
        std::size_t i, j;
        if (decided) {
            i = static_cast<std::size_t>(
                static_cast<int>(i_estimate < radial_last_index ? i_estimate : radial_last_index));
            j = static_cast<std::size_t>(static_cast<int>(j_estimate) + angular_steps_per_pi);
        } else if (std::isnan(a) || std::isnan(b)) {
            values[k] = 0.0;
            continue;
        } else {
            i = static_cast<std::size_t>(radial_index(r, extent_));
            j = static_cast<std::size_t>(angular_index(numerics::polar_angle(a, b)) +
                                         angular_steps_per_pi);
        }
        values[k] = value_of<darstellung>(radial_entries, angular_entries, terms, i, j, r);
    }
}

}  // namespace pictures::detail
