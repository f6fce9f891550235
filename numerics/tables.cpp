// Function tables, function values and the Wertebereich of a picture run.
#include "numerics/tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

#include "numerics/angular.h"
#include "numerics/detail/wide_math.h"
#include "numerics/kernels/arctangent.h"
#include "numerics/kernels/darstellung.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"
#include "numerics/radial.h"

#if defined(ORBITA_LANES4)
// The kernels take four lanes too, always inlined into code built for AVX2, so the warning about
// passing those without AVX (given at the end of the file) does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace numerics {

namespace {

// Code page 437: F9h is the bullet operator, FDh the superscript two.
constexpr std::array<const char*, 4> darstellung_names = {"Psi", "Psi\xFD", "r\xF9Psi\xFD",
                                                          "r\xFD\xF9Psi\xFD"};

// Below this the range counts as empty.
constexpr double smallest_range = 1e-20;
constexpr double range_widening = 1.02;
constexpr int range_grid_steps = 30;
// The grid has 61 points per axis, or 60 when the summed coordinate ends a hair above the radius;
// the cap only matters for a step too small to advance the sum (a radius of 0 or a subnormal one).
constexpr int range_grid_max_points = 2 * range_grid_steps + 1;

// The half-width of the region that a radius describes: its magnitude, or 0 when it is not finite.
double extent_of(double radius) {
    return std::isfinite(radius) ? std::fabs(radius) : 0.0;
}

// A table entry in single precision; values beyond its range saturate instead of overflowing.
float to_entry(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(value, -largest, largest));
}

int radial_index(double r, double extent) {
    if (!(extent > 0.0)) return 0;
    const double position = radial_steps_per_radius * (r / extent);
    if (!(position < radial_last_index)) return radial_last_index;
    return static_cast<int>(nearest_integer(position));
}

// How far from a half-integer and from the last entry the quick radial index decides alone.
constexpr double quick_radial_margin = 1e-9;

int angular_index(double theta) {
    const double position = angular_steps_per_pi * theta / std::numbers::pi;
    if (!(position > -angular_steps_per_pi)) return -angular_steps_per_pi;
    if (!(position < angular_steps_per_pi)) return angular_steps_per_pi;
    return static_cast<int>(nearest_integer(position));
}

// cos φ and sin φ of the boundaries between the angular entries, φ = (j - 1/2)·π/1440 for j =
// -1440 ... 1441, kept at j + 1440: entry j holds the angles between boundaries j and j + 1.
struct BoundaryTrig {
    std::array<double, angular_table_size + 1> cos_phi{};
    std::array<double, angular_table_size + 1> sin_phi{};
};

const BoundaryTrig& boundary_trig() {
    static const BoundaryTrig trig = [] {
        BoundaryTrig t;
        for (int j = -angular_steps_per_pi; j <= angular_steps_per_pi + 1; ++j) {
            const long double phi = (2 * j - 1) * std::numbers::pi_v<long double> / 2880;
            t.cos_phi[static_cast<std::size_t>(j + angular_steps_per_pi)] =
                static_cast<double>(std::cos(phi));
            t.sin_phi[static_cast<std::size_t>(j + angular_steps_per_pi)] =
                static_cast<double>(std::sin(phi));
        }
        return t;
    }();
    return trig;
}

// The quick angular entry's margin, per unit of |a| + |b|, and the sizes its bound is promised
// for: 1e-8 entries is an angle of 2.2e-11; the rest covers the rounding of the side test.
constexpr double angular_side_margin = 3e-11;
constexpr double smallest_side_size = 1e-140, largest_side_size = 1e300;

// What function_value reads of the tables, gathered once for the many points of a picture.
struct TableReader {
    std::array<const float*, max_table_terms> radial{};
    std::array<const float*, max_table_terms> angular{};
    std::size_t count = 0;
    double extent = 0.0;
    double per_extent = 0.0;
    Darstellung darstellung = Darstellung::psi;
    const BoundaryTrig& boundaries = boundary_trig();

    explicit TableReader(const FunctionTables& tables)
        : count(static_cast<std::size_t>(std::clamp(tables.count, 0, max_table_terms))),
          extent(extent_of(tables.radius)),
          darstellung(tables.darstellung) {
        // An extent whose reciprocal is not a normal number leaves every index to radial_index.
        const double reciprocal = radial_steps_per_radius / extent;
        if (extent > 0.0 && std::isnormal(reciprocal) && std::isnormal(extent))
            per_extent = reciprocal;
        for (std::size_t k = 0; k < count; ++k) {
            radial[k] = tables.radial[k].data();
            angular[k] = tables.angular[k].data();
        }
    }

    // ψ by the exact indices, for the points whose quick indices are not sure.
    double exact_psi(double a, double b, double r) const {
        const auto i = static_cast<std::size_t>(radial_index(r, extent));
        const auto j =
            static_cast<std::size_t>(angular_index(polar_angle(a, b)) + angular_steps_per_pi);
        double psi = 0.0;
        for (std::size_t k = 0; k < count; ++k)
            psi += static_cast<double>(radial[k][i]) * static_cast<double>(angular[k][j]);
        return psi;
    }
};

}  // namespace

// The kernels of one and two lanes, apart from TableReader so that calls with a reader find one
// kernel.
namespace narrow {
namespace {
#include "numerics/kernels/lane_steps.h"
#include "numerics/kernels/point_values_in_lanes.h"
}  // namespace
}  // namespace narrow

#if defined(ORBITA_LANES4)
ORBITA_FOUR_LANES_BEGIN
namespace four_lanes {
namespace {
#include "numerics/kernels/lane_steps.h"
#include "numerics/kernels/point_values_in_lanes.h"
}  // namespace

template <Darstellung darstellung>
void point_values(const TableReader& reader, const double* a, const double* b, std::size_t count,
                  double* values) {
    point_values_in_lanes<darstellung, lanes::Doubles4>(reader, a, b, count, values);
}
}  // namespace four_lanes
ORBITA_FOUR_LANES_END
#endif

namespace {

// cos θ and sin θ in wide arithmetic at the angles of the angular entries, the same for every
// term.
struct AngleTrig {
    std::array<detail::wide, angular_table_size> cos_theta{};
    std::array<detail::wide, angular_table_size> sin_theta{};
};

const AngleTrig& angle_trig() {
    static const AngleTrig trig = [] {
        AngleTrig t;
        for (int j = -angular_steps_per_pi; j <= angular_steps_per_pi; ++j) {
            const double angle = j * angular_step;
            t.cos_theta[static_cast<std::size_t>(j + angular_steps_per_pi)] =
                detail::wide_cos(angle);
            t.sin_theta[static_cast<std::size_t>(j + angular_steps_per_pi)] =
                detail::wide_sin(angle);
        }
        return t;
    }();
    return trig;
}

}  // namespace

// Entries first to last - 1 of a radial table: to_entry(radial_value(n, l, i·step)·coefficient).
// radial_value joins its factors in logarithms; here they are multiplied, with e^(-b) in double,
// which lies within 1e-13 of radial_value's result for b up to 700 (the conversions of b and the
// product to double, the exponentials' own errors, radial_value's logarithms). The entry is that
// of both ends of a band of 1e-12 about the product when they agree, as every value between them
// then gives it too; otherwise, and wherever the bound is not promised, radial_value itself.
void fill_radial_entries(float* entries, const Zustand& term, double radius, int first, int last) {
    constexpr int batch = 64;
    using detail::wide;
    constexpr wide band = 1e-12L;
    constexpr wide largest_b = 700.0;
    const wide band_below = 1.0 - band, band_above = 1.0 + band;
    const double step = extent_of(radius) / radial_steps_per_radius;
    const double c = term.coefficient;
    const RadialPreparation preparation = radial_preparation_of(term.n, term.l);
    const auto exact = [&](double r) {
        return to_entry(prepared_radial_value(preparation, r) * c);
    };
    if (!preparation.ready || c == 0.0 || !std::isfinite(c)) {
        for (int i = first; i < last; ++i) entries[i] = exact(i * step);
        return;
    }
    const wide norm = detail::wide_exp(preparation.log_norm);
    // radial_value cuts a polynomial part below this to 0; in a band about it its logarithms
    // decide.
    constexpr long double cut = 1e-32L;
    constexpr wide cut_below = cut * (1.0L - 1e-9L), cut_above = cut * (1.0L + 1e-9L);
    double r[batch];
    wide current[batch];
    bool plain[batch];
    for (int start = first; start < last; start += batch) {
        const int width = std::min(batch, last - start);
        for (int n = 0; n < width; ++n) r[n] = (start + n) * step;
        laguerre_at_radii(term.n, term.l, r, static_cast<std::size_t>(width), current, plain);
        for (int n = 0; n < width; ++n) {
            float& entry = entries[start + n];
            const wide b = detail::wide_abs(static_cast<wide>(r[n])) / term.n;
            const wide rho = 2.0 * b;
            if (!plain[n] || b > largest_b) {
                entry = exact(r[n]);
                continue;
            }
            if (current[n] == 0.0 || (term.l > 0 && rho == 0.0)) {
                entry = to_entry(0.0 * c);
                continue;
            }
            wide polynomial = norm * detail::wide_abs(current[n]);
            for (int power = 0; power < term.l; ++power) polynomial *= rho;
            if (polynomial < cut_below) {
                entry = to_entry(0.0 * c);
                continue;
            }
            const auto polynomial_d = static_cast<double>(polynomial);
            if (!(polynomial > cut_above) || !(polynomial_d < 1e300)) {
                entry = exact(r[n]);
                continue;
            }
            const wide magnitude =
                static_cast<wide>(polynomial_d * std::exp(-static_cast<double>(b)));
            const wide signed_magnitude = current[n] < 0.0 ? -magnitude : magnitude;
            const auto low = static_cast<double>(signed_magnitude * band_below);
            const auto high = static_cast<double>(signed_magnitude * band_above);
            const float low_entry = to_entry(low * c), high_entry = to_entry(high * c);
            // Values too small for a normal double keep radial_value's own rounding.
            if (low_entry == high_entry && std::isnormal(low) && std::isnormal(high))
                entry = low_entry;
            else
                entry = exact(r[n]);
        }
    }
}

// Entries first to last - 1 of an angular table: Θ of the prepared term at their angles.
void fill_angular_entries(float* entries, const AngularPreparation& preparation, int first,
                          int last) {
    if (!preparation.ready) return;
    const AngleTrig& trig = angle_trig();
    for (int j = first; j < last; ++j) {
        const auto at = static_cast<std::size_t>(j);
        entries[j] = static_cast<float>(
            prepared_angular_value(preparation, trig.cos_theta[at], trig.sin_theta[at]));
    }
}

Darstellung darstellung_of(std::int8_t number) {
    return number >= 0 && number <= 3 ? static_cast<Darstellung>(number) : Darstellung::psi;
}

std::string darstellung_name(Darstellung darstellung) {
    return darstellung_names[static_cast<std::size_t>(darstellung)];
}

void fill_radial_table(FunctionTables& tables, int k, const Zustand& term, double radius) {
    if (k < 1 || k > max_table_terms) return;
    std::vector<float>& table = tables.radial[static_cast<std::size_t>(k - 1)];
    table.assign(radial_table_size, 0.0f);
    fill_radial_entries(table.data(), term, radius, 0, radial_table_size);
}

void fill_angular_table(FunctionTables& tables, int k, const Zustand& term) {
    if (k < 1 || k > max_table_terms) return;
    std::vector<float>& table = tables.angular[static_cast<std::size_t>(k - 1)];
    table.assign(angular_table_size, 0.0f);
    fill_angular_entries(table.data(), angular_preparation_of(term.l, term.m), 0,
                         angular_table_size);
}

namespace {

// Runs the pieces one after the other on the calling thread.
void one_after_another(std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t n = 0; n < count; ++n) task(n);
}

}  // namespace

FunctionTables compute_tables(const Zustandsliste& liste, double radius, Darstellung darstellung) {
    return compute_tables(liste, radius, darstellung, one_after_another);
}

FunctionTables compute_tables(const Zustandsliste& liste, double radius, Darstellung darstellung,
                              const ParallelFor& parallel_for) {
    // Pieces of a few hundred entries: enough of them to keep many threads busy, and the radial
    // recurrences of large n, by far the dearest, spread over them.
    constexpr int radial_piece = 128, angular_piece = 361;
    struct Piece {
        int k = 0;
        bool radial = false;
        int first = 0, last = 0;
    };
    FunctionTables tables;
    tables.radius = radius;
    tables.darstellung = darstellung;
    const int count = std::clamp<int>(liste.count, 0, max_table_terms);
    std::array<AngularPreparation, max_table_terms> angular{};
    std::vector<Piece> pieces;
    for (int k = 1; k <= count; ++k) {
        const Zustand& term = liste.term(k);
        tables.radial[static_cast<std::size_t>(k - 1)].assign(radial_table_size, 0.0f);
        tables.angular[static_cast<std::size_t>(k - 1)].assign(angular_table_size, 0.0f);
        angular[static_cast<std::size_t>(k - 1)] = angular_preparation_of(term.l, term.m);
        for (int first = 0; first < radial_table_size; first += radial_piece)
            pieces.push_back({k, true, first, std::min(first + radial_piece, radial_table_size)});
        for (int first = 0; first < angular_table_size; first += angular_piece)
            pieces.push_back(
                {k, false, first, std::min(first + angular_piece, angular_table_size)});
    }
    parallel_for(pieces.size(), [&](std::size_t n) {
        const Piece& piece = pieces[n];
        const auto k = static_cast<std::size_t>(piece.k - 1);
        if (piece.radial)
            fill_radial_entries(tables.radial[k].data(), liste.term(piece.k), radius, piece.first,
                                piece.last);
        else
            fill_angular_entries(tables.angular[k].data(), angular[k], piece.first, piece.last);
    });
    tables.count = count;
    return tables;
}

double function_value(const FunctionTables& tables, double a, double b) {
    const TableReader reader(tables);
    double value = 0.0;
    kernels::with_darstellung(reader.darstellung, [&](auto darstellung) {
        value = narrow::point_value_at<decltype(darstellung)::value>(reader, a, b);
    });
    return value;
}

void function_values(const FunctionTables& tables, const double* a, const double* b,
                     std::size_t count, double* values) {
    const TableReader reader(tables);
    const kernels::LaneWidth width = kernels::lane_width();
    kernels::with_darstellung(reader.darstellung, [&](auto darstellung) {
        constexpr Darstellung shown = decltype(darstellung)::value;
        switch (width) {
            case kernels::LaneWidth::four:
#if defined(ORBITA_LANES4)
                return four_lanes::point_values<shown>(reader, a, b, count, values);
#endif
            case kernels::LaneWidth::two:
                return narrow::point_values_in_lanes<shown, lanes::Doubles>(reader, a, b, count,
                                                                            values);
            case kernels::LaneWidth::one:
                return narrow::point_values_in_lanes<shown, double>(reader, a, b, count, values);
        }
    });
}

Wertebereich scan_wertebereich(const FunctionTables& tables) {
    return scan_wertebereich(tables, one_after_another);
}

Wertebereich scan_wertebereich(const FunctionTables& tables, const ParallelFor& parallel_for) {
    // The coordinates as the scan steps through them, by repeated addition, each axis the same.
    const double extent = extent_of(tables.radius);
    const double step = extent / range_grid_steps;
    std::vector<double> as, bs;
    double a = -extent;
    do {
        as.push_back(a);
        a += step;
    } while (a <= extent && as.size() < std::size_t{range_grid_max_points});
    double b = -extent;
    do {
        bs.push_back(b);
        b += step;
    } while (b <= extent && bs.size() < std::size_t{range_grid_max_points});
    // Each row's smallest and largest value, both starting at 0, then the rows' in their order:
    // the comparisons keep the first value of the extreme, as one pass over the grid does.
    std::vector<Wertebereich> rows(bs.size());
    parallel_for(bs.size(), [&](std::size_t row) {
        std::array<double, range_grid_max_points> row_bs, values;
        row_bs.fill(bs[row]);
        function_values(tables, as.data(), row_bs.data(), as.size(), values.data());
        Wertebereich& range = rows[row];
        for (std::size_t n = 0; n < as.size(); ++n) {
            if (values[n] > range.fmax) range.fmax = values[n];
            if (values[n] < range.fmin) range.fmin = values[n];
        }
    });
    Wertebereich range;
    for (const Wertebereich& row : rows) {
        if (row.fmax > range.fmax) range.fmax = row.fmax;
        if (row.fmin < range.fmin) range.fmin = row.fmin;
    }
    return range;
}

WidenedWertebereich widen_wertebereich(Wertebereich scanned) {
    if (scanned.fmax - scanned.fmin >= smallest_range) {
        return {{scanned.fmin * range_widening, scanned.fmax * range_widening}, false};
    }
    return {{0.0, 1.0}, true};
}

int scale_tick_step(double radius) {
    for (const int step : {500, 100, 50, 10, 5}) {
        if (radius >= step) return step;
    }
    return 1;
}

}  // namespace numerics
