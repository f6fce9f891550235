// R_nl(r) = N·e^(-ρ/2)·ρ^l·L(ρ) with ρ = 2r/n and L the associated Laguerre polynomial of degree
// n - l - 1 and order 2l + 1. The expanded polynomial cancels catastrophically for large n, so L is
// taken from its three-term recurrence and the factors N, ρ^l and e^(-ρ/2) are joined in
// logarithms.
#include "numerics/radial.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <span>

#include "numerics/detail/wide_math.h"
#include "numerics/detail/wide_pair.h"
#include "numerics/kernels/lane_width.h"
#include "numerics/kernels/lanes.h"
#include "numerics/zustand.h"

namespace numerics {

RadialPreparation radial_preparation;

namespace {

bool is_valid_radial_term(int n, int l) {
    return n >= 1 && n <= max_n && l >= 0 && l < n;
}

using detail::wide;

// ln(1e-32): the polynomial part below this is taken as exactly 0.
constexpr wide log_zero_threshold = -32.0L * std::numbers::ln10_v<long double>;

// The recurrence is rescaled by this power of two whenever it grows past it, so that no radius,
// however large, overflows.
constexpr int rescale_exponent = detail::wide_rescale_exponent;
constexpr wide rescale_limit = detail::wide_rescale_limit;

// One step of the recurrence (j + 1)·L(j+1) = (2j + 1 + α - ρ)·L(j) - (j + α)·L(j-1).
template <typename Number>
Number laguerre_next(int j, int alpha, Number rho, Number current, Number previous) {
    return (((2 * j + 1 + alpha) - rho) * current - (j + alpha) * previous) / (j + 1);
}

// L(ρ) of the given degree and order by the recurrence, from L(0) = 1, L(1) = 1 + α - ρ;
// log_scale gathers the logarithm of the powers of two taken out on the way. In wide for the
// values and tables, in long double for the curves.
template <typename Number>
Number laguerre(int degree, int alpha, Number rho, Number& log_scale) {
    Number previous = 1.0;
    Number current = degree >= 1 ? 1.0 + alpha - rho : Number(1.0);
    for (int j = 1; j < degree; ++j) {
        const Number next = laguerre_next(j, alpha, rho, current, previous);
        previous = current;
        current = next;
        if (detail::wide_abs(current) > rescale_limit) {
            current = detail::wide_scalbn(current, -rescale_exponent);
            previous = detail::wide_scalbn(previous, -rescale_exponent);
            log_scale += static_cast<Number>(rescale_exponent * detail::wide_ln2);
        }
    }
    return current;
}

}  // namespace

void laguerre_at_radii(std::int16_t n, std::int16_t l, const double* r, std::size_t count,
                       detail::wide* current, bool* plain) {
    // The same operations in the same order as laguerre takes, without its rescaling: a radius
    // that would need it is only marked. Two radii step together, which lets their chains of
    // dependent operations overlap without leaving the registers, or share the lanes of vectors.
    using detail::WidePair;
    const int degree = n - l - 1;
    const int alpha = 2 * l + 1;
    for (std::size_t i = 0; i < count; i += 2) {
        const std::size_t k = i + 1 < count ? i + 1 : i;
        const wide rho_i = 2.0 * (detail::wide_abs(static_cast<wide>(r[i])) / n);
        const wide rho_k = 2.0 * (detail::wide_abs(static_cast<wide>(r[k])) / n);
        const WidePair rho = detail::wide_pair_of(rho_i, rho_k);
        WidePair previous = detail::wide_pair_of(1.0, 1.0);
        WidePair now = detail::wide_pair_of(degree >= 1 ? 1.0 + alpha - rho_i : wide(1.0),
                                            degree >= 1 ? 1.0 + alpha - rho_k : wide(1.0));
        bool grown = false;
        for (int j = 1; j < degree; ++j) {
            const WidePair next = laguerre_next(j, alpha, rho, now, previous);
            previous = now;
            now = next;
            // A value that is no longer a number has grown too, past the wide arithmetic's range.
            grown |= !detail::both_within(next, rescale_limit);
        }
        current[i] = detail::first_of(now);
        plain[i] = !grown && std::isfinite(r[i]);
        current[k] = detail::second_of(now);
        plain[k] = !grown && std::isfinite(r[k]);
    }
}

RadialPreparation radial_preparation_of(std::int16_t n, std::int16_t l) {
    if (!is_valid_radial_term(n, l)) return RadialPreparation{};
    // ln N = ( 3·ln(2/n) - ln(2n) - ln((n + l)! / (n - l - 1)!) ) / 2
    wide log_factorial_ratio = 0.0;
    for (int i = n - l; i <= n + l; ++i) log_factorial_ratio += detail::wide_log(i);
    const wide log_n = detail::wide_log(n);
    const wide ln2 = detail::wide_ln2;
    const wide log_norm_squared = 3.0 * (ln2 - log_n) - (ln2 + log_n) - log_factorial_ratio;
    return RadialPreparation{n, l, true, 0.5 * log_norm_squared};
}

void prepare_radial(std::int16_t n, std::int16_t l) {
    radial_preparation = radial_preparation_of(n, l);
}

double radial_value(std::int16_t n, std::int16_t l, double r) {
    if (!is_valid_radial_term(n, l)) return 0.0;
    if (!radial_preparation.ready || radial_preparation.n != n || radial_preparation.l != l) {
        prepare_radial(n, l);
    }
    return prepared_radial_value(radial_preparation, r);
}

double prepared_radial_value(const RadialPreparation& preparation, double r) {
    if (!preparation.ready) return 0.0;
    const std::int16_t n = preparation.n, l = preparation.l;
    if (std::isnan(r)) return r;
    if (std::isinf(r)) return 0.0;

    // Beyond the largest ρ the wide arithmetic could overflow; e^(-ρ/2) leaves nothing there but
    // the sign of L, that of its leading term (-ρ)^k/k!.
    if (2.0 * (std::fabs(r) / n) > detail::wide_largest_rho) return (n - l - 1) % 2 ? -0.0 : 0.0;
    const wide b = detail::wide_abs(static_cast<wide>(r)) / n;
    const wide rho = 2.0 * b;
    wide log_scale = 0.0;
    const wide current = laguerre<wide>(n - l - 1, 2 * l + 1, rho, log_scale);
    if (current == 0.0) return 0.0;

    // The polynomial part N·ρ^l·L(ρ) in logarithms, then the exponential factor.
    wide log_polynomial =
        preparation.log_norm + log_scale + detail::wide_log(detail::wide_abs(current));
    if (l > 0) {
        if (rho == 0.0) return 0.0;
        log_polynomial += l * detail::wide_log(rho);
    }
    if (log_polynomial < log_zero_threshold) return 0.0;
    const wide magnitude = detail::wide_exp(log_polynomial - b);
    return static_cast<double>(current < 0.0 ? -magnitude : magnitude);
}

#if defined(ORBITA_LANES4)
// The estimate's templates take four lanes too, always inlined into code with AVX2 only, so the
// warning about passing them without AVX (given at the end of the file) does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

// The estimate works on one radius (double) or on several side by side (lanes::Doubles).
using lanes::both;
using lanes::magnitude;
using lanes::select;

// Always inlined, so that the four-lane estimate runs with AVX2 inside the function that asks for
// it (see estimates_in_lanes).
template <typename Number>
[[gnu::always_inline]] inline auto is_finite(Number x) {
    return magnitude(x) <= std::numeric_limits<double>::max();
}
template <typename Number>
[[gnu::always_inline]] inline auto is_normal(Number x) {
    return both(magnitude(x) >= std::numeric_limits<double>::min(),
                magnitude(x) <= std::numeric_limits<double>::max());
}

// The estimate at each radius with its bound, and what decides whether radial_curve_estimate gives
// them: a radius in reach, ρ, a bound that is finite, and the largest polynomial part.
template <typename Number>
struct Estimated {
    using Mask = decltype(Number{} < Number{});
    Number value{};
    Number error{};
    Mask in_reach{};
    Number rho{};
    Mask bounded{};
    Number largest_part{};
};

// radial_value gives 0 where the polynomial part N·ρ^l·L is below 1e-32; its logarithms in long
// double lie far within this slack.
constexpr double cut = 1e-32;
constexpr double below_cut = cut * (1 - 1e-9);
constexpr double above_cut = cut * (1 + 1e-9);

template <typename Number>
[[gnu::always_inline]] inline Estimated<Number> estimate(const RadialCurve& curve, Number r,
                                                         Number exponential,
                                                         Number exponential_error) {
    // 1/k for k = 0 ... max_n, rounded once.
    static constexpr auto reciprocals = [] {
        std::array<double, max_n + 1> t{};
        for (std::size_t k = 1; k < t.size(); ++k) t[k] = 1.0 / static_cast<double>(k);
        return t;
    }();
    constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
    // Beyond this b, e^(-b) nears the end of the normal doubles.
    constexpr double largest_b = 600.0;
    // Products with reciprocals in place of divisions, whose latency would chain up through the
    // recurrence: two roundings each.
    const Number b = magnitude(r) * curve.inverse_n;
    const Number rho = 2.0 * b;
    // The recurrence of laguerre, and beside it a bound on how far the computed L lies from the
    // true one: the errors carried over through the recurrence's factors, and each step's new
    // roundings, two in ρ, one in the factor 2j + 1 + α - ρ, in each of the two products and in
    // their difference, and two in the division, a unit of the last place of the magnitudes
    // each, counted eight times.
    const int degree = curve.n - curve.l - 1;
    const double alpha = 2 * curve.l + 1;
    Number previous = Number{} + 1.0, current = degree >= 1 ? 1.0 + alpha - rho : previous;
    Number previous_error{}, error = degree >= 1 ? 3 * unit * (1.0 + alpha + rho) : Number{};
    for (int j = 1; j < degree; ++j) {
        const Number growth = 2 * j + 1 + alpha - rho;
        const double damping = j + alpha;
        const double reciprocal = reciprocals[static_cast<std::size_t>(j + 1)];
        const Number next = (growth * current - damping * previous) * reciprocal;
        const Number carried = magnitude(growth) * error + damping * previous_error;
        const Number rounding =
            8 * unit *
            ((magnitude(growth) + rho) * magnitude(current) + damping * magnitude(previous));
        previous = current;
        current = next;
        previous_error = error;
        error = (carried + rounding) * reciprocal;
    }
    // Half as much again for the roundings of the bound itself, and as much as radial_value's own
    // recurrence may add: the same steps in long double, with 2^11 times finer roundings.
    const Number laguerre_error = 1.5 * (1 + 1.0 / 1024) * error;
    Number factor = Number{} + curve.norm_in_double;
    for (int i = 0; i < curve.l; ++i) factor *= rho;
    const Number scale = factor * exponential;
    const Number value = scale * current;
    // The factors' relative errors: the norm, the powers of ρ, e^(-b), and the last product,
    // which may end among the subnormal doubles; and radial_value's own, whose logarithms in long
    // double and final rounding stay within two units.
    const Number relative_error = (2 * curve.l + 12) * unit + exponential_error;
    const Number bound =
        1.01 * scale * (laguerre_error + relative_error * (magnitude(current) + laguerre_error)) +
        std::numeric_limits<double>::denorm_min();
    // Where the polynomial part may lie on either side of the cut, 0 is within the bound as well.
    const double factor_error = (2 * curve.l + 4) * unit;
    const Number largest_part = factor * (magnitude(current) + laguerre_error) * (1 + factor_error);
    const Number smallest_part =
        factor * (magnitude(current) - laguerre_error) * (1 - factor_error);
    return {value,
            select(smallest_part > above_cut, bound, bound + magnitude(value)),
            both(is_finite(r), b <= largest_b),
            rho,
            both(both(is_finite(laguerre_error), is_normal(factor)), is_normal(scale)),
            largest_part};
}

}  // namespace

RadialCurve prepare_radial_curve(std::int16_t n, std::int16_t l) {
    prepare_radial(n, l);
    if (!radial_preparation.ready) return RadialCurve{n, l, false, 0.0L, 0.0, 0.0};
    const auto norm = static_cast<long double>(detail::wide_exp(radial_preparation.log_norm));
    return RadialCurve{n, l, true, norm, static_cast<double>(norm), 1.0 / n};
}

double radial_curve_value(const RadialCurve& curve, double r) {
    constexpr double undecided = std::numeric_limits<double>::quiet_NaN();
    // Beyond this b the conversion of b to double could cost e^(-b) more than 1e-14.
    constexpr long double largest_b = 64.0L;
    if (!curve.ready || !std::isfinite(r)) return undecided;
    const long double b = std::fabs(static_cast<long double>(r)) / curve.n;
    if (b > largest_b) return undecided;
    const long double rho = 2.0L * b;
    long double log_scale = 0.0L;
    const long double current =
        laguerre<long double>(curve.n - curve.l - 1, 2 * curve.l + 1, rho, log_scale);
    if (log_scale != 0.0L) return undecided;
    if (current == 0.0L) return 0.0;
    if (curve.l > 0 && rho == 0.0L) return 0.0;
    long double polynomial = curve.norm * std::fabs(current);
    for (int i = 0; i < curve.l; ++i) polynomial *= rho;
    // Near the cut at 1e-32 the logarithms of radial_value could fall on the other side.
    constexpr long double cut = 1e-32L;
    if (polynomial < cut * (1.0L - 1e-9L)) return 0.0;
    if (!(polynomial > cut * (1.0L + 1e-9L)) || !std::isfinite(polynomial)) return undecided;
    const auto magnitude = static_cast<double>(polynomial * std::exp(-static_cast<double>(b)));
    if (!std::isnormal(magnitude)) return undecided;
    return current < 0.0L ? -magnitude : magnitude;
}

RadialEstimate radial_curve_estimate(const RadialCurve& curve, double r) {
    constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
    if (!curve.ready || !std::isfinite(r)) return {std::numeric_limits<double>::quiet_NaN(), 0.0};
    // e^(-b) within a unit of the last place, and the rounding of b.
    const double b = std::fabs(r) / curve.n;
    return radial_curve_estimate(curve, r, std::exp(-b), (b + 1) * unit);
}

RadialEstimate radial_curve_estimate(const RadialCurve& curve, double r, double exponential,
                                     double exponential_error) {
    constexpr RadialEstimate undecided{std::numeric_limits<double>::quiet_NaN(), 0.0};
    if (!curve.ready) return undecided;
    const Estimated<double> e = estimate(curve, r, exponential, exponential_error);
    if (!e.in_reach) return undecided;
    if (e.rho == 0.0 && curve.l > 0) return {0.0, 0.0};
    if (!e.bounded) return undecided;
    if (e.largest_part < below_cut) return {0.0, 0.0};
    return {e.value, e.error};
}

namespace {

// The estimates of the whole groups of width radii from the start, as many as fit, each lane
// through the same operations as radial_curve_estimate; the lanes where that one would take
// another way (none on an ordinary curve) are given to one_at_a_time. Returns where the groups end.
template <typename Doubles, std::size_t width, typename OneAtATime>
[[gnu::always_inline]] inline std::size_t estimates_in_lanes(
    const RadialCurve& curve, std::span<const double> rs, std::span<const double> exponentials,
    std::span<const double> exponential_errors, std::span<double> values, std::span<double> errors,
    OneAtATime one_at_a_time) {
    static_assert(sizeof(Doubles) == width * sizeof(double));
    // A copy of the curve, which the stores to values and errors cannot change, so that what the
    // estimate takes from it is taken once for the whole loop.
    const RadialCurve term = curve;
    std::size_t k = 0;
    for (; term.ready && k + width <= rs.size(); k += width) {
        Doubles r, exponential, exponential_error;
        std::memcpy(&r, &rs[k], sizeof r);
        std::memcpy(&exponential, &exponentials[k], sizeof exponential);
        std::memcpy(&exponential_error, &exponential_errors[k], sizeof exponential_error);
        const Estimated<Doubles> e = estimate(term, r, exponential, exponential_error);
        auto plain = both(both(e.in_reach, e.bounded), e.largest_part >= below_cut);
        if (term.l > 0) plain = both(plain, e.rho > 0.0);
        std::memcpy(&values[k], &e.value, sizeof e.value);
        std::memcpy(&errors[k], &e.error, sizeof e.error);
        bool all_plain = true;
        for (std::size_t at = 0; at < width; ++at) all_plain &= lanes::lane(plain, at);
        if (all_plain) continue;
        for (std::size_t at = 0; at < width; ++at)
            if (!lanes::lane(plain, at)) one_at_a_time(k + at);
    }
    return k;
}

#if defined(ORBITA_LANES4)
// Four radii at a time, compiled for AVX2 (without FMA, which would fuse the products) and chosen
// only where the processor has it.
template <typename OneAtATime>
__attribute__((target("avx2"))) std::size_t estimates_in_four_lanes(
    const RadialCurve& curve, std::span<const double> rs, std::span<const double> exponentials,
    std::span<const double> exponential_errors, std::span<double> values, std::span<double> errors,
    OneAtATime one_at_a_time) {
    return estimates_in_lanes<lanes::Doubles4, lanes::width4>(
        curve, rs, exponentials, exponential_errors, values, errors, one_at_a_time);
}
#endif

}  // namespace

void radial_curve_estimates(const RadialCurve& curve, std::span<const double> rs,
                            std::span<const double> exponentials,
                            std::span<const double> exponential_errors, std::span<double> values,
                            std::span<double> errors) {
    auto one_at_a_time = [&](std::size_t k) {
        const RadialEstimate e =
            radial_curve_estimate(curve, rs[k], exponentials[k], exponential_errors[k]);
        values[k] = e.value;
        errors[k] = e.error;
    };
    std::size_t k = 0;
    switch (kernels::lane_width()) {
        case kernels::LaneWidth::four:
#if defined(ORBITA_LANES4)
            k = estimates_in_four_lanes(curve, rs, exponentials, exponential_errors, values, errors,
                                        one_at_a_time);
            break;
#endif
        case kernels::LaneWidth::two:
            k = estimates_in_lanes<lanes::Doubles, lanes::width>(
                curve, rs, exponentials, exponential_errors, values, errors, one_at_a_time);
            break;
        case kernels::LaneWidth::one:
            // The loop below takes every radius alone.
            break;
    }
    for (; k < rs.size(); ++k) one_at_a_time(k);
}

}  // namespace numerics
