// The surface of a state: its threshold from the exact density, a spherical grid whose steps
// follow the lobes of the state (nodes and peaks of R, Θ and cos|m|φ among the grid's points, so
// that every lobe above the threshold shows and every node parts two shells), marching tetrahedra
// on it, normals from the gradient, colours from ψ, and the enclosed probability by rays.
#include "solids/isosurface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <numeric>
#include <thread>

#include "solids/detail/enclosed.h"
#include "solids/detail/marching.h"
#include "solids/detail/profiles.h"
#include "solids/detail/threshold.h"

namespace solids {

namespace {

using detail::AngularFactor;
using detail::Lobe;
using detail::RadialFactor;
using detail::SphericalGrid;
using detail::SphericalPoint;

// Plain threads for a round of tasks, taken one after another from a shared counter.
numerics::ParallelFor plain_threads(unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    return [threads](std::size_t count, const std::function<void(std::size_t)>& task) {
        if (count == 0) return;
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < count; i = next++) task(i);
        };
        std::vector<std::thread> pool;
        const std::size_t helpers = std::min<std::size_t>(threads, count) - 1;
        for (std::size_t t = 0; t < helpers; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    };
}

// An even number of steps near total / parts, at least least.
int steps_a_lobe(int total, std::size_t parts, int least) {
    const int steps = static_cast<int>(std::lround(total / static_cast<double>(parts) / 2)) * 2;
    return std::max(least, steps);
}

// The points of lobes one after another: each lobe's start, steps / 2 even steps up to its peak
// and as many down to its end (all of them down from a peak at its start), the last end last.
std::vector<double> lobe_points(const std::vector<Lobe>& lobes, int steps) {
    std::vector<double> points;
    for (const Lobe& lobe : lobes) {
        const int up = lobe.peak > lobe.start ? steps / 2 : 0;
        const int down = lobe.end > lobe.peak ? steps - up : 0;
        for (int k = 0; k < up; ++k)
            points.push_back(lobe.start + (lobe.peak - lobe.start) * k / up);
        if (up == 0) points.push_back(lobe.start);
        for (int k = up == 0 ? 1 : 0; k < down; ++k)
            points.push_back(lobe.peak + (lobe.end - lobe.peak) * k / down);
    }
    points.push_back(lobes.back().end);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::array<double, 3> cartesian(const SphericalPoint& p) {
    const double s = std::sin(p.theta);
    return {p.r * s * std::cos(p.phi), p.r * s * std::sin(p.phi), p.r * std::cos(p.theta)};
}

// The outward unit normal from the gradient of ln |ψ|² in spherical components.
Point3 outward(const SphericalPoint& p, double d_r, double d_theta, double d_phi) {
    const double st = std::sin(p.theta), ct = std::cos(p.theta), sp = std::sin(p.phi),
                 cp = std::cos(p.phi);
    const double gt = p.r > 0 ? d_theta / p.r : 0;
    const double gp = p.r > 0 && st > 1e-12 ? d_phi / (p.r * st) : 0;
    double g[3] = {d_r * st * cp + gt * ct * cp - gp * sp, d_r * st * sp + gt * ct * sp + gp * cp,
                   d_r * ct - gt * st};
    double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (!(length > 0) || !std::isfinite(length)) {
        g[0] = -st * cp;
        g[1] = -st * sp;
        g[2] = -ct;
        length = 1;
    }
    return {static_cast<float>(-g[0] / length), static_cast<float>(-g[1] / length),
            static_cast<float>(-g[2] / length)};
}

std::uint32_t vertex_colour(std::complex<double> psi, SurfaceColour colour) {
    if (colour == SurfaceColour::phase) return phase_colour(std::arg(psi));
    const double sign = psi.real() != 0 ? psi.real() : psi.imag();
    return sign >= 0 ? positive_colour : negative_colour;
}

// The state with its charge set aside (built for hydrogen and scaled after), its coefficients
// normalised and terms of coefficient 0 left out.
numerics::ComplexState hydrogen_state(const numerics::ComplexState& state) {
    numerics::ComplexState s = state;
    s.nuclear_charge = 1;
    std::erase_if(s.terms, [](const numerics::ComplexTerm& t) { return t.coefficient == 0.0; });
    numerics::normalise_complex_coefficients(s.terms);
    return s;
}

// What a surface needs of its state: its threshold, grid and field.
struct SurfacePlan {
    double level = 0;
    // A surface of revolution (|ψ|² free of φ): its contour on grid.radii × grid.polar, turned
    // in grid.azimuth's count of steps; else marching tetrahedra on the whole grid.
    bool revolved = false;
    int order = 0;  // m, by which ψ turns its phase about z
    std::function<double(double, double)> contour_excess{};
    SphericalGrid grid{};
    std::vector<std::uint8_t> inside{};
    std::function<double(double, double, double)> excess{};
    // The normal at a vertex.
    std::function<Point3(const SphericalPoint&)> normal{};
    detail::RayIntegral ray_integral{};
    detail::RayCount rays{};
};

void plan_eigenstate(const numerics::ComplexTerm& term, numerics::Basis basis, double probability,
                     const numerics::ParallelFor& parallel_for, SurfacePlan& plan) {
    auto radial = std::make_shared<const RadialFactor>(term.n, term.l);
    auto angular = std::make_shared<const AngularFactor>(term.l, term.m, basis);
    const detail::SeparableMeasure measure(*radial, *angular);
    plan.level = detail::level_for_probability(probability, measure.peak(), [&](double level) {
        return measure.probability_above(level, parallel_for);
    });
    double angular_peak = 0;
    for (const Lobe& lobe : angular->lobes())
        angular_peak = std::max(angular_peak, lobe.peak_square);
    if (angular->has_azimuth()) angular_peak *= 2;
    // The grid ends just beyond where R² times the largest angular factor falls below the level.
    const double edge = radial->outer_radius(plan.level / angular_peak) * 1.02 + 0.01;
    std::vector<Lobe> radial_lobes;
    for (const Lobe& lobe : radial->lobes()) {
        if (lobe.start >= edge) break;
        radial_lobes.push_back(lobe);
        radial_lobes.back().end = std::min(lobe.end, std::max(edge, lobe.peak));
    }
    const int order = angular->order();
    plan.revolved = !angular->has_azimuth();
    plan.order = term.m;
    // A contour costs little: its steps can be fine, so that it keeps the lobes' cross-sections
    // round; the marched grid's steps are coarser.
    const int least = plan.revolved ? 16 : 12;
    plan.grid.radii = lobe_points(
        radial_lobes, steps_a_lobe(plan.revolved ? 240 : 120, radial_lobes.size(), least));
    plan.grid.polar = lobe_points(
        angular->lobes(), steps_a_lobe(plan.revolved ? 120 : 108, angular->lobes().size(), least));
    if (angular->has_azimuth()) {
        // Peaks and nodes of cos|m|φ (sin|m|φ) fall on the steps; about 256 of them, so that the
        // small lobes of a large |m| keep their probability within 1e-3.
        const int steps = steps_a_lobe(256, static_cast<std::size_t>(2 * order), 8);
        const int count = 2 * order * steps;
        for (int k = 0; k < count; ++k)
            plan.grid.azimuth.push_back(2 * std::numbers::pi * k / count);
    } else {
        // 96 rings: a ring's polygon then falls short of its circle's area by 7e-4, within the
        // enclosed probability's bound even for 50 shells.
        const int count = 96;
        for (int k = 0; k < count; ++k)
            plan.grid.azimuth.push_back(2 * std::numbers::pi * k / count);
    }
    const std::size_t nr = plan.grid.radii.size(), nt = plan.grid.polar.size(),
                      np = plan.grid.azimuth.size();
    std::vector<double> radial_square(nr), angular_square(nt * np);
    for (std::size_t i = 0; i < nr; ++i) {
        const double v = radial->value(plan.grid.radii[i]);
        radial_square[i] = v * v;
    }
    for (std::size_t j = 0; j < nt; ++j) {
        const double v = angular->value(plan.grid.polar[j]);
        for (std::size_t k = 0; k < np; ++k)
            angular_square[j * np + k] = (v * v) * angular->azimuthal(plan.grid.azimuth[k]);
    }
    const double level = plan.level;
    // The plan's functions share the factors.
    const std::shared_ptr<const RadialFactor>& r_factor = radial;
    const std::shared_ptr<const AngularFactor>& a_factor = angular;
    if (plan.revolved) {
        plan.inside.resize(nr * nt);
        for (std::size_t i = 0; i < nr; ++i)
            for (std::size_t j = 0; j < nt; ++j)
                plan.inside[i * nt + j] = radial_square[i] * angular_square[j * np] > level;
        plan.contour_excess = [r_factor, a_factor, level](double r, double theta) {
            const double v = r_factor->value(r), a = a_factor->value(theta);
            return (v * v) * ((a * a) * a_factor->azimuthal(0)) - level;
        };
    } else {
        plan.inside.resize(nr * nt * np);
        for (std::size_t i = 0; i < nr; ++i)
            for (std::size_t jk = 0; jk < nt * np; ++jk)
                plan.inside[i * nt * np + jk] = radial_square[i] * angular_square[jk] > level;
    }
    plan.excess = [r_factor, a_factor, level](double r, double theta, double phi) {
        const double v = r_factor->value(r), a = a_factor->value(theta);
        return (v * v) * ((a * a) * a_factor->azimuthal(phi)) - level;
    };
    plan.normal = [r_factor, a_factor](const SphericalPoint& p) {
        double v = 0, slope = 0;
        r_factor->value_and_slope(p.r, v, slope);
        return outward(p, v != 0 ? 2 * slope / v : 0, a_factor->log_square_slope(p.theta),
                       a_factor->log_azimuthal_slope(p.phi));
    };
    plan.ray_integral = [r_factor, a_factor](const std::array<double, 3>& u, double from,
                                             double to) {
        const double theta = std::acos(std::clamp(u[2], -1.0, 1.0)), phi = std::atan2(u[1], u[0]);
        const double a = a_factor->value(theta);
        return (a * a) * a_factor->azimuthal(phi) *
               (r_factor->cumulative(to) - r_factor->cumulative(from));
    };
    // Rays enough for the lobes of Θ and the rims of the shells they graze.
    plan.rays.polar = std::clamp(40 * (term.l + 1), 256, 1024);
    plan.rays.polar_cuts = measure.polar_cuts(plan.level);
    // Rays enough across each lobe of cos|m|φ, whose rims they cross at varying φ.
    plan.rays.azimuth = angular->has_azimuth() ? std::clamp(128 * order, 256, 1024) : 32;
}

void plan_superposition(const numerics::ComplexState& state, double probability,
                        const numerics::ParallelFor& parallel_for, SurfacePlan& plan) {
    auto prepared = std::make_shared<const numerics::PreparedState>(numerics::prepare_state(state));
    int largest_n = 1, largest_l = 0, largest_order = 0;
    for (const numerics::ComplexTerm& t : state.terms) {
        largest_n = std::max<int>(largest_n, t.n);
        largest_l = std::max<int>(largest_l, t.l);
        largest_order = std::max(largest_order, std::abs(t.m));
    }
    const double extent = 2.0 * largest_n * largest_n + 20.0 * largest_n + 20;
    const detail::SampledMeasure measure(*prepared, extent, largest_n, largest_l, largest_order,
                                         parallel_for);
    plan.level = detail::level_for_probability(probability, measure.peak(), [&](double level) {
        return measure.probability_above(level, parallel_for);
    });
    const double edge = measure.outer_radius(plan.level) * 1.15 + 0.5;
    const int nr = 32 * largest_n + 64, nt = 25 + 12 * largest_l, np = 48 + 16 * largest_order;
    for (int i = 0; i < nr; ++i) {
        const double s = static_cast<double>(i) / (nr - 1);
        plan.grid.radii.push_back(edge * s * s);
    }
    for (int j = 0; j < nt; ++j) plan.grid.polar.push_back(std::numbers::pi * j / (nt - 1));
    for (int k = 0; k < np; ++k) plan.grid.azimuth.push_back(2 * std::numbers::pi * k / np);
    const auto unr = static_cast<std::size_t>(nr), layer = static_cast<std::size_t>(nt * np);
    plan.inside.resize(unr * layer);
    const double level = plan.level;
    const std::shared_ptr<const numerics::PreparedState>& s = prepared;
    detail::for_pieces(parallel_for, unr, [&](std::size_t first, std::size_t last) {
        std::vector<double> x(layer), y(layer), z(layer);
        std::vector<std::complex<double>> psi(layer);
        for (std::size_t i = first; i < last; ++i) {
            for (std::size_t jk = 0; jk < layer; ++jk) {
                const auto p = cartesian(
                    {plan.grid.radii[i], plan.grid.polar[jk / np], plan.grid.azimuth[jk % np]});
                x[jk] = p[0];
                y[jk] = p[1];
                z[jk] = p[2];
            }
            numerics::state_values(*s, x, y, z, psi);
            for (std::size_t jk = 0; jk < layer; ++jk)
                plan.inside[i * layer + jk] = std::norm(psi[jk]) > level;
        }
    });
    auto density = [s](const std::array<double, 3>& p) {
        return std::norm(numerics::state_value(*s, p[0], p[1], p[2]));
    };
    plan.excess = [density, level](double r, double theta, double phi) {
        return density(cartesian({r, theta, phi})) - level;
    };
    plan.normal = [density](const SphericalPoint& p) {
        const std::array<double, 3> c = cartesian(p);
        const double h = 1e-5 * (1 + p.r);
        double g[3];
        for (int a = 0; a < 3; ++a) {
            std::array<double, 3> plus = c, minus = c;
            plus[a] += h;
            minus[a] -= h;
            g[a] = density(plus) - density(minus);
        }
        const double length = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        if (!(length > 0)) return outward(p, -1, 0, 0);
        return Point3{static_cast<float>(-g[0] / length), static_cast<float>(-g[1] / length),
                      static_cast<float>(-g[2] / length)};
    };
    // The radial waves of the terms run about evenly in √r, with at most n - l nodes out to the
    // extent: ten-point Gauss–Legendre on pieces of an eighth of the largest n's spacing in √r.
    const double root_step = std::sqrt(extent) / (8.0 * largest_n + 8);
    plan.ray_integral = [density, root_step](const std::array<double, 3>& u, double from,
                                             double to) {
        static const auto rule = [] {
            std::pair<std::vector<double>, std::vector<double>> r;
            detail::gauss_legendre_rule(10, 0, 1, r.first, r.second);
            return r;
        }();
        const double s0 = std::sqrt(from), s1 = std::sqrt(to);
        const int pieces = std::max(1, static_cast<int>(std::ceil((s1 - s0) / root_step)));
        double sum = 0;
        for (int k = 0; k < pieces; ++k) {
            const double a = s0 + (s1 - s0) * k / pieces, b = s0 + (s1 - s0) * (k + 1) / pieces;
            for (std::size_t q = 0; q < rule.first.size(); ++q) {
                // r = s², dr = 2s ds.
                const double s = a + (b - a) * rule.first[q], r = s * s;
                sum += rule.second[q] * (b - a) * 2 * s * density({r * u[0], r * u[1], r * u[2]}) *
                       r * r;
            }
        }
        return sum;
    };
    plan.rays.polar = std::max(256, 24 * (largest_l + 1));
    plan.rays.azimuth = std::clamp(64 * (largest_order + 1), 128, 512);
}

void marched_mesh(const SurfacePlan& plan, const numerics::PreparedState& prepared,
                  SurfaceColour colour, const numerics::ParallelFor& parallel_for, Mesh& mesh) {
    const detail::GridSurface grid_surface =
        detail::march_tetrahedra(plan.grid, plan.inside, plan.excess, parallel_for);
    const std::size_t count = grid_surface.vertices.size();
    mesh.positions.resize(count);
    mesh.normals.resize(count);
    mesh.colours.resize(count);
    detail::for_pieces(parallel_for, count, [&](std::size_t first, std::size_t last) {
        for (std::size_t v = first; v < last; ++v) {
            const SphericalPoint& p = grid_surface.vertices[v];
            const std::array<double, 3> c = cartesian(p);
            mesh.positions[v] = {static_cast<float>(c[0]), static_cast<float>(c[1]),
                                 static_cast<float>(c[2])};
            mesh.normals[v] = plan.normal(p);
            mesh.colours[v] =
                vertex_colour(numerics::state_value(prepared, c[0], c[1], c[2]), colour);
        }
    });
    mesh.indices = grid_surface.indices;
}

// The contour's normals and ψ at φ = 0, turned about z to each ring's vertex: ψ turns by e^(imφ).
void revolved_mesh(const SurfacePlan& plan, const numerics::PreparedState& prepared,
                   SurfaceColour colour, const numerics::ParallelFor& parallel_for, Mesh& mesh) {
    const detail::RevolvedSurface revolved =
        detail::revolve_contours(plan.grid.radii, plan.grid.polar, plan.inside, plan.contour_excess,
                                 static_cast<int>(plan.grid.azimuth.size()), parallel_for);
    const std::size_t points = revolved.contour.size();
    std::vector<Point3> normals(points);
    std::vector<std::complex<double>> psi(points);
    detail::for_pieces(parallel_for, points, [&](std::size_t first, std::size_t last) {
        for (std::size_t v = first; v < last; ++v) {
            const SphericalPoint& p = revolved.contour[v];
            normals[v] = plan.normal(p);
            const std::array<double, 3> c = cartesian(p);
            psi[v] = numerics::state_value(prepared, c[0], c[1], c[2]);
        }
    });
    const std::size_t count = revolved.surface.vertices.size();
    mesh.positions.resize(count);
    mesh.normals.resize(count);
    mesh.colours.resize(count);
    detail::for_pieces(parallel_for, count, [&](std::size_t first, std::size_t last) {
        for (std::size_t v = first; v < last; ++v) {
            const SphericalPoint& p = revolved.surface.vertices[v];
            const std::uint32_t c = revolved.contour_of[v];
            const std::array<double, 3> x = cartesian(p);
            mesh.positions[v] = {static_cast<float>(x[0]), static_cast<float>(x[1]),
                                 static_cast<float>(x[2])};
            const double cp = std::cos(p.phi), sp = std::sin(p.phi);
            const Point3& n = normals[c];
            mesh.normals[v] = {static_cast<float>(cp * n[0] - sp * n[1]),
                               static_cast<float>(sp * n[0] + cp * n[1]), n[2]};
            mesh.colours[v] = vertex_colour(psi[c] * std::polar(1.0, plan.order * p.phi), colour);
        }
    });
    mesh.indices = revolved.surface.indices;
}

}  // namespace

int count_shells(const Mesh& mesh) {
    std::vector<std::uint32_t> parent(mesh.positions.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&](std::uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    std::vector<bool> used(parent.size(), false);
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            used[mesh.indices[t + k]] = true;
            const std::uint32_t a = root(mesh.indices[t + k]),
                                b = root(mesh.indices[t + (k + 1) % 3]);
            if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    int shells = 0;
    for (std::uint32_t v = 0; v < parent.size(); ++v)
        if (used[v] && root(v) == v) ++shells;
    return shells;
}

double probability_above(const numerics::ComplexState& state, double level) {
    const numerics::ComplexState s = hydrogen_state(state);
    const double z3 = std::pow(static_cast<double>(state.nuclear_charge), 3);
    if (s.terms.size() == 1) {
        const numerics::ComplexTerm& t = s.terms.front();
        const RadialFactor radial(t.n, t.l);
        const AngularFactor angular(t.l, t.m, s.basis);
        return detail::SeparableMeasure(radial, angular).probability_above(level / z3, {});
    }
    int largest_n = 1, largest_l = 0, largest_order = 0;
    for (const numerics::ComplexTerm& t : s.terms) {
        largest_n = std::max<int>(largest_n, t.n);
        largest_l = std::max<int>(largest_l, t.l);
        largest_order = std::max(largest_order, std::abs(t.m));
    }
    const numerics::PreparedState prepared = numerics::prepare_state(s);
    const detail::SampledMeasure measure(prepared,
                                         2.0 * largest_n * largest_n + 20.0 * largest_n + 20,
                                         largest_n, largest_l, largest_order, {});
    return measure.probability_above(level / z3, {});
}

Surface isosurface(const numerics::ComplexState& state, const SurfaceChoices& choices,
                   std::string& error) {
    error.clear();
    if (!(choices.probability > 0 && choices.probability < 1)) {
        error = "the probability enclosed must lie strictly between 0 and 1";
        return {};
    }
    if (numerics::state_fault(state).kind != numerics::StateFault::Kind::none) {
        error = "the state is not valid";
        return {};
    }
    const numerics::ParallelFor parallel_for =
        choices.parallel_for ? choices.parallel_for : plain_threads(choices.threads);
    const numerics::ComplexState s = hydrogen_state(state);
    SurfacePlan plan;
    if (s.terms.size() == 1)
        plan_eigenstate(s.terms.front(), s.basis, choices.probability, parallel_for, plan);
    else
        plan_superposition(s, choices.probability, parallel_for, plan);
    Surface surface;
    Mesh& mesh = surface.mesh;
    const numerics::PreparedState prepared = numerics::prepare_state(s);
    if (plan.revolved)
        revolved_mesh(plan, prepared, choices.colour, parallel_for, mesh);
    else
        marched_mesh(plan, prepared, choices.colour, parallel_for, mesh);
    surface.shells = count_shells(mesh);
    surface.enclosed =
        detail::enclosed_probability(mesh, plan.ray_integral, plan.rays, parallel_for);
    // An ion is hydrogen shrunk by Z, its density raised by Z³.
    const double z = state.nuclear_charge;
    if (z != 1)
        for (Point3& p : mesh.positions)
            for (float& x : p) x = static_cast<float>(x / z);
    surface.threshold = plan.level * z * z * z;
    return surface;
}

}  // namespace solids
