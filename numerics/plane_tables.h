// Tables of a state for the pictures of any plane: R and Θ̄ of each term at fixed steps, read at
// the entries nearest a point's distance and polar angle as the program's own tables are, with
// e^(i|m|φ) from the point itself. A picture of any plane costs about what the axis plane's does.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "numerics/complex_psi.h"
#include "numerics/tables.h"

namespace numerics {

// The steps of plane tables: radial entries every radius/(1000·detail) a0, angular entries every
// π/(1440·detail) at least; detail 1 is the program's own resolution. Where the nodes of a state's
// R or Θ lie closer than 48 entries, that kind of table is made finer, up to detail 16.
struct PlaneTableSteps {
    double radius = 0.0;
    int detail = 1;
};

// The detail for a square of that many pixels across: the program's steps up to 1000 pixels,
// finer by whole factors beyond, so that an entry stays below a pixel.
int plane_table_detail(int pixels_across);

struct PlaneTables {
    // How the angle φ enters a term: e^(i|m|φ), e^(-i|m|φ), cos |m|φ or sin |m|φ.
    enum class Phase : std::int8_t { turn, turn_back, cosine, sine };
    struct Term {
        // The term's coefficient with Z^(3/2), the Condon–Shortley sign and the real basis's √2.
        std::complex<double> coefficient = 0.0;
        int order = 0;          // |m|
        std::size_t power = 0;  // into orders
        Phase phase = Phase::turn;
        std::size_t radial = 0;
        std::size_t angular = 0;
    };
    std::vector<Term> terms{};
    // R_nl(Z·i/radial_per_a0) for i = 0 ... radial_last, each distinct (n, l) once.
    std::vector<std::vector<float>> radial{};
    // Θ̄_l,|m|(j·π/angular_steps) for j = 0 ... angular_steps, each distinct (l, |m|) once.
    std::vector<std::vector<float>> angular{};
    double radial_per_a0 = 0.0;
    int radial_last = 0;
    int angular_steps = angular_steps_per_pi;
    // The distinct orders |m| of the terms, each power e^(i|m|φ) formed once a point.
    std::vector<int> orders{};
};

// The tables of the prepared state for points up to reach_a0 from the nucleus (beyond it the last
// radial entry stands; the reach counts up to twice the radius), their pieces computed through
// parallel_for. A radius that is not positive or not finite gives tables whose every radial entry
// is the value at the nucleus.
PlaneTables plane_tables(const PreparedState& state, PlaneTableSteps steps, double reach_a0,
                         const ParallelFor& parallel_for);
PlaneTables plane_tables(const PreparedState& state, PlaneTableSteps steps, double reach_a0);

// ψ at the points (x[k], y[k], z[k]) in a0 from the tables' nearest entries, into values[k]: the
// sum over the terms of c·R·Θ̄·e^(±i|m|φ) (or cos, sin), e^(iφ) = (x + iy)/√(x² + y²) and 1 on
// the z axis, the polar angle from the arc tangent fit of the program's own kernels; the points'
// distances √((x² + y²) + z²) into distances[k] unless that is empty. The same values at every lane
// width. All spans hold as many entries; a point with a coordinate that is not finite gives 0.
void plane_table_values(const PlaneTables& tables, std::span<const double> x,
                        std::span<const double> y, std::span<const double> z,
                        std::span<std::complex<double>> values, std::span<double> distances = {});

// The colour wheel of the phase pictures, 0xRRGGBB: at the sector (0 to 6, a sixth of the turn
// each) red falls from 1 to 2 and rises from 4 to 5, green rises from 0 to 1 and falls from 3 to
// 4, blue rises from 2 to 3 and falls from 5 to 6; scaled by the brightness 0 to 1 (NaN is 0).
std::uint32_t sector_rgb(double sector, double brightness = 1);
// The same at an angle in radians: 0 red, π/3 yellow, 2π/3 green, π cyan, 4π/3 blue, 5π/3
// magenta, linear between them.
std::uint32_t hue_rgb(double angle, double brightness = 1);

// arg ψ of each value in sixths of the turn, 0 up to 6 (0 for ψ = 0), within 1e-6 of a sixth:
// the hue of the phase pictures. The same at every lane width.
void phase_sectors(std::span<const std::complex<double>> values, std::span<double> sectors);

}  // namespace numerics
