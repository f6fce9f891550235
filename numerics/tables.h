// The per-term function tables of a picture run, the value of the shown quantity at a point of the
// picture plane, its range over the picture (the Wertebereich) and the step of the length scale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numerics/angular.h"
#include "numerics/zustand.h"

namespace numerics {

// Pictures that go through the tables show at most four terms.
constexpr int max_table_terms = 4;

// Radial entries of a term: r = i·radius/1000 for i = 0 ... 1416. The square picture reaches i =
// 1414 at its corners; a 480-row screen maps its corner pixels a hair further out, onto entry 1416.
constexpr int radial_steps_per_radius = 1000;
constexpr int radial_last_index = 1416;
constexpr int radial_table_size = radial_last_index + 1;

// Angular entries of a term: θ = j·π/1440 (an eighth of a degree) for j = -1440 ... 1440, kept at j
// + 1440.
constexpr int angular_steps_per_pi = 1440;
constexpr int angular_table_size = 2 * angular_steps_per_pi + 1;
constexpr double angular_step = 0.002181661564992912;  // π/1440

// The nearest integer to x, ties to even, for |x| below 2^51: what lrint gives in the default
// rounding mode, without the library call that lrint costs where it may set errno. The same for
// several doubles side by side.
template <typename Number>
[[gnu::always_inline]] inline Number nearest_integer(Number x) {
    // Adding 1.5·2^52 leaves no bits below the units, so the sum is rounded there.
    constexpr double shift = 6755399441055744.0;
    return (x + shift) - shift;
}

// The quantity shown, as the menus number it.
enum class Darstellung : std::int8_t {
    psi = 0,
    psi_squared = 1,
    r_psi_squared = 2,
    r_squared_psi_squared = 3
};

// The Darstellung of a menu number; a number outside 0 to 3 counts as 0 (ψ).
Darstellung darstellung_of(std::int8_t number);
// Its name as the legends and the menus show it, in code page 437.
std::string darstellung_name(Darstellung darstellung);

// The tables of one picture run and what they were made for. Entries are single precision to keep
// four terms small; sums over the terms are formed in double.
struct FunctionTables {
    // radial[k - 1][i] = coefficient of term k · R_nl(i·radius/1000).
    std::array<std::vector<float>, max_table_terms> radial{};
    // angular[k - 1][j + 1440] = Θ_lm(j·π/1440).
    std::array<std::vector<float>, max_table_terms> angular{};
    int count = 0;        // terms tabulated, 0 to 4
    double radius = 0.0;  // Bohr radii, as passed to compute_tables
    Darstellung darstellung = Darstellung::psi;
};

// The range fmin to fmax of the shown quantity.
struct Wertebereich {
    double fmin = 0.0;
    double fmax = 0.0;
};

// The tables of terms 1 to count of the list (at most 4; a negative count tabulates nothing) for
// the given radius. The Darstellung is kept for function_value. A radius that is 0, negative or not
// finite still gives defined tables: a negative radius stands for its magnitude, the others for a
// picture without extent, whose every radial entry is the value at the origin.
FunctionTables compute_tables(const Zustandsliste& liste, double radius, Darstellung darstellung);

// Runs task(0) to task(count - 1), each once, on any threads in any order, and returns when all
// have run.
using ParallelFor =
    std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

// The same tables, their pieces computed through parallel_for.
FunctionTables compute_tables(const Zustandsliste& liste, double radius, Darstellung darstellung,
                              const ParallelFor& parallel_for);

// The tables of term k (1 to 4) from its quantum numbers and coefficient, whole; compute_tables
// fills the same entries in pieces.
void fill_radial_table(FunctionTables& tables, int k, const Zustand& term, double radius);
void fill_angular_table(FunctionTables& tables, int k, const Zustand& term);

// Entries first to last - 1 of a radial table: coefficient·R_nl(i·radius/1000) in single
// precision, the entries of fill_radial_table.
void fill_radial_entries(float* entries, const Zustand& term, double radius, int first, int last);
// Entries first to last - 1 of an angular table: Θ of the prepared term at j·π/1440 at entry j +
// 1440, the entries of fill_angular_table.
void fill_angular_entries(float* entries, const AngularPreparation& preparation, int first,
                          int last);

// The Darstellung value at the point (a, b) of the picture plane: the sum over the terms of their
// radial and angular entries nearest to r = √(a² + b²) and the polar angle (ties to even). A radius
// index beyond the table takes its last entry; a point with a NaN coordinate, or tables without
// terms, give 0.
double function_value(const FunctionTables& tables, double a, double b);

// function_value at the points (a[n], b[n]) for n below count, into values[n]: the same values,
// with what the tables are read through gathered once.
void function_values(const FunctionTables& tables, const double* a, const double* b,
                     std::size_t count, double* values);

// The smallest and largest function_value over the grid of steps radius/30 from -radius to radius
// on both axes, both starting at 0.
Wertebereich scan_wertebereich(const FunctionTables& tables);
// The same, its rows computed through parallel_for.
Wertebereich scan_wertebereich(const FunctionTables& tables, const ParallelFor& parallel_for);

// The Wertebereich a picture uses for a scanned range: widened by 2 % away from 0, or 0 to 1 when
// the range is empty, which the user is told of.
struct WidenedWertebereich {
    Wertebereich range{};
    bool all_values_identical = false;
};
WidenedWertebereich widen_wertebereich(Wertebereich scanned);

// The length in Bohr radii of the scale bar of the legends: 500, 100, 50, 10, 5 or 1.
int scale_tick_step(double radius);

}  // namespace numerics
