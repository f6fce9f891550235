// The tables of any plane's pictures and ψ read from them, point by point.
#include "numerics/plane_tables.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>
#include <type_traits>
#include <vector>

#include "numerics/angular.h"
#include "numerics/detail/wide_math.h"
#include "numerics/kernels/arctangent.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"
#include "numerics/radial.h"

#if defined(ORBITA_LANES4)
// The kernel takes four lanes too, always inlined into code built for AVX2.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace numerics {

namespace {

// Entries are computed in pieces of about this many, so that many threads share the dear ones.
constexpr int piece_entries = 256;

// Runs the pieces one after the other on the calling thread.
void one_after_another(std::size_t count, const std::function<void(std::size_t)>& task) {
    for (std::size_t n = 0; n < count; ++n) task(n);
}

}  // namespace

// The kernel of one and two lanes, and of four.
namespace narrow {
namespace {
#include "numerics/kernels/lane_steps.h"
#include "numerics/kernels/plane_values_in_lanes.h"
}  // namespace
}  // namespace narrow

#if defined(ORBITA_LANES4)
ORBITA_FOUR_LANES_BEGIN
namespace four_lanes {
namespace {
#include "numerics/kernels/lane_steps.h"
#include "numerics/kernels/plane_values_in_lanes.h"
}  // namespace

void plane_values(const PlaneTables& tables, const double* x, const double* y, const double* z,
                  std::size_t count, std::complex<double>* values, double* distances) {
    plane_values_in_lanes<lanes::Doubles4>(tables, x, y, z, count, values, distances);
}

void phase_sectors(const std::complex<double>* values, std::size_t count, double* sectors) {
    phase_sectors_in_lanes<lanes::Doubles4>(values, count, sectors);
}
}  // namespace four_lanes
ORBITA_FOUR_LANES_END
#endif

std::uint32_t sector_rgb(double sector, double brightness) {
    // Held to 0 to 1 by the minimum and maximum instructions, without branches.
    auto unit = [](double c) { return std::min(1.0, std::max(c, 0.0)); };
    const double v = unit(brightness);
    // The channels are at least 0, so adding a half and cutting rounds them.
    auto channel = [&](double c) { return static_cast<std::uint32_t>(255 * unit(c) * v + 0.5); };
    const double red = std::fabs(sector - 3) - 1, green = 2 - std::fabs(sector - 2),
                 blue = 2 - std::fabs(sector - 4);
    return channel(red) << 16 | channel(green) << 8 | channel(blue);
}

std::uint32_t hue_rgb(double angle, double brightness) {
    const double turn = 2 * std::numbers::pi;
    double h = std::fmod(angle, turn);
    if (h < 0) h += turn;
    return sector_rgb(h * (6 / turn), brightness);
}

int plane_table_detail(int pixels_across) {
    return std::max(1, (pixels_across + radial_steps_per_radius - 1) / radial_steps_per_radius);
}

PlaneTables plane_tables(const PreparedState& state, PlaneTableSteps steps, double reach_a0) {
    return plane_tables(state, steps, reach_a0, one_after_another);
}

namespace {

// The fewest entries between two sign changes of a table that the nearest entry reads well: about
// 2 % of a half-wave's height at its steepest.
constexpr int entries_per_half_wave = 48;
constexpr int finest_detail = 16;

// The fewest entries between successive sign changes in any of the tables; 0 for none.
int shortest_half_wave(const std::vector<std::vector<float>>& tables) {
    int shortest = 0;
    for (const std::vector<float>& table : tables) {
        int last_change = -1, last_sign = 0;
        for (int i = 0; i < static_cast<int>(table.size()); ++i) {
            const float v = table[static_cast<std::size_t>(i)];
            const int sign = v > 0 ? 1 : v < 0 ? -1 : 0;
            if (sign == 0) continue;
            if (last_sign != 0 && sign != last_sign) {
                if (last_change >= 0 && (shortest == 0 || i - last_change < shortest))
                    shortest = i - last_change;
                last_change = i;
            }
            last_sign = sign;
        }
    }
    return shortest;
}

// The detail at which the shortest half-wave spans enough entries, at least the given one.
int detail_for(int detail, int shortest) {
    if (shortest <= 0 || shortest >= entries_per_half_wave) return detail;
    const int wanted = (detail * entries_per_half_wave + shortest - 1) / shortest;
    return std::clamp(wanted, detail, std::max(detail, finest_detail));
}

struct Piece {
    std::size_t table = 0;
    int first = 0, last = 0;
};

std::vector<Piece> pieces_of(std::size_t tables, int size) {
    std::vector<Piece> pieces;
    for (std::size_t k = 0; k < tables; ++k)
        for (int first = 0; first < size; first += piece_entries)
            pieces.push_back({k, first, std::min(first + piece_entries, size)});
    return pieces;
}

void fill_radial(PlaneTables& tables, const PreparedState& state, double radius, double reach,
                 int detail, const ParallelFor& parallel_for) {
    tables.radial_per_a0 = 0;
    tables.radial_last = 0;
    if (radius > 0) {
        tables.radial_per_a0 = radial_steps_per_radius * detail / radius;
        tables.radial_last = static_cast<int>(std::ceil(reach * tables.radial_per_a0)) + 1;
    }
    const int size = tables.radial_last + 1;
    tables.radial.assign(state.radial.size(), std::vector<float>(std::size_t(size)));
    // R_nl(Z·r) at r = i·radius/(1000·detail) is the program's table of the radius Z·radius/detail.
    const double table_radius = state.nuclear_charge * radius / detail;
    const std::vector<Piece> pieces = pieces_of(state.radial.size(), size);
    parallel_for(pieces.size(), [&](std::size_t n) {
        const Piece& piece = pieces[n];
        const RadialPreparation& radial = state.radial[piece.table];
        fill_radial_entries(tables.radial[piece.table].data(), Zustand{1.0, radial.n, radial.l, 0},
                            table_radius, piece.first, piece.last);
    });
}

void fill_angular(PlaneTables& tables, const PreparedState& state, int detail,
                  const ParallelFor& parallel_for) {
    tables.angular_steps = angular_steps_per_pi * detail;
    const int size = tables.angular_steps + 1;
    tables.angular.assign(state.angular.size(), std::vector<float>(std::size_t(size)));
    const std::vector<Piece> pieces = pieces_of(state.angular.size(), size);
    parallel_for(pieces.size(), [&](std::size_t n) {
        const Piece& piece = pieces[n];
        float* entries = tables.angular[piece.table].data();
        const AngularPreparation& angular = state.angular[piece.table];
        if (detail == 1) {
            // The program's own entries for θ >= 0, which it keeps from entry 1440 on.
            float program[angular_table_size];
            fill_angular_entries(program, angular, angular_steps_per_pi + piece.first,
                                 angular_steps_per_pi + piece.last);
            std::copy(program + angular_steps_per_pi + piece.first,
                      program + angular_steps_per_pi + piece.last, entries + piece.first);
            return;
        }
        // As the program's entries: the angle in double, its cosine and sine in wide arithmetic.
        const double step = std::numbers::pi / tables.angular_steps;
        for (int j = piece.first; j < piece.last; ++j) {
            const double theta = j * step;
            entries[j] = static_cast<float>(
                prepared_angular_value(angular, detail::wide_cos(theta), detail::wide_sin(theta)));
        }
    });
}

}  // namespace

PlaneTables plane_tables(const PreparedState& state, PlaneTableSteps steps, double reach_a0,
                         const ParallelFor& parallel_for) {
    PlaneTables tables;
    const int detail = std::clamp(steps.detail, 1, 64);
    const double radius = std::isfinite(steps.radius) ? std::fabs(steps.radius) : 0.0;
    const double reach = std::isfinite(reach_a0) ? std::min(std::fabs(reach_a0), 2 * radius) : 0.0;
    constexpr double sqrt2 = std::numbers::sqrt2;
    for (const PreparedState::Term& term : state.terms) {
        PlaneTables::Term t;
        t.order = std::abs(term.m);
        t.radial = term.radial;
        t.angular = term.angular;
        std::complex<double> c = term.coefficient * state.charge_factor;
        if (state.basis == Basis::complex) {
            if (term.m > 0 && t.order % 2 == 1) c = -c;
            t.phase = term.m < 0 ? PlaneTables::Phase::turn_back : PlaneTables::Phase::turn;
        } else if (term.m != 0) {
            c *= sqrt2;
            t.phase = term.m > 0 ? PlaneTables::Phase::cosine : PlaneTables::Phase::sine;
        } else {
            t.phase = PlaneTables::Phase::cosine;
        }
        t.coefficient = c;
        const auto known = std::find(tables.orders.begin(), tables.orders.end(), t.order);
        t.power = static_cast<std::size_t>(known - tables.orders.begin());
        if (known == tables.orders.end()) tables.orders.push_back(t.order);
        tables.terms.push_back(t);
    }
    // Each kind of table once at the detail asked for, and again finer where a state's nodes lie
    // too close for it.
    fill_radial(tables, state, radius, reach, detail, parallel_for);
    if (const int finer = detail_for(detail, shortest_half_wave(tables.radial)); finer > detail)
        fill_radial(tables, state, radius, reach, finer, parallel_for);
    fill_angular(tables, state, detail, parallel_for);
    if (const int finer = detail_for(detail, shortest_half_wave(tables.angular)); finer > detail)
        fill_angular(tables, state, finer, parallel_for);
    return tables;
}

void plane_table_values(const PlaneTables& tables, std::span<const double> x,
                        std::span<const double> y, std::span<const double> z,
                        std::span<std::complex<double>> values, std::span<double> distances) {
    std::size_t count = std::min({values.size(), x.size(), y.size(), z.size()});
    if (!distances.empty()) count = std::min(count, distances.size());
    double* const r = distances.empty() ? nullptr : distances.data();
    switch (kernels::lane_width()) {
        case kernels::LaneWidth::four:
#if defined(ORBITA_LANES4)
            return four_lanes::plane_values(tables, x.data(), y.data(), z.data(), count,
                                            values.data(), r);
#endif
        case kernels::LaneWidth::two:
            return narrow::plane_values_in_lanes<lanes::Doubles>(tables, x.data(), y.data(),
                                                                 z.data(), count, values.data(), r);
        case kernels::LaneWidth::one:
            return narrow::plane_values_in_lanes<double>(tables, x.data(), y.data(), z.data(),
                                                         count, values.data(), r);
    }
}

void phase_sectors(std::span<const std::complex<double>> values, std::span<double> sectors) {
    const std::size_t count = std::min(values.size(), sectors.size());
    switch (kernels::lane_width()) {
        case kernels::LaneWidth::four:
#if defined(ORBITA_LANES4)
            return four_lanes::phase_sectors(values.data(), count, sectors.data());
#endif
        case kernels::LaneWidth::two:
            return narrow::phase_sectors_in_lanes<lanes::Doubles>(values.data(), count,
                                                                  sectors.data());
        case kernels::LaneWidth::one:
            return narrow::phase_sectors_in_lanes<double>(values.data(), count, sectors.data());
    }
}

}  // namespace numerics
