// Function values along a line of the picture plane. Each point's table positions are first
// estimated cheaply: the radial one with a product for the division, the angular one with a
// polynomial for the arctangent and with reciprocals of the coordinates shared by all lines for its
// division. Where an estimate lies too close to a rounding boundary for its index to be sure, the
// point takes function_value's own way.
#include "pictures/detail/line_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numerics/kernels/lane_width.h"

namespace pictures::detail {

namespace {

using numerics::angular_steps_per_pi;
using numerics::radial_last_index;
using numerics::radial_steps_per_radius;

// Coordinates and radii outside these bounds take the exact way, so that no product or square
// overflows or underflows.
constexpr double smallest_quick = 1e-100;
constexpr double largest_quick = 1e100;

bool within_quick_bounds(double x) {
    const double magnitude = std::fabs(x);
    return magnitude > smallest_quick && magnitude < largest_quick;
}

// The angular position 1440·atan(t)/π for 0 <= t <= 1 as t·P(t²), a near-minimax fit that stays
// within 1.2e-4 of it (measured in long double on two million points of [0, 1]). The estimate is
// taken only farther than this margin from a rounding boundary, and function_value's own position
// lies within 1e-11 of the true one.
constexpr std::array<double, 7> arctangent_coefficients = {
    458.36445381862285, -152.71556630330525, 90.79233752048862, -60.657158403939434,
    36.49676777659541,  -15.403003731972248, 3.1222826939252};
constexpr double angular_margin = 2e-4;
// The radial estimate and function_value's position both lie within 1e-12 of the true one.
constexpr double radial_margin = 1e-9;

// The polynomial in u = t², its terms paired as c0 + c1·u + (c2 + c3·u)·u² + (c4 + c5·u +
// c6·u²)·u⁴, which needs fewer steps one after the other than Horner's rule. Number is a double or
// a vector of them.
template <typename Number>
[[gnu::always_inline]] inline Number arctangent_position(Number t) {
    constexpr auto& c = arctangent_coefficients;
    const Number u = t * t;
    const Number u2 = u * u;
    const Number u4 = u2 * u2;
    const Number low = (c[0] + c[1] * u) + (c[2] + c[3] * u) * u2;
    const Number high = (c[4] + c[5] * u) + c[6] * u2;
    return t * (low + high * u4);
}

// What the points of one line share, gathered once for the line.
struct Line {
    const numerics::FunctionTables* tables = nullptr;
    std::array<const float*, numerics::max_table_terms> radial{}, angular{};
    std::size_t terms = 0;
    const double* xs = nullptr;
    const double* inverse_abs_xs = nullptr;
    const std::uint8_t* quick_groups = nullptr;
    double radial_scale = 0;
    double b = 0, y = 0, inverse_y = 0, b_squared = 0;
    // false where no point of the line takes the quick way.
    bool quick = false;
};

Line line_of(const numerics::FunctionTables& tables, const double* xs, const double* inverse_abs_xs,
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

// The sum over the terms and the Darstellung, as function_value forms them.
template <numerics::Darstellung darstellung>
double value_of(const Line& line, std::size_t i, std::size_t j, double r) {
    double psi = 0.0;
    for (std::size_t t = 0; t < line.terms; ++t)
        psi += static_cast<double>(line.radial[t][i]) * static_cast<double>(line.angular[t][j]);
    if constexpr (darstellung == numerics::Darstellung::psi_squared) return psi * psi;
    if constexpr (darstellung == numerics::Darstellung::r_psi_squared) return r * (psi * psi);
    if constexpr (darstellung == numerics::Darstellung::r_squared_psi_squared)
        return (r * psi) * (r * psi);
    return psi;
}

constexpr double half_turn = angular_steps_per_pi;
constexpr double quarter_turn = angular_steps_per_pi / 2;

// The value at the line's point k.
template <numerics::Darstellung darstellung>
[[gnu::always_inline]] inline double value_at(const Line& line, std::size_t k) {
    const double a = line.xs[k];
    const double b = line.b;
    const double y = line.y;
    const double r = std::sqrt(a * a + line.b_squared);
    // The radial position, held at the last entry's, which any larger one gives too and which
    // rounds to itself.
    const double scaled = r * line.radial_scale;
    const double radial = scaled < radial_last_index ? scaled : radial_last_index;
    const double i_estimate = numerics::nearest_integer(radial);
    // The angle to the nearer axis, then to the positive a axis, in angular positions.
    const double x = std::fabs(a);
    const bool near_a_axis = y <= x;
    // Beyond 1 only by rounding, or NaN for points that take the exact way anyway.
    const double ratio = near_a_axis ? y * line.inverse_abs_xs[k] : x * line.inverse_y;
    const double t = ratio < 1.0 ? ratio : 1.0;
    const double arctangent = arctangent_position(t);
    const double phi = near_a_axis ? arctangent : quarter_turn - arctangent;
    const double angular =
        a > 0 ? (b > 0 ? phi : -phi) : (b > 0 ? half_turn - phi : phi - half_turn);
    const double j_estimate = numerics::nearest_integer(angular);
    // One test for all, which is nearly always true, in place of a branch for each. A NaN
    // coordinate fails it.
    const bool decided = line.quick & (line.inverse_abs_xs[k] > 0) &
                         (std::fabs(angular - j_estimate) < 0.5 - angular_margin) &
                         (std::fabs(radial - i_estimate) < 0.5 - radial_margin);
    if (!decided) return numerics::function_value(*line.tables, a, b);
    const auto i = static_cast<std::size_t>(static_cast<int>(i_estimate));
    const auto j = static_cast<std::size_t>(static_cast<int>(j_estimate) + angular_steps_per_pi);
    return value_of<darstellung>(line, i, j, r);
}

template <numerics::Darstellung darstellung>
void portable_loop(const Line& line, std::size_t count, double* values) {
    for (std::size_t k = 0; k < count; ++k) values[k] = value_at<darstellung>(line, k);
}

#if defined(__x86_64__)

// numerics::nearest_integer lane by lane: the rounding instruction gives the same integers for the
// magnitudes the estimates have, in one step.
__attribute__((target("avx2"))) inline __m256d nearest_integers(__m256d x) {
    return _mm256_round_pd(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
// yes where the mask holds, no elsewhere.
__attribute__((target("avx2"))) inline __m256d choose(__m256d mask, __m256d yes, __m256d no) {
    return _mm256_blendv_pd(no, yes, mask);
}
// Four table entries by four indices, single loads being faster here than a gather instruction.
__attribute__((target("avx2"))) inline __m256d entries(const float* from, const int* at) {
    return _mm256_cvtps_pd(_mm_set_ps(from[at[3]], from[at[2]], from[at[1]], from[at[0]]));
}

// portable_loop four points at a time: each lane goes through value_at's IEEE operations in the
// same order (no fused multiply-add), so it finds the same estimates, indices and sums. A group
// in which any point is not decided goes through value_at point by point.
template <numerics::Darstellung darstellung>
__attribute__((target("avx2"))) void four_at_a_time(const Line& line, std::size_t count,
                                                    double* values) {
    std::size_t k = 0;
    if (line.quick) {
        const __m256d sign = _mm256_set1_pd(-0.0);
        const __m256d zero = _mm256_setzero_pd();
        const __m256d one = _mm256_set1_pd(1.0);
        const __m256d b_squared = _mm256_set1_pd(line.b_squared);
        const __m256d y = _mm256_set1_pd(line.y);
        const __m256d inverse_y = _mm256_set1_pd(line.inverse_y);
        const __m256d radial_scale = _mm256_set1_pd(line.radial_scale);
        const __m256d radial_cap = _mm256_set1_pd(radial_last_index);
        const __m256d radial_inside = _mm256_set1_pd(0.5 - radial_margin);
        const __m256d angular_inside = _mm256_set1_pd(0.5 - angular_margin);
        const __m256d quarter = _mm256_set1_pd(quarter_turn);
        const __m256d half = _mm256_set1_pd(half_turn);
        const bool b_positive = line.b > 0;
        __m256d c[arctangent_coefficients.size()];
        for (std::size_t power = 0; power < arctangent_coefficients.size(); ++power)
            c[power] = _mm256_set1_pd(arctangent_coefficients[power]);
        // The points go in chunks, first their indices for the whole chunk, then its values: two
        // short chains of dependent steps in place of one long one, which lets the processor
        // work on more points at once.
        constexpr std::size_t chunk = 128;
        constexpr bool needs_r = darstellung == numerics::Darstellung::r_psi_squared ||
                                 darstellung == numerics::Darstellung::r_squared_psi_squared;
        // The radial indices, and the angular ones counted from the middle entry, angle 0.
        alignas(32) int is[chunk], js[chunk];
        alignas(32) double rs[needs_r ? chunk : 1];
        bool undecided[chunk / 4];
        for (; k + 4 <= count;) {
            const std::size_t start = k;
            const std::size_t groups = std::min(chunk, count - start) / 4;
            for (std::size_t g = 0; g < groups; ++g, k += 4) {
                const __m256d a = _mm256_loadu_pd(line.xs + k);
                const __m256d inverse_x = _mm256_loadu_pd(line.inverse_abs_xs + k);
                const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(a, a), b_squared));
                const __m256d radial = _mm256_min_pd(_mm256_mul_pd(r, radial_scale), radial_cap);
                const __m256d i_estimate = nearest_integers(radial);
                const __m256d x = _mm256_andnot_pd(sign, a);
                const __m256d near_a_axis = _mm256_cmp_pd(y, x, _CMP_LE_OQ);
                const __m256d ratio =
                    choose(near_a_axis, _mm256_mul_pd(y, inverse_x), _mm256_mul_pd(x, inverse_y));
                const __m256d t = _mm256_min_pd(ratio, one);
                // arctangent_position's steps.
                const __m256d u = _mm256_mul_pd(t, t);
                const __m256d u2 = _mm256_mul_pd(u, u);
                const __m256d u4 = _mm256_mul_pd(u2, u2);
                const __m256d low =
                    _mm256_add_pd(_mm256_add_pd(c[0], _mm256_mul_pd(c[1], u)),
                                  _mm256_mul_pd(_mm256_add_pd(c[2], _mm256_mul_pd(c[3], u)), u2));
                const __m256d high = _mm256_add_pd(_mm256_add_pd(c[4], _mm256_mul_pd(c[5], u)),
                                                   _mm256_mul_pd(c[6], u2));
                const __m256d arctangent =
                    _mm256_mul_pd(t, _mm256_add_pd(low, _mm256_mul_pd(high, u4)));
                const __m256d phi =
                    choose(near_a_axis, arctangent, _mm256_sub_pd(quarter, arctangent));
                const __m256d a_positive = _mm256_cmp_pd(a, zero, _CMP_GT_OQ);
                const __m256d angular =
                    b_positive
                        ? choose(a_positive, phi, _mm256_sub_pd(half, phi))
                        : choose(a_positive, _mm256_xor_pd(phi, sign), _mm256_sub_pd(phi, half));
                const __m256d j_estimate = nearest_integers(angular);
                const __m256d decided = _mm256_and_pd(
                    _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(angular, j_estimate)),
                                  angular_inside, _CMP_LT_OQ),
                    _mm256_cmp_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(radial, i_estimate)),
                                  radial_inside, _CMP_LT_OQ));
                // The lanes whose a has a reciprocal come from the constructor.
                undecided[g] = (_mm256_movemask_pd(decided) & line.quick_groups[k / 4]) != 0xF;
                // The indices of an undecided group are never read.
                _mm_store_si128(reinterpret_cast<__m128i*>(is + 4 * g),
                                _mm256_cvttpd_epi32(i_estimate));
                _mm_store_si128(reinterpret_cast<__m128i*>(js + 4 * g),
                                _mm256_cvttpd_epi32(j_estimate));
                if constexpr (needs_r) _mm256_store_pd(rs + 4 * g, r);
            }
            for (std::size_t g = 0; g < groups; ++g) {
                const std::size_t at = start + 4 * g;
                if (undecided[g]) {
                    for (std::size_t lane = at; lane < at + 4; ++lane)
                        values[lane] = value_at<darstellung>(line, lane);
                    continue;
                }
                __m256d psi = zero;
                for (std::size_t term = 0; term < line.terms; ++term)
                    psi = _mm256_add_pd(
                        psi, _mm256_mul_pd(
                                 entries(line.radial[term], is + 4 * g),
                                 entries(line.angular[term] + angular_steps_per_pi, js + 4 * g)));
                if constexpr (darstellung == numerics::Darstellung::psi_squared)
                    psi = _mm256_mul_pd(psi, psi);
                if constexpr (needs_r) {
                    const __m256d r = _mm256_load_pd(rs + 4 * g);
                    if constexpr (darstellung == numerics::Darstellung::r_psi_squared)
                        psi = _mm256_mul_pd(r, _mm256_mul_pd(psi, psi));
                    else
                        psi = _mm256_mul_pd(_mm256_mul_pd(r, psi), _mm256_mul_pd(r, psi));
                }
                _mm256_storeu_pd(values + at, psi);
            }
        }
    }
    for (; k < count; ++k) values[k] = value_at<darstellung>(line, k);
}

#endif

// Calls loop<darstellung> for the tables' Darstellung.
template <template <numerics::Darstellung> class Loop>
void by_darstellung(numerics::Darstellung darstellung, const Line& line, std::size_t count,
                    double* values) {
    using numerics::Darstellung;
    switch (darstellung) {
        case Darstellung::psi_squared:
            return Loop<Darstellung::psi_squared>::run(line, count, values);
        case Darstellung::r_psi_squared:
            return Loop<Darstellung::r_psi_squared>::run(line, count, values);
        case Darstellung::r_squared_psi_squared:
            return Loop<Darstellung::r_squared_psi_squared>::run(line, count, values);
        default:
            return Loop<Darstellung::psi>::run(line, count, values);
    }
}

template <numerics::Darstellung darstellung>
struct PortableLoop {
    static void run(const Line& line, std::size_t count, double* values) {
        portable_loop<darstellung>(line, count, values);
    }
};

#if defined(__x86_64__)
template <numerics::Darstellung darstellung>
struct FourLaneLoop {
    static void run(const Line& line, std::size_t count, double* values) {
        four_at_a_time<darstellung>(line, count, values);
    }
};
#endif

}  // namespace

LineValues::LineValues(const numerics::FunctionTables& tables, std::span<const double> xs)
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
    if (numerics::kernels::lane_width() != numerics::kernels::LaneWidth::four ||
        !on_line_avx2(b, values))
        on_line_portable(b, values);
}

void LineValues::on_line_portable(double b, std::span<double> values) const {
    const Line line = line_of(tables_, xs_.data(), inverse_abs_xs_.data(), quick_groups_.data(),
                              radial_scale_, b);
    by_darstellung<PortableLoop>(tables_.darstellung, line, xs_.size(), values.data());
}

bool LineValues::on_line_avx2(double b, std::span<double> values) const {
#if defined(__x86_64__)
    if (numerics::kernels::widest_lane_width() != numerics::kernels::LaneWidth::four) return false;
    const Line line = line_of(tables_, xs_.data(), inverse_abs_xs_.data(), quick_groups_.data(),
                              radial_scale_, b);
    by_darstellung<FourLaneLoop>(tables_.darstellung, line, xs_.size(), values.data());
    return true;
#else
    (void)b, (void)values;
    return false;
#endif
}

}  // namespace pictures::detail
