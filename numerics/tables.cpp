// Function tables, function values and the Wertebereich of a picture run.
#include "numerics/tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numerics/angular.h"
#include "numerics/detail/wide_math.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/radial.h"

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

// How far from a half-integer and from the last entry quick_radial_index decides alone.
constexpr double quick_radial_margin = 1e-9;

// radial_index without its division where that provably changes nothing: the position from the
// reciprocal of the extent lies within 5e-16 (relative) of radial_index's, two roundings against
// two, so outside 1e-9 of a half-integer and of the last entry it rounds to the same index.
// per_extent is radial_steps_per_radius / extent, or 0 where radial_index has to decide.
int quick_radial_index(double r, double extent, double per_extent) {
    constexpr double margin = quick_radial_margin;
    const double position = r * per_extent;
    if (per_extent > 0.0 && position > radial_last_index + margin) return radial_last_index;
    if (per_extent > 0.0 && position < radial_last_index - margin) {
        const double nearest = nearest_integer(position);
        if (std::fabs(position - nearest) < 0.5 - margin) return static_cast<int>(nearest);
    }
    return radial_index(r, extent);
}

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

// The odd polynomial of guessed_position, in powers of t² after the factor t.
constexpr std::array<double, 6> atan_coefficients = {0.9999798315899705,  -0.3326554194355471,
                                                     0.19366988817338257, -0.11664997848937707,
                                                     0.05282219456729359, -0.011769973958753913};

// The angular position 1440·θ/π of the point within 1e-3, from an odd polynomial for atan on
// [0, 1] (a least-squares fit to within 2e-6); it only guesses the entry that angular_entry then
// proves. It is written without branches, so that many points are guessed side by side; the points
// it means nothing for (on an axis, or not finite) are left to angular_entry.
inline double guessed_position(double a, double b) {
    constexpr double c0 = atan_coefficients[0], c1 = atan_coefficients[1],
                     c2 = atan_coefficients[2], c3 = atan_coefficients[3],
                     c4 = atan_coefficients[4], c5 = atan_coefficients[5];
    constexpr double pi = std::numbers::pi;
    const double x = std::fabs(a), y = std::fabs(b);
    const double t = std::min(x, y) / std::max(x, y);
    const double t2 = t * t;
    double u = t * (c0 + t2 * (c1 + t2 * (c2 + t2 * (c3 + t2 * (c4 + t2 * c5)))));
    u = y > x ? pi / 2 - u : u;
    u = a < 0 ? pi - u : u;
    return angular_steps_per_pi / pi * std::copysign(u, b);
}

// angular_entry's margin, per unit of |a| + |b|, and the sizes its bound is promised for.
constexpr double angular_side_margin = 3e-11;
constexpr double smallest_side_size = 1e-140, largest_side_size = 1e300;

// The angular entry j + 1440 of the point (a, b): angular_index(polar_angle(a, b)) + 1440, mostly
// without the arc tangent. The entry nearest the guessed position is taken when the point lies
// inside its two boundaries by a margin of 1e-8 entries, which is far more than polar_angle and the
// scaling can be off (a few 1e-16 in the angle), so that the exact index is that entry; the point's
// side of a boundary is the sign of b·cos φ - a·sin φ = r·sin(θ - φ), computed within 5e-16·(|a| +
// |b|). Points near a boundary, on an axis, or too small or large for that bound take the exact
// path. The guessed entry has the sign of b, which keeps the half-width end entries ±1440 apart.
inline std::size_t angular_entry(double a, double b, double guess, const BoundaryTrig& trig) {
    const double size = std::fabs(a) + std::fabs(b);
    // 1e-8 entries is an angle of 2.2e-11; the rest covers the rounding of the side test.
    constexpr double margin = angular_side_margin;
    if (a != 0.0 && b != 0.0 && size > smallest_side_size && size < largest_side_size) {
        const double position = std::clamp(nearest_integer(guess), -1.0 * angular_steps_per_pi,
                                           1.0 * angular_steps_per_pi);
        const auto j = static_cast<std::size_t>(position + angular_steps_per_pi);
        const double bound = margin * size;
        const double below = b * trig.cos_phi[j] - a * trig.sin_phi[j];
        const double above = b * trig.cos_phi[j + 1] - a * trig.sin_phi[j + 1];
        if (below > bound && above < -bound) return j;
    }
    return static_cast<std::size_t>(angular_index(polar_angle(a, b)) + angular_steps_per_pi);
}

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

    double value(double a, double b) const {
        return value(a, b, std::sqrt(a * a + b * b), guessed_position(a, b));
    }

    // The value from the point's distance and guessed angular position.
    double value(double a, double b, double r, double guess) const {
        if (std::isnan(a) || std::isnan(b)) return 0.0;
        const auto i = static_cast<std::size_t>(quick_radial_index(r, extent, per_extent));
        const std::size_t j = angular_entry(a, b, guess, boundaries);
        double psi = 0.0;
        for (std::size_t k = 0; k < count; ++k)
            psi += static_cast<double>(radial[k][i]) * static_cast<double>(angular[k][j]);
        switch (darstellung) {
            case Darstellung::psi:
                return psi;
            case Darstellung::psi_squared:
                return psi * psi;
            case Darstellung::r_psi_squared:
                return r * (psi * psi);
            case Darstellung::r_squared_psi_squared:
                return (r * psi) * (r * psi);
        }
        return psi;
    }
};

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

}  // namespace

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
    return TableReader(tables).value(a, b);
}

namespace detail {

void function_values_portable(const FunctionTables& tables, const double* a, const double* b,
                              std::size_t count, double* values) {
    const TableReader reader(tables);
    // The distances and guesses of a batch first, free of branches and of each other, then the
    // entries and values.
    constexpr std::size_t batch = 128;
    double r[batch], guess[batch];
    for (std::size_t first = 0; first < count; first += batch) {
        const std::size_t width = std::min(batch, count - first);
        for (std::size_t n = 0; n < width; ++n) {
            const double x = a[first + n], y = b[first + n];
            r[n] = std::sqrt(x * x + y * y);
            guess[n] = guessed_position(x, y);
        }
        for (std::size_t n = 0; n < width; ++n)
            values[first + n] = reader.value(a[first + n], b[first + n], r[n], guess[n]);
    }
}

#if defined(__x86_64__)
namespace {

// nearest_integer lane by lane, by the same shift.
__attribute__((target("avx2"))) inline __m256d nearest_integers(__m256d x) {
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    return _mm256_sub_pd(_mm256_add_pd(x, shift), shift);
}
// Four entries of a table by four indices: single loads, which this processor family runs faster
// than a gather instruction.
__attribute__((target("avx2"))) inline __m256d gather(const double* from, const int* at) {
    return _mm256_set_pd(from[at[3]], from[at[2]], from[at[1]], from[at[0]]);
}
__attribute__((target("avx2"))) inline __m256d gather(const float* from, const int* at) {
    return _mm256_cvtps_pd(_mm_set_ps(from[at[3]], from[at[2]], from[at[1]], from[at[0]]));
}
// yes where the mask holds, no elsewhere.
__attribute__((target("avx2"))) inline __m256d choose(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
}

// function_values_portable four points at a time: every lane goes through the same IEEE
// operations as the portable loop (no fused multiply-add), so it finds the same distances,
// guesses, entries and sums. A group of four in which any point needs radial_index or the arc
// tangent goes through TableReader::value point by point.
__attribute__((target("avx2"))) void four_at_a_time(const TableReader& reader, const double* a,
                                                    const double* b, std::size_t count,
                                                    double* values) {
    const __m256d sign = _mm256_set1_pd(-0.0);
    constexpr double pi = std::numbers::pi;
    const __m256d c0 = _mm256_set1_pd(atan_coefficients[0]),
                  c1 = _mm256_set1_pd(atan_coefficients[1]),
                  c2 = _mm256_set1_pd(atan_coefficients[2]),
                  c3 = _mm256_set1_pd(atan_coefficients[3]),
                  c4 = _mm256_set1_pd(atan_coefficients[4]),
                  c5 = _mm256_set1_pd(atan_coefficients[5]);
    constexpr double radial_margin = quick_radial_margin;
    const __m256d per_extent = _mm256_set1_pd(reader.per_extent);
    const __m256d beyond_last = _mm256_set1_pd(radial_last_index + radial_margin);
    const __m256d before_last = _mm256_set1_pd(radial_last_index - radial_margin);
    const __m256d inside_half = _mm256_set1_pd(0.5 - radial_margin);
    const __m256d last = _mm256_set1_pd(radial_last_index);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d first_entry = _mm256_set1_pd(-1.0 * angular_steps_per_pi);
    const __m256d last_entry = _mm256_set1_pd(1.0 * angular_steps_per_pi);
    const double* cos_phi = reader.boundaries.cos_phi.data();
    const double* sin_phi = reader.boundaries.sin_phi.data();
    const bool radial_quick = reader.per_extent > 0.0;
    std::size_t n = 0;
    for (; n + 4 <= count; n += 4) {
        const __m256d x = _mm256_loadu_pd(a + n), y = _mm256_loadu_pd(b + n);
        const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
        // guessed_position.
        const __m256d ax = _mm256_andnot_pd(sign, x), ay = _mm256_andnot_pd(sign, y);
        const __m256d t = _mm256_div_pd(_mm256_min_pd(ax, ay), _mm256_max_pd(ax, ay));
        const __m256d t2 = _mm256_mul_pd(t, t);
        __m256d u = _mm256_add_pd(c4, _mm256_mul_pd(t2, c5));
        u = _mm256_add_pd(c3, _mm256_mul_pd(t2, u));
        u = _mm256_add_pd(c2, _mm256_mul_pd(t2, u));
        u = _mm256_add_pd(c1, _mm256_mul_pd(t2, u));
        u = _mm256_add_pd(c0, _mm256_mul_pd(t2, u));
        u = _mm256_mul_pd(t, u);
        u = choose(_mm256_cmp_pd(ay, ax, _CMP_GT_OQ), _mm256_sub_pd(_mm256_set1_pd(pi / 2), u), u);
        u = choose(_mm256_cmp_pd(x, zero, _CMP_LT_OQ), _mm256_sub_pd(_mm256_set1_pd(pi), u), u);
        u = _mm256_or_pd(_mm256_andnot_pd(sign, u), _mm256_and_pd(sign, y));
        const __m256d guess = _mm256_mul_pd(_mm256_set1_pd(angular_steps_per_pi / pi), u);
        // quick_radial_index's two quick answers.
        const __m256d position = _mm256_mul_pd(r, per_extent);
        const __m256d radial_nearest = nearest_integers(position);
        const __m256d at_last = _mm256_cmp_pd(position, beyond_last, _CMP_GT_OQ);
        const __m256d rounded = _mm256_and_pd(
            _mm256_cmp_pd(position, before_last, _CMP_LT_OQ),
            _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(position, radial_nearest)),
                          inside_half, _CMP_LT_OQ));
        const __m256d radial_known = _mm256_or_pd(at_last, rounded);
        // angular_entry's quick answer; the clamp keeps every lane's entries inside the table.
        const __m256d size = _mm256_add_pd(ax, ay);
        const __m256d angular_position =
            _mm256_min_pd(_mm256_max_pd(nearest_integers(guess), first_entry), last_entry);
        alignas(16) int j[4], j_next[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(j),
                        _mm256_cvttpd_epi32(_mm256_add_pd(angular_position, last_entry)));
        for (int lane = 0; lane < 4; ++lane) j_next[lane] = j[lane] + 1;
        const __m256d bound = _mm256_mul_pd(_mm256_set1_pd(angular_side_margin), size);
        const __m256d below = _mm256_sub_pd(_mm256_mul_pd(y, gather(cos_phi, j)),
                                            _mm256_mul_pd(x, gather(sin_phi, j)));
        const __m256d above = _mm256_sub_pd(_mm256_mul_pd(y, gather(cos_phi, j_next)),
                                            _mm256_mul_pd(x, gather(sin_phi, j_next)));
        __m256d known =
            _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(y, zero, _CMP_NEQ_UQ));
        known = _mm256_and_pd(known,
                              _mm256_cmp_pd(size, _mm256_set1_pd(smallest_side_size), _CMP_GT_OQ));
        known = _mm256_and_pd(known,
                              _mm256_cmp_pd(size, _mm256_set1_pd(largest_side_size), _CMP_LT_OQ));
        known = _mm256_and_pd(known, _mm256_cmp_pd(below, bound, _CMP_GT_OQ));
        known = _mm256_and_pd(known, _mm256_cmp_pd(above, _mm256_xor_pd(bound, sign), _CMP_LT_OQ));
        known = _mm256_and_pd(known, radial_known);
        if (!radial_quick || _mm256_movemask_pd(known) != 0xF) {
            alignas(32) double r_lanes[4], guess_lanes[4];
            _mm256_store_pd(r_lanes, r);
            _mm256_store_pd(guess_lanes, guess);
            for (std::size_t lane = 0; lane < 4; ++lane)
                values[n + lane] =
                    reader.value(a[n + lane], b[n + lane], r_lanes[lane], guess_lanes[lane]);
            continue;
        }
        alignas(16) int i[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(i),
                        _mm256_cvttpd_epi32(choose(at_last, last, radial_nearest)));
        __m256d psi = zero;
        for (std::size_t k = 0; k < reader.count; ++k) {
            const __m256d radial = gather(reader.radial[k], i);
            const __m256d angular = gather(reader.angular[k], j);
            psi = _mm256_add_pd(psi, _mm256_mul_pd(radial, angular));
        }
        switch (reader.darstellung) {
            case Darstellung::psi:
                break;
            case Darstellung::psi_squared:
                psi = _mm256_mul_pd(psi, psi);
                break;
            case Darstellung::r_psi_squared:
                psi = _mm256_mul_pd(r, _mm256_mul_pd(psi, psi));
                break;
            case Darstellung::r_squared_psi_squared:
                psi = _mm256_mul_pd(_mm256_mul_pd(r, psi), _mm256_mul_pd(r, psi));
                break;
        }
        _mm256_storeu_pd(values + n, psi);
    }
    for (; n < count; ++n) values[n] = reader.value(a[n], b[n]);
}

}  // namespace
#endif

bool function_values_avx2(const FunctionTables& tables, const double* a, const double* b,
                          std::size_t count, double* values) {
#if defined(__x86_64__)
    if (kernels::widest_lane_width() != kernels::LaneWidth::four) return false;
    four_at_a_time(TableReader(tables), a, b, count, values);
    return true;
#else
    (void)tables, (void)a, (void)b, (void)count, (void)values;
    return false;
#endif
}

}  // namespace detail

void function_values(const FunctionTables& tables, const double* a, const double* b,
                     std::size_t count, double* values) {
    if (kernels::lane_width() != kernels::LaneWidth::four ||
        !detail::function_values_avx2(tables, a, b, count, values))
        detail::function_values_portable(tables, a, b, count, values);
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
