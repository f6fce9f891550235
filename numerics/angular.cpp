// Θ_lm from the standard recurrence in the degree of the normalised associated Legendre functions,
// which stays accurate for every l up to 49 and every angle, the polar axis included; the expanded
// polynomial in cos θ would cancel away all its digits there.
#include "numerics/angular.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "numerics/zustand.h"

namespace numerics {

AngularPreparation angular_preparation;

namespace {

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
    long double product = 1.0L;
    for (int k = 1; k <= order; ++k) product *= static_cast<long double>(2 * k - 1) / (2 * k);
    const long double four_pi = 4.0L * std::numbers::pi_v<long double>;
    preparation.start = std::sqrt((2 * order + 1) / four_pi * product);
    if (m > 0 && m % 2 == 1) preparation.start = -preparation.start;

    // growth[L] = √((4L² - 1)/(L² - |m|²)), damping[L] = growth[L]/growth[L - 1].
    for (int degree = order + 1; degree <= l; ++degree) {
        const long double d = degree;
        preparation.growth[degree] = std::sqrt((4.0L * d * d - 1.0L) / (d * d - order * order));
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
    const long double angle = theta;
    return prepared_angular_value(std::cos(angle), std::sin(angle));
}

double prepared_angular_value(long double cos_theta, long double sin_theta) {
    return prepared_angular_value(angular_preparation, cos_theta, sin_theta);
}

double prepared_angular_value(const AngularPreparation& preparation, long double cos_theta,
                              long double sin_theta) {
    if (!preparation.ready) return 0.0;
    const long double x = cos_theta;
    const long double y = sin_theta;
    const int order = std::abs(preparation.m);
    const int l = preparation.l;

    long double current = preparation.start;
    for (int k = 0; k < order; ++k) current *= y;
    long double previous = 0.0L;
    for (int degree = order + 1; degree <= l; ++degree) {
        const long double next =
            preparation.growth[degree] * x * current - preparation.damping[degree] * previous;
        previous = current;
        current = next;
    }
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
