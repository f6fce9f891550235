// The factors of an eigenstate, their nodes found by a scan and bisection, their peaks by golden
// sections (each lobe of R and of Θ has a single peak), and the radial probability tabulated.
#include "solids/detail/profiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "numerics/radial.h"

namespace solids::detail {

namespace {

// Ten-point Gauss–Legendre on [-1, 1].
constexpr std::array<double, 5> gl_nodes{0.1488743389816312, 0.4333953941292472, 0.6794095682990244,
                                         0.8650633666889845, 0.9739065285171717};
constexpr std::array<double, 5> gl_weights{0.2955242247147529, 0.2692667193099963,
                                           0.2190863625159820, 0.1494513499249671,
                                           0.0666713443086881};

template <typename F>
double gauss_legendre(double a, double b, F f) {
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    double sum = 0;
    for (std::size_t k = 0; k < gl_nodes.size(); ++k)
        sum += gl_weights[k] * (f(mid - half * gl_nodes[k]) + f(mid + half * gl_nodes[k]));
    return sum * half;
}

// The zero of f between a and b (f(a), f(b) of opposite signs) to the last bit.
template <typename F>
double bisect_zero(double a, double b, F f) {
    const bool negative_at_a = f(a) < 0;
    for (int step = 0; step < 200; ++step) {
        const double mid = 0.5 * (a + b);
        if (mid <= a || mid >= b) break;
        if ((f(mid) < 0) == negative_at_a)
            a = mid;
        else
            b = mid;
    }
    return 0.5 * (a + b);
}

// Where the unimodal g is largest on [a, b].
template <typename G>
double golden_peak(double a, double b, G g) {
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
    double g1 = g(x1), g2 = g(x2);
    for (int step = 0; step < 200 && b - a > 1e-14 * (std::fabs(a) + std::fabs(b)) + 1e-300;
         ++step) {
        if (g1 < g2) {
            a = x1;
            x1 = x2;
            g1 = g2;
            x2 = a + ratio * (b - a);
            g2 = g(x2);
        } else {
            b = x2;
            x2 = x1;
            g2 = g1;
            x1 = b - ratio * (b - a);
            g1 = g(x1);
        }
    }
    const double best = 0.5 * (a + b);
    // A peak at an end of the range (R_n0 at r = 0) is the end itself.
    return best;
}

// The zeros of f on (from, to), found by a scan of count samples spaced evenly in map(x); the
// scan is refined until it finds expected zeros.
template <typename F, typename Map, typename Unmap>
std::vector<double> zeros_of(F f, double from, double to, int expected, int count, Map map,
                             Unmap unmap) {
    std::vector<double> zeros;
    for (int attempt = 0; attempt < 6; ++attempt, count *= 2) {
        zeros.clear();
        const double s0 = map(from), s1 = map(to);
        // Between samples of opposite signs; a sample of 0 (where the factor underflows, far
        // from its lobes) has no sign and is passed over.
        double previous_x = from, previous = f(from);
        for (int k = 1; k <= count; ++k) {
            const double x = k == count ? to : unmap(s0 + (s1 - s0) * k / count);
            const double v = f(x);
            if (v == 0) continue;
            if (previous != 0 && (v < 0) != (previous < 0))
                zeros.push_back(bisect_zero(previous_x, x, f));
            previous_x = x;
            previous = v;
        }
        if (static_cast<int>(zeros.size()) == expected) break;
    }
    return zeros;
}

}  // namespace

RadialFactor::RadialFactor(int n, int l) : n_(n), l_(l) {
    log_norm_ = 0.5 * (3 * std::log(2.0 / n) + std::lgamma(n - l) - std::log(2.0 * n) -
                       std::lgamma(n + l + 1));
    auto raw = [this](double r) { return value(r); };
    // Every node lies inside the classical turning point, below 2n².
    const double scan_end = 2.0 * n * n + 20.0 * n + 20;
    const std::vector<double> zeros = zeros_of(
        raw, 0.0, scan_end, n - l - 1, 100 * n + 100, [](double r) { return std::sqrt(r); },
        [](double s) { return s * s; });
    auto square = [this](double r) {
        const double v = value(r);
        return v * v;
    };
    // Far out R²r² is below any probability that matters.
    double far = scan_end;
    const double far_reference = square(2.0 * n * n) * 4.0 * n * n * n * n;
    while (square(far) * far * far > 1e-40 * far_reference && far < 1e7) far *= 1.25;
    std::vector<double> ends{0.0};
    ends.insert(ends.end(), zeros.begin(), zeros.end());
    ends.push_back(far);
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
        Lobe lobe;
        lobe.start = ends[k];
        lobe.end = ends[k + 1];
        lobe.peak = golden_peak(lobe.start, lobe.end, square);
        if (k == 0 && l == 0 && square(0.0) >= square(lobe.peak)) lobe.peak = 0;
        lobe.peak_square = square(lobe.peak);
        lobes_.push_back(lobe);
    }
    // The sign of the numerics' own R, compared where R is largest.
    const Lobe& first = lobes_.front();
    const double reference = numerics::prepared_radial_value(
        numerics::radial_preparation_of(static_cast<std::int16_t>(n), static_cast<std::int16_t>(l)),
        first.peak);
    if ((reference < 0) != (value(first.peak) < 0)) sign_ = -1;
    // The radial probability, in panels on either side of each lobe's peak, with R²r² and its
    // slope at the panels' ends for quintic Hermite steps between.
    constexpr int panels = 128;
    auto add_point = [this](double r, double probability) {
        double v = 0, slope = 0;
        value_and_slope(r, v, slope);
        table_r_.push_back(r);
        table_c_.push_back(probability);
        table_d_.push_back(v * v * r * r);
        table_s_.push_back(2 * v * slope * r * r + 2 * v * v * r);
    };
    auto density = [this](double r) {
        const double v = value(r);
        return v * v * r * r;
    };
    add_point(0, 0);
    for (const Lobe& lobe : lobes_)
        for (const auto& [from, to] :
             {std::pair{lobe.start, lobe.peak}, std::pair{lobe.peak, lobe.end}}) {
            if (to <= from) continue;
            // No panel wider than a sixteenth of the decay length n/2 of the outermost lobe's tail.
            const int count =
                std::max(panels, static_cast<int>(std::ceil((to - from) / (n / 32.0))));
            for (int k = 1; k <= count; ++k) {
                const double a = table_r_.back();
                const double b = k == count ? to : from + (to - from) * k / count;
                add_point(b, table_c_.back() + gauss_legendre(a, b, density));
            }
        }
}

double RadialFactor::value(double r) const {
    double slope = 0, v = 0;
    value_and_slope(r, v, slope);
    return v;
}

void RadialFactor::value_and_slope(double r, double& value, double& slope) const {
    r = std::fabs(r);
    const double rho = 2.0 * r / n_;
    const double alpha = 2.0 * l_ + 1;
    const int degree = n_ - l_ - 1;
    // L = L_degree^(alpha)(rho) and its derivative -L_(degree-1)^(alpha+1)(rho).
    double previous = 0, current = 1, d_previous = 0, d_current = 0;
    for (int k = 0; k < degree; ++k) {
        const double next =
            ((2 * k + 1 + alpha - rho) * current - (k + alpha) * previous) / (k + 1);
        previous = current;
        current = next;
        // d/dρ of the same recurrence.
        const double d_next =
            ((2 * k + 1 + alpha - rho) * d_current - previous - (k + alpha) * d_previous) / (k + 1);
        d_previous = d_current;
        d_current = d_next;
    }
    if (l_ > 0 && rho == 0) {
        value = 0;
        slope = l_ == 1 ? sign_ * std::exp(log_norm_) * (2.0 / n_) * current : 0;
        return;
    }
    const double log_power = l_ > 0 ? l_ * std::log(rho) : 0;
    const double scale = sign_ * std::exp(log_norm_ + log_power - rho / 2);
    value = scale * current;
    // dR/dρ = scale·(l/ρ·L - L/2 + L'), dρ/dr = 2/n.
    const double inner = (l_ > 0 ? l_ / rho * current : 0) - current / 2 + d_current;
    slope = scale * inner * (2.0 / n_);
}

double RadialFactor::cumulative(double r) const {
    if (r <= 0) return 0;
    if (r >= table_r_.back()) return table_c_.back();
    const auto i = static_cast<std::size_t>(std::upper_bound(table_r_.begin(), table_r_.end(), r) -
                                            table_r_.begin() - 1);
    const double h = table_r_[i + 1] - table_r_[i];
    const double t = (r - table_r_[i]) / h;
    // Quintic Hermite through the values, R²r² and its slope at the panel's ends.
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t, t5 = t4 * t;
    return (1 - 10 * t3 + 15 * t4 - 6 * t5) * table_c_[i] +
           (t - 6 * t3 + 8 * t4 - 3 * t5) * h * table_d_[i] +
           (t2 - 3 * t3 + 3 * t4 - t5) / 2 * h * h * table_s_[i] +
           (t3 - 2 * t4 + t5) / 2 * h * h * table_s_[i + 1] +
           (-4 * t3 + 7 * t4 - 3 * t5) * h * table_d_[i + 1] +
           (10 * t3 - 15 * t4 + 6 * t5) * table_c_[i + 1];
}

double RadialFactor::outer_radius(double level) const {
    const Lobe& last = lobes_.back();
    auto above = [&](double r) {
        const double v = value(r);
        return v * v - level;
    };
    double far = std::max(last.end, 2 * last.peak + 1);
    while (above(far) > 0 && far < 1e9) far *= 2;
    if (above(last.peak) <= 0) return last.peak;
    return bisect_zero(last.peak, far, above);
}

void RadialFactor::level_interval(const Lobe& lobe, double level, double& from, double& to) const {
    auto above = [&](double r) {
        const double v = value(r);
        return v * v - level;
    };
    from = lobe.peak > lobe.start && above(lobe.start) < 0
               ? bisect_zero(lobe.start, lobe.peak, above)
               : lobe.start;
    to = lobe.end > lobe.peak && above(lobe.end) < 0 ? bisect_zero(lobe.peak, lobe.end, above)
                                                     : lobe.end;
}

AngularFactor::AngularFactor(int l, int m, numerics::Basis basis)
    : order_(std::abs(m)), real_(basis == numerics::Basis::real), sine_(m < 0) {
    preparation_ = numerics::angular_preparation_of(static_cast<std::int16_t>(l),
                                                    static_cast<std::int16_t>(-order_));
    const double pi = std::numbers::pi;
    auto theta = [this](double t) { return value(t); };
    std::vector<double> zeros = zeros_of(
        theta, 0.0, pi, l - order_, 64 * (l + 2), [](double t) { return t; },
        [](double t) { return t; });
    // The poles of m ≠ 0 are lobe ends already.
    std::erase_if(zeros, [pi](double z) { return z <= 1e-12 || z >= pi - 1e-12; });
    std::vector<double> ends{0.0};
    ends.insert(ends.end(), zeros.begin(), zeros.end());
    ends.push_back(pi);
    auto square = [this](double t) {
        const double v = value(t);
        return v * v;
    };
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
        Lobe lobe;
        lobe.start = ends[k];
        lobe.end = ends[k + 1];
        lobe.peak = golden_peak(lobe.start, lobe.end, square);
        if (square(lobe.start) > square(lobe.peak)) lobe.peak = lobe.start;
        if (square(lobe.end) > square(lobe.peak)) lobe.peak = lobe.end;
        lobe.peak_square = square(lobe.peak);
        lobes_.push_back(lobe);
    }
}

double AngularFactor::value(double theta) const {
    // The angle's cosine and sine in double: their rounding is far below what the surfaces need.
    return numerics::prepared_angular_value(preparation_, std::cos(theta), std::sin(theta));
}

double AngularFactor::log_square_slope(double theta) const {
    const double h = 1e-6;
    const double v = value(theta);
    if (v == 0) return 0;
    return 2 * (value(theta + h) - value(theta - h)) / (2 * h) / v;
}

double AngularFactor::azimuthal(double phi) const {
    if (!has_azimuth()) return 1;
    const double c = sine_ ? std::sin(order_ * phi) : std::cos(order_ * phi);
    return 2 * c * c;
}

double AngularFactor::log_azimuthal_slope(double phi) const {
    if (!has_azimuth()) return 0;
    const double a = order_ * phi;
    return sine_ ? 2 * order_ * std::cos(a) / std::sin(a) : -2 * order_ * std::sin(a) / std::cos(a);
}

}  // namespace solids::detail
