// Θ_lm from the standard recurrence in the degree of the normalised associated Legendre functions,
// which stays accurate for every l up to 49 and every angle, the polar axis included; the expanded
// polynomial in cos θ would cancel away all its digits there.
#include "numerics/angular.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "numerics/detail/wide_math.h"
#include "numerics/zustand.h"

namespace numerics {

AngularPreparation angular_preparation;

namespace {

using detail::wide;

constexpr int max_l = max_n - 1;

bool is_valid_angular_term(int l, int m) {
    return l >= 0 && l <= max_l && std::abs(m) <= l;
}

}  // namespace

AngularPreparation angular_preparation_of(std::int16_t l, std::int16_t m) {
    if (!is_valid_angular_term(l, m)) return AngularPreparation{};
    const int order = std::abs(m);
    AngularPreparation preparation;
    preparation.l = l;
    preparation.m = m;
    preparation.ready = true;

    // Θ for degree |m| is √((2|m| + 1)/(4π)·Π (2k - 1)/(2k), k = 1 ... |m|)·sin^|m| θ.
    wide product = 1.0;
    for (int k = 1; k <= order; ++k) product *= static_cast<wide>(2 * k - 1) / (2 * k);
    const wide four_pi = 4.0 * detail::wide_pi;
    preparation.start = detail::wide_sqrt((2 * order + 1) / four_pi * product);
    if (m > 0 && m % 2 == 1) preparation.start = -preparation.start;

    // growth[L] = √((4L² - 1)/(L² - |m|²)), damping[L] = growth[L]/growth[L - 1].
    for (int degree = order + 1; degree <= l; ++degree) {
        const wide d = degree;
        preparation.growth[degree] =
            detail::wide_sqrt((4.0 * d * d - 1.0) / (d * d - order * order));
        if (degree >= order + 2) {
            preparation.damping[degree] =
                preparation.growth[degree] / preparation.growth[degree - 1];
        }
    }
    return preparation;
}

void prepare_angular(std::int16_t l, std::int16_t m) {
    angular_preparation = angular_preparation_of(l, m);
}

double angular_value(std::int16_t l, std::int16_t m, double theta) {
    if (!is_valid_angular_term(l, m)) return 0.0;
    if (!angular_preparation.ready || angular_preparation.l != l || angular_preparation.m != m) {
        prepare_angular(l, m);
    }
    return prepared_angular_value(angular_preparation, detail::wide_cos(theta),
                                  detail::wide_sin(theta));
}

double prepared_angular_value(const AngularPreparation& preparation, wide cos_theta,
                              wide sin_theta) {
    if (!preparation.ready) return 0.0;
    const wide x = cos_theta;
    const wide y = sin_theta;
    const int order = std::abs(preparation.m);
    const int l = preparation.l;

    // A sine so small that sin^|m| θ could leave the range of the doubles (and so of the
    // double-double) is taken out as a power of two, put back at the end: an exact scaling.
    wide y_scaled = y;
    int exponent = 0;
    if (order > 0 && detail::wide_abs(y) < 0x1p-8 && static_cast<double>(y) != 0.0) {
        const int e = std::ilogb(static_cast<double>(y));
        y_scaled = detail::wide_scalbn(y, -e);
        exponent = e * order;
    }
    wide current = preparation.start;
    for (int k = 0; k < order; ++k) current *= y_scaled;
    wide previous = 0.0;
    for (int degree = order + 1; degree <= l; ++degree) {
        const wide next =
            preparation.growth[degree] * x * current - preparation.damping[degree] * previous;
        previous = current;
        current = next;
    }
    if (exponent != 0) current = detail::wide_scalbn(current, exponent);
    return static_cast<double>(current);
}

double polar_angle(double a, double b) {
    constexpr double pi = std::numbers::pi;
    if (a == 0.0) return b >= 0.0 ? pi / 2.0 : -pi / 2.0;
    if (a > 0.0) return std::atan(b / a);
    if (b > 0.0) return pi + std::atan(b / a);
    return std::atan(b / a) - pi;
}

}  // namespace numerics
