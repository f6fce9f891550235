// The enclosed probability of a level of |ψ|² and the level of a probability. One eigenstate: each
// lobe of R contributes F_k(level) = ∫ R²r² dr over the lobe's interval above the level (its ends
// by bisection), kept as a Chebyshev series in w = √(ln(peak/level)), in which F_k is smooth both
// near the peak (where it grows as √(peak - level)) and far below it (where the lobe's tail goes
// as level·ln²level); the directions of a quadrature over the sphere weigh F_k(level/(a·b)) with
// a·b.
#include "solids/detail/threshold.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace solids::detail {

namespace {

// Chebyshev points a lobe's series is fitted at: enough for 1e-8 of the lobe's probability.
constexpr int series_degree = 64;
// Below 1e-30 of its peak a lobe holds its whole probability to far better than 1e-12.
constexpr double deepest_level = 1e-30;
// Solves exp(-w²) = 1e-30 for w: -ln 1e-30 is about 69.08, so w runs from 0 at the peak to about
// 8.31.
const double widest_w = std::sqrt(-std::log(deepest_level));
// Gauss–Legendre points each piece of a lobe of Θ between two onsets takes, and the half period
// of b(φ).
constexpr int polar_points = 16;
constexpr int azimuth_points = 24;

// Sums c[k]·T_k(x) for x in [-1, 1] by the backward recurrence, without forming the polynomials.
// c[0] counts whole, not halved, which fits the scaling in fitted_series; c must not be empty.
double clenshaw(const std::vector<double>& c, double x) {
    double b1 = 0, b2 = 0;
    for (std::size_t k = c.size(); k-- > 1;) {
        const double b0 = 2 * x * b1 - b2 + c[k];
        b2 = b1;
        b1 = b0;
    }
    return x * b1 - b2 + c[0];
}

}  // namespace

// Finds each root of P_n by Newton's method and maps it to [a, b]. Both vectors are resized and
// overwritten, so a caller that gathers several pieces needs its own scratch vectors.
void gauss_legendre_rule(int n, double a, double b, std::vector<double>& nodes,
                         std::vector<double>& weights) {
    nodes.resize(static_cast<std::size_t>(n));
    weights.resize(nodes.size());
    for (int i = 0; i < n; ++i) {
        // Newton's method on P_n from the usual first guess.
        double x = std::cos(std::numbers::pi * (i + 0.75) / (n + 0.5)), derivative = 1;
        for (int step = 0; step < 100; ++step) {
            double p0 = 1, p1 = x;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            if (n == 1) p0 = 1;
            // The derivative follows from P_n and P_(n-1) through P_n' = n(x·P_n - P_(n-1))/(x² -
            // 1); the roots lie strictly inside (-1, 1), so the divisor is not zero there.
            derivative = n * (x * p1 - p0) / (x * x - 1);
            const double dx = p1 / derivative;
            x -= dx;
            // The limit of 100 steps ends the loop where rounding keeps the correction from
            // getting this small.
            if (std::fabs(dx) < 1e-16) break;
        }
        const auto k = static_cast<std::size_t>(i);
        // The guesses start near x = 1 and fall, so the minus sign makes the nodes ascend from a
        // to b.
        nodes[k] = 0.5 * (a + b) - 0.5 * (b - a) * x;
        weights[k] = (b - a) / ((1 - x * x) * derivative * derivative);
    }
}

// Hands out at most 256 contiguous pieces; one piece's end is the next one's start, so no index is
// missed or taken twice. With count = 1000 the first pieces are [0, 3) and [3, 7). Pieces may run
// at the same time, so body must write only to places of its own.
void for_pieces(const numerics::ParallelFor& parallel_for, std::size_t count,
                const std::function<void(std::size_t first, std::size_t last)>& body) {
    if (count == 0) return;
    if (!parallel_for) {
        body(0, count);
        return;
    }
    const std::size_t pieces = std::min<std::size_t>(count, 256);
    parallel_for(pieces, [&](std::size_t piece) {
        body(count * piece / pieces, count * (piece + 1) / pieces);
    });
}

namespace {

// Fits a function of the level below peak as a Chebyshev series in w.
template <typename F>
std::vector<double> fitted_series(double peak, F f) {
    std::vector<double> values(series_degree + 1);
    for (int j = 0; j <= series_degree; ++j) {
        // The points are the extrema of T_64 moved to [0, widest_w]: j = 0 is the deepest level, j
        // = 32 is w of about 4.16 or 3.2e-8 of the peak, and j = 64 is the peak itself.
        const double w = (std::cos(std::numbers::pi * j / series_degree) + 1) / 2 * widest_w;
        // At the peak the value is set to 0 without calling f, since level_interval needs a level
        // below the lobe's peak.
        values[static_cast<std::size_t>(j)] = j == series_degree ? 0 : f(peak * std::exp(-w * w));
    }
    std::vector<double> coefficients(series_degree + 1, 0.0);
    // A discrete cosine transform turns the values into coefficients. The two end points count
    // half in each sum, and the first and last coefficients are halved again, so that clenshaw can
    // add the terms with no special case.
    for (int k = 0; k <= series_degree; ++k) {
        double sum = 0;
        for (int j = 0; j <= series_degree; ++j) {
            const double term = values[static_cast<std::size_t>(j)] *
                                std::cos(std::numbers::pi * j * k / series_degree);
            sum += (j == 0 || j == series_degree) ? term / 2 : term;
        }
        sum *= 2.0 / series_degree;
        if (k == 0 || k == series_degree) sum /= 2;
        coefficients[static_cast<std::size_t>(k)] = sum;
    }
    return coefficients;
}

// Takes nodes and weights for s in [0, 1] and calls f with the mapped point and its full weight.
// At s = 0.1 the point is only about 0.024 of the way from a to b. The jacobian dx/ds goes to 0 at
// both ends, which smooths a square-root onset there.
template <typename F>
void crowded_rule(double a, double b, const std::vector<double>& nodes,
                  const std::vector<double>& weights, F f) {
    for (std::size_t q = 0; q < nodes.size(); ++q) {
        const double s = nodes[q];
        const double x = a + (b - a) * (1 - std::cos(std::numbers::pi * s)) / 2;
        const double jacobian = (b - a) * std::numbers::pi * std::sin(std::numbers::pi * s) / 2;
        f(x, weights[q] * jacobian);
    }
}

}  // namespace

void crowded_points(int count, double a, double b, std::vector<double>& nodes,
                    std::vector<double>& weights) {
    std::vector<double> s, w;
    gauss_legendre_rule(count, 0, 1, s, w);
    crowded_rule(a, b, s, w, [&](double x, double weight) {
        nodes.push_back(x);
        weights.push_back(weight);
    });
}

// The negated test also gives 0 for a level that is not a number. Otherwise the level must not be
// negative.
double SeparableMeasure::Series::at(double level) const {
    if (!(level < peak)) return 0;
    const double w = std::sqrt(std::log(peak / level));
    // Maps w from [0, widest_w] to [-1, 1]. Deeper levels are held at 1, where the series gives
    // the lobe's whole probability; outside the interval a polynomial of degree 64 would grow
    // wildly.
    return clenshaw(coefficients, std::min(1.0, 2 * w / widest_w - 1));
}

// Only the address of angular is kept, so it must outlive this object; radial is used up here, as
// its lobes go into the series.
SeparableMeasure::SeparableMeasure(const RadialFactor& radial, const AngularFactor& angular)
    : angular_(&angular) {
    for (const Lobe& lobe : radial.lobes()) {
        Series series;
        series.peak = lobe.peak_square;
        // The cumulative table gives the integral between the two ends as a difference, so a level
        // costs a bisection and no radial quadrature.
        series.coefficients = fitted_series(lobe.peak_square, [&](double level) {
            double from = 0, to = 0;
            radial.level_interval(lobe, level, from, to);
            return radial.cumulative(to) - radial.cumulative(from);
        });
        radial_.push_back(std::move(series));
    }
    if (angular.has_azimuth()) {
        // b = 2cos²ψ over ψ in [0, π/2] takes the values of b(φ) over a turn equally often.
        std::vector<double> nodes, weights;
        gauss_legendre_rule(azimuth_points, 0, 1, nodes, weights);
        for (const Series& f : radial_) {
            Series ring;
            // b reaches at most 2, so the ring is empty from twice the lobe's peak up.
            ring.peak = 2 * f.peak;
            ring.coefficients = fitted_series(ring.peak, [&](double level) {
                // Beyond this angle b·f.peak is below the level and the lobe adds nothing.
                // Stopping there puts the onset at an end of the rule, where its points crowd. For
                // level = f.peak the ratio is 1/2 and the edge is π/4.
                const double edge = std::acos(std::sqrt(std::min(1.0, level / ring.peak)));
                double sum = 0;
                crowded_rule(0, edge, nodes, weights, [&](double psi, double weight) {
                    const double b = 2 * std::cos(psi) * std::cos(psi);
                    sum += weight * b * f.at(level / b);
                });
                // Dividing by the range π/2 makes this a mean over φ. The mean of b is 1, so far
                // below the peak the ring tends to the lobe's whole probability.
                return sum * 2 / std::numbers::pi;
            });
            rings_.push_back(std::move(ring));
        }
    } else {
        rings_ = radial_;
    }
    double radial_peak = 0, angular_peak = 0;
    for (const Series& f : rings_) radial_peak = std::max(radial_peak, f.peak);
    for (const Lobe& lobe : angular.lobes())
        angular_peak = std::max(angular_peak, lobe.peak_square);
    // The rings' peaks already hold the factor 2 of b(φ), so it must not be applied again here.
    peak_ = radial_peak * angular_peak;
}

// Sums radial_ rather than rings_, so the level is one of R² alone and the angular factor plays no
// part.
double SeparableMeasure::radial_above(double level) const {
    double sum = 0;
    for (const Series& f : radial_) sum += f.at(level);
    return sum;
}

// Side 5, for example, is the falling side of lobe 2. A side of no width, as when the peak is at
// the lobe's start, gives an empty list, and the callers then add nothing for it.
std::vector<double> SeparableMeasure::side_cuts(std::size_t side, double level) const {
    auto square = [this](double theta) {
        const double v = angular_->value(theta);
        return v * v;
    };
    const Lobe& lobe = angular_->lobes()[side / 2];
    const bool rising = side % 2 == 0;
    const double from = rising ? lobe.start : lobe.peak, to = rising ? lobe.peak : lobe.end;
    if (!(to > from)) return {};
    // a(θ) is monotone on this side: the cuts where a ring sets in, by bisection.
    std::vector<double> cuts{from, to};
    for (const Series& ring : rings_) {
        // The ring shows where level/a(θ) is below its peak, that is where a(θ) exceeds this
        // onset.
        const double onset = level / ring.peak;
        // If the onset is not below the lobe's peak the ring never shows on this side; if the
        // side's lower end already reaches it, the ring shows all along. Neither case has a cut.
        if (!(onset < lobe.peak_square)) continue;
        if (square(rising ? from : to) >= onset) continue;
        double low = from, high = to;
        // On a rising side a value below the onset moves low up; on a falling side it moves high
        // down. The step limit ends the search should rounding stall the bracket.
        for (int step = 0; step < 100 && high - low > 1e-15; ++step) {
            const double mid = 0.5 * (low + high);
            ((square(mid) < onset) == rising ? low : high) = mid;
        }
        cuts.push_back(0.5 * (low + high));
    }
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

std::vector<double> SeparableMeasure::polar_cuts(double level) const {
    std::vector<double> cuts;
    for (std::size_t side = 0; side < 2 * angular_->lobes().size(); ++side)
        for (double cut : side_cuts(side, level)) cuts.push_back(cut);
    std::sort(cuts.begin(), cuts.end());
    // Cuts closer than this are one (a peak found at a lobe's end).
    constexpr double apart = 1e-9;
    // Neighbouring sides both list their common end, so repeats are usual. The list must be sorted
    // first, and the smallest cut of a close group is the one kept.
    cuts.erase(
        std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return b - a < apart; }),
        cuts.end());
    return cuts;
}

double SeparableMeasure::probability_above(double level,
                                           const numerics::ParallelFor& parallel_for) const {
    // Built once, on the first call, and then only read, so the pieces below can share it.
    static const auto rule = [] {
        std::pair<std::vector<double>, std::vector<double>> r;
        gauss_legendre_rule(polar_points, 0, 1, r.first, r.second);
        return r;
    }();
    auto square = [this](double theta) {
        const double v = angular_->value(theta);
        return v * v;
    };
    // Each side of each lobe of a(θ) on its own, summed in their order.
    const std::vector<Lobe>& lobes = angular_->lobes();
    // Each side writes its own slot and the slots are added in order afterwards, so the rounding
    // of the total doesn't depend on how the threads ran.
    std::vector<double> sums(2 * lobes.size(), 0.0);
    for_pieces(parallel_for, sums.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t side = first; side < last; ++side) {
            const std::vector<double> cuts = side_cuts(side, level);
            double total = 0;
            for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
                // Two rings may set in at the same angle and leave a piece of no width.
                if (!(cuts[c + 1] > cuts[c])) continue;
                crowded_rule(cuts[c], cuts[c + 1], rule.first, rule.second,
                             [&](double theta, double weight) {
                                 const double a = square(theta);
                                 // At a node of Θ the density is 0, and level/a would divide by
                                 // zero.
                                 if (!(a > 0)) return;
                                 double sum = 0;
                                 for (const Series& ring : rings_) sum += ring.at(level / a);
                                 // The rings are means over φ, so the factor 2π completes the
                                 // turn, and sin θ belongs to the solid angle.
                                 total += weight * std::sin(theta) * 2 * std::numbers::pi * a * sum;
                             });
            }
            sums[side] = total;
        }
    });
    double total = 0;
    for (double s : sums) total += s;
    return total;
}

SampledMeasure::SampledMeasure(const numerics::PreparedState& state, double extent, int largest_n,
                               int largest_l, int largest_order,
                               const numerics::ParallelFor& parallel_for) {
    // For n = 3, l = 2 and order 1 this gives 416 radii on 40 × 32 = 1280 rays, or 532480 samples
    // of about 2 MB.
    const int radial_count = 96 * largest_n + 128;
    const int polar_count = 24 + 8 * largest_l;
    const int azimuth_count = 16 + 16 * largest_order;
    radii_.resize(static_cast<std::size_t>(radial_count));
    for (int i = 0; i < radial_count; ++i) {
        // Equal steps in √r crowd the radii towards the nucleus. With extent 98 and 416 radii the
        // first gap is about 0.0006 and the last about 0.47.
        const double s = std::sqrt(extent) * i / (radial_count - 1);
        radii_[static_cast<std::size_t>(i)] = s * s;
    }
    std::vector<double> polar, polar_weights;
    gauss_legendre_rule(polar_count, 0, std::numbers::pi, polar, polar_weights);
    const std::size_t rays = polar.size() * static_cast<std::size_t>(azimuth_count);
    ray_weights_.resize(rays);
    samples_.resize(rays * radii_.size());
    std::vector<double> ray_peaks(rays, 0.0);
    for_pieces(parallel_for, rays, [&](std::size_t first, std::size_t last) {
        std::vector<double> x(radii_.size()), y(x.size()), z(x.size());
        std::vector<std::complex<double>> psi(x.size());
        for (std::size_t ray = first; ray < last; ++ray) {
            // Rays run through φ fastest: ray = i·azimuth_count + the step in φ. The samples of
            // one ray lie together, which probability_above and outer_radius rely on.
            const std::size_t i = ray / static_cast<std::size_t>(azimuth_count);
            const double phi = 2 * std::numbers::pi *
                               (static_cast<double>(ray % azimuth_count) + 0.5) / azimuth_count;
            const double theta = polar[i];
            // The solid angle of the ray; over all rays the weights add up to about 4π.
            ray_weights_[ray] =
                polar_weights[i] * std::sin(theta) * 2 * std::numbers::pi / azimuth_count;
            for (std::size_t k = 0; k < radii_.size(); ++k) {
                x[k] = radii_[k] * std::sin(theta) * std::cos(phi);
                y[k] = radii_[k] * std::sin(theta) * std::sin(phi);
                z[k] = radii_[k] * std::cos(theta);
            }
            numerics::state_values(state, x, y, z, psi);
            double peak = 0;
            for (std::size_t k = 0; k < radii_.size(); ++k) {
                const double f = std::norm(psi[k]);
                samples_[ray * radii_.size() + k] = static_cast<float>(f);
                peak = std::max(peak, f);
            }
            ray_peaks[ray] = peak;
        }
    });
    // The largest sample, which may lie a little under the true maximum of |ψ|² between the
    // samples.
    peak_ = *std::max_element(ray_peaks.begin(), ray_peaks.end());
}

double SampledMeasure::probability_above(double level,
                                         const numerics::ParallelFor& parallel_for) const {
    const std::size_t rays = ray_weights_.size(), count = radii_.size();
    std::vector<double> sums(rays, 0.0);
    for_pieces(parallel_for, rays, [&](std::size_t first, std::size_t last) {
        for (std::size_t ray = first; ray < last; ++ray) {
            const float* f = &samples_[ray * count];
            double sum = 0;
            for (std::size_t k = 0; k + 1 < count; ++k) {
                const double f0 = f[k], f1 = f[k + 1], r0 = radii_[k], r1 = radii_[k + 1];
                // An interval with both ends at or below the level adds nothing; one with both
                // above adds its whole trapezoid of f·r².
                const bool in0 = f0 > level, in1 = f1 > level;
                if (in0 && in1) {
                    sum += 0.5 * (f0 * r0 * r0 + f1 * r1 * r1) * (r1 - r0);
                } else if (in0 != in1) {
                    // The crossing by linear interpolation, the part above it by the trapezoid.
                    const double s = (level - f0) / (f1 - f0);
                    // Exactly one end is above the level, so f1 - f0 is not zero and s lies in [0,
                    // 1]. With f0 = 3, f1 = 1 and level 2, s is 0.5 and the crossing is midway.
                    const double rx = r0 + s * (r1 - r0);
                    if (in0)
                        sum += 0.5 * (f0 * r0 * r0 + level * rx * rx) * (rx - r0);
                    else
                        sum += 0.5 * (f1 * r1 * r1 + level * rx * rx) * (r1 - rx);
                }
            }
            sums[ray] = sum * ray_weights_[ray];
        }
    });
    double total = 0;
    for (double s : sums) total += s;
    return total;
}

// Scans each ray inwards from its outer end and stops at the best index so far, so last only
// grows.
double SampledMeasure::outer_radius(double level) const {
    const std::size_t count = radii_.size();
    std::size_t last = 0;
    for (std::size_t ray = 0; ray < ray_weights_.size(); ++ray)
        for (std::size_t k = count; k-- > last;)
            if (samples_[ray * count + k] > level) {
                last = k;
                break;
            }
    // The density crosses the level between this sample and the next, so the next radius is
    // returned, or the last one at the end of the ray. With no sample above the level the result
    // is radii_[1].
    return radii_[std::min(last + 1, count - 1)];
}

// Needs a < b. The x returned is the last point where f was evaluated.
double illinois_zero(const std::function<double(double)>& f, double a, double b, double fa,
                     double fb, double value_tolerance, double width) {
    int side = 0;
    double x = 0.5 * (a + b);
    for (int step = 0; step < 200; ++step) {
        x = (a * fb - b * fa) / (fb - fa);
        // Falls back to the midpoint when the secant's point is outside the bracket or not a
        // number.
        if (!(x > a && x < b)) x = 0.5 * (a + b);
        const double fx = f(x);
        if (std::fabs(fx) <= value_tolerance || b - a < width) break;
        // The end whose value shares the sign moves; the other's value is halved when the same
        // end moved last, so that the bracket closes from both sides.
        if ((fx > 0) == (fb > 0)) {
            b = x;
            fb = fx;
            // Halving the kept end's value pulls the next secant point towards it. On [0, 1] with
            // fa = 8 and fb = -1 the point is 0.89; with fa halved to 4 it would be 0.8.
            if (side == -1) fa /= 2;
            side = -1;
        } else {
            a = x;
            fa = fx;
            if (side == 1) fb /= 2;
            side = 1;
        }
    }
    return x;
}

double level_for_probability(double probability, double peak,
                             const std::function<double(double level)>& probability_above) {
    // The search covers levels from e^-120, about 8e-53, of the peak up to the peak, which must be
    // positive.
    const double a = std::log(peak) - 120, b = std::log(peak);
    const double fa = probability_above(std::exp(a)) - probability;
    // If even the lowest level encloses no more than the probability asked for, there is no sign
    // change to search, and that level is returned.
    if (fa <= 0) return std::exp(a);
    // Nothing lies above the peak, so the value at b is -probability without a call. The search
    // ends within 1e-10 in probability or 1e-13 in ln level.
    return std::exp(
        illinois_zero([&](double x) { return probability_above(std::exp(x)) - probability; }, a, b,
                      fa, -probability, 1e-10, 1e-13));
}

}  // namespace solids::detail
