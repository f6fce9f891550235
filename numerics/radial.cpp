// R_nl(r) = N·e^(-ρ/2)·ρ^l·L(ρ) with ρ = 2r/n and L the associated Laguerre polynomial of degree
// n - l - 1 and order 2l + 1. The expanded polynomial cancels catastrophically for large n, so L is
// taken from its three-term recurrence and the factors N, ρ^l and e^(-ρ/2) are joined in
// logarithms.
#include "numerics/radial.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/detail/wide_math.h"
#include "numerics/detail/wide_pair.h"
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
    // 1/k for k = 0 ... max_n, rounded once.
    static constexpr auto reciprocals = [] {
        std::array<double, max_n + 1> t{};
        for (std::size_t k = 1; k < t.size(); ++k) t[k] = 1.0 / static_cast<double>(k);
        return t;
    }();
    constexpr double undecided = std::numeric_limits<double>::quiet_NaN();
    constexpr double unit = std::numeric_limits<double>::epsilon() / 2;
    // Beyond this b, e^(-b) nears the end of the normal doubles.
    constexpr double largest_b = 600.0;
    if (!curve.ready || !std::isfinite(r)) return {undecided, 0.0};
    // Products with reciprocals in place of divisions, whose latency would chain up through the
    // recurrence: two roundings each.
    const double b = std::fabs(r) * curve.inverse_n;
    if (!(b <= largest_b)) return {undecided, 0.0};
    const double rho = 2.0 * b;
    // The recurrence of laguerre, and beside it a bound on how far the computed L lies from the
    // true one: the errors carried over through the recurrence's factors, and each step's new
    // roundings, two in ρ, one in the factor 2j + 1 + α - ρ, in each of the two products and in
    // their difference, and two in the division, a unit of the last place of the magnitudes
    // each, counted eight times.
    const int degree = curve.n - curve.l - 1;
    const double alpha = 2 * curve.l + 1;
    double previous = 1.0, current = degree >= 1 ? 1.0 + alpha - rho : 1.0;
    double previous_error = 0.0, error = degree >= 1 ? 3 * unit * (1.0 + alpha + rho) : 0.0;
    for (int j = 1; j < degree; ++j) {
        const double growth = 2 * j + 1 + alpha - rho;
        const double damping = j + alpha;
        const double reciprocal = reciprocals[static_cast<std::size_t>(j + 1)];
        const double next = (growth * current - damping * previous) * reciprocal;
        const double carried = std::fabs(growth) * error + damping * previous_error;
        const double rounding =
            8 * unit *
            ((std::fabs(growth) + rho) * std::fabs(current) + damping * std::fabs(previous));
        previous = current;
        current = next;
        previous_error = error;
        error = (carried + rounding) * reciprocal;
    }
    // Half as much again for the roundings of the bound itself, and as much as radial_value's own
    // recurrence may add: the same steps in long double, with 2^11 times finer roundings.
    const double laguerre_error = 1.5 * (1 + 1.0 / 1024) * error;
    double factor = curve.norm_in_double;
    for (int i = 0; i < curve.l; ++i) factor *= rho;
    if (rho == 0.0 && curve.l > 0) return {0.0, 0.0};
    if (!std::isfinite(laguerre_error) || !std::isnormal(factor)) return {undecided, 0.0};
    const double scale = factor * exponential;
    if (!std::isnormal(scale)) return {undecided, 0.0};
    const double value = scale * current;
    // The factors' relative errors: the norm, the powers of ρ, e^(-b), and the last product,
    // which may end among the subnormal doubles; and radial_value's own, whose logarithms in long
    // double and final rounding stay within two units.
    const double relative_error = (2 * curve.l + 12) * unit + exponential_error;
    double bound =
        1.01 * scale * (laguerre_error + relative_error * (std::fabs(current) + laguerre_error)) +
        std::numeric_limits<double>::denorm_min();
    // radial_value gives 0 where the polynomial part N·ρ^l·L is below 1e-32; its logarithms in
    // long double lie far within this slack. Where the part may lie on either side, 0 is within
    // the bound as well.
    constexpr double cut = 1e-32;
    const double factor_error = (2 * curve.l + 4) * unit;
    const double largest_part = factor * (std::fabs(current) + laguerre_error) * (1 + factor_error);
    const double smallest_part =
        factor * (std::fabs(current) - laguerre_error) * (1 - factor_error);
    if (largest_part < cut * (1 - 1e-9)) return {0.0, 0.0};
    if (!(smallest_part > cut * (1 + 1e-9))) bound += std::fabs(value);
    return {value, bound};
}

}  // namespace numerics
