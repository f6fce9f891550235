// The rays are found from the triangles: each triangle is tested against the rays whose directions
// lie near its own, so that the work grows with the triangles and the rays, not their product.
#include "solids/detail/enclosed.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "solids/detail/threshold.h"

namespace solids::detail {

namespace {

using Vector = std::array<double, 3>;

Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vector& a, const Vector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A triangle prepared for many rays from the nucleus.
struct Target {
    Vector p0, e1, e2;
    explicit Target(const std::array<Vector, 3>& p)
        : p0(p[0]),
          e1{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]},
          e2{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]} {}

    // Where the ray along direction meets the triangle, or a negative distance.
    double hit(const Vector& direction) const {
        const Vector q = cross(direction, e2);
        const double det = dot(e1, q);
        if (det == 0) return -1;
        const double inverse = 1 / det;
        const Vector s{-p0[0], -p0[1], -p0[2]};
        const double u = dot(s, q) * inverse;
        if (u < 0 || u > 1) return -1;
        const Vector sq = cross(s, e1);
        const double v = dot(direction, sq) * inverse;
        if (v < 0 || u + v > 1) return -1;
        return dot(e2, sq) * inverse;
    }
};

struct Hit {
    std::uint32_t ray;
    double distance;
};

}  // namespace

double enclosed_probability(const Mesh& mesh, const RayIntegral& integral, RayCount rays,
                            const numerics::ParallelFor& parallel_for) {
    const double pi = std::numbers::pi;
    std::vector<double> polar, polar_weights;
    // Pieces of at least 16 rays each, up to 2048 rays; with more cuts than that, the mesh's
    // rims, which lie near but not at the cuts, are better met by rays evenly spread.
    constexpr int least_each = 16, most_crowded = 2048;
    const auto cut_pieces = static_cast<int>(rays.polar_cuts.size()) - 1;
    if (cut_pieces < 1 || cut_pieces * least_each > most_crowded) {
        gauss_legendre_rule(rays.polar, 0, pi, polar, polar_weights);
    } else {
        const int each = std::max(least_each, rays.polar / cut_pieces);
        for (std::size_t c = 0; c + 1 < rays.polar_cuts.size(); ++c)
            crowded_points(each, rays.polar_cuts[c], rays.polar_cuts[c + 1], polar, polar_weights);
    }
    const auto na = static_cast<std::size_t>(rays.azimuth);
    // An offset of the azimuths that no grid of simple fractions of the turn shares.
    constexpr double azimuth_offset = 0.3819660112501051;
    auto azimuth = [&](std::size_t j) {
        return 2 * pi * (static_cast<double>(j) + azimuth_offset) / static_cast<double>(na);
    };
    std::vector<Vector> directions(polar.size() * na);
    for (std::size_t ray = 0; ray < directions.size(); ++ray) {
        const double theta = polar[ray / na], phi = azimuth(ray % na);
        directions[ray] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                           std::cos(theta)};
    }
    const std::size_t triangles = mesh.triangle_count();
    constexpr std::size_t pieces = 64;
    // Each vertex's direction from the nucleus, as polar angle and azimuth.
    std::vector<std::array<double, 2>> angles(mesh.positions.size());
    for_pieces(parallel_for, angles.size(), [&](std::size_t first, std::size_t last) {
        for (std::size_t v = first; v < last; ++v) {
            const Vector p{mesh.positions[v][0], mesh.positions[v][1], mesh.positions[v][2]};
            const double r = std::sqrt(dot(p, p));
            angles[v] = {r > 0 ? std::acos(std::clamp(p[2] / r, -1.0, 1.0)) : 0,
                         std::atan2(p[1], p[0])};
        }
    });
    std::vector<std::vector<Hit>> hits(pieces);
    auto piece_hits = [&](std::size_t piece) {
        std::vector<Hit>& out = hits[piece];
        for (std::size_t t = triangles * piece / pieces; t < triangles * (piece + 1) / pieces;
             ++t) {
            std::array<Vector, 3> p;
            std::array<double, 3> theta, phi;
            double largest_gap = 0;
            for (std::size_t v = 0; v < 3; ++v) {
                const std::uint32_t index = mesh.indices[3 * t + v];
                const Point3& q = mesh.positions[index];
                p[v] = {q[0], q[1], q[2]};
                theta[v] = angles[index][0];
                phi[v] = angles[index][1];
            }
            for (std::size_t v = 0; v < 3; ++v) {
                const Vector& a = p[v];
                const Vector& b = p[(v + 1) % 3];
                const double ra = std::sqrt(dot(a, a)), rb = std::sqrt(dot(b, b));
                if (ra == 0 || rb == 0) {
                    largest_gap = pi;
                    continue;
                }
                largest_gap =
                    std::max(largest_gap, std::acos(std::clamp(dot(a, b) / (ra * rb), -1.0, 1.0)));
            }
            // Away from the poles the azimuth runs monotonously along each side (a great circle),
            // and the polar angle bows out of the corners' range by at most L²/(8 sin θ) for a
            // side of angle L; near a pole, or around it, every azimuth is a candidate.
            double low = *std::min_element(theta.begin(), theta.end());
            double high = *std::max_element(theta.begin(), theta.end());
            const double sin_least = std::min(std::sin(low), std::sin(high));
            const Target target(p);
            bool all_around = target.hit({0, 0, 1}) > 0 || target.hit({0, 0, -1}) > 0 ||
                              largest_gap > 0.5 || sin_least < 0.05;
            const double pad =
                all_around ? largest_gap : largest_gap * largest_gap / (8 * sin_least) + 1e-9;
            low -= pad;
            high += pad;
            double phi_low = phi[0], phi_high = phi[0];
            for (std::size_t v = 1; v < 3; ++v) {
                double d = phi[v] - phi[0];
                if (d > pi) d -= 2 * pi;
                if (d < -pi) d += 2 * pi;
                phi_low = std::min(phi_low, phi[0] + d);
                phi_high = std::max(phi_high, phi[0] + d);
            }
            phi_low -= 1e-9;
            phi_high += 1e-9;
            if (phi_high - phi_low > pi) all_around = true;
            const auto i0 = static_cast<std::size_t>(
                std::lower_bound(polar.begin(), polar.end(), low) - polar.begin());
            const auto i1 = static_cast<std::size_t>(
                std::upper_bound(polar.begin(), polar.end(), high) - polar.begin());
            for (std::size_t i = i0; i < i1; ++i) {
                auto test = [&](std::size_t j) {
                    const std::size_t ray = i * na + j;
                    const double d = target.hit(directions[ray]);
                    if (d > 0) out.push_back({static_cast<std::uint32_t>(ray), d});
                };
                if (all_around) {
                    for (std::size_t j = 0; j < na; ++j) test(j);
                    continue;
                }
                const double step = 2 * pi / static_cast<double>(na);
                const auto j0 = static_cast<long>(std::ceil(phi_low / step - azimuth_offset));
                const auto j1 = static_cast<long>(std::floor(phi_high / step - azimuth_offset));
                for (long j = j0; j <= j1; ++j) {
                    const long wrapped = ((j % static_cast<long>(na)) + static_cast<long>(na)) %
                                         static_cast<long>(na);
                    test(static_cast<std::size_t>(wrapped));
                }
            }
        }
    };
    if (parallel_for)
        parallel_for(pieces, piece_hits);
    else
        for (std::size_t piece = 0; piece < pieces; ++piece) piece_hits(piece);
    // The hits of each ray together, by counting.
    const std::size_t ray_count = polar.size() * na;
    std::vector<std::size_t> starts(ray_count + 1, 0);
    for (const std::vector<Hit>& piece : hits)
        for (const Hit& h : piece) ++starts[h.ray + 1];
    for (std::size_t ray = 0; ray < ray_count; ++ray) starts[ray + 1] += starts[ray];
    std::vector<double> distances(starts.back());
    {
        std::vector<std::size_t> fill(starts.begin(), starts.end() - 1);
        for (const std::vector<Hit>& piece : hits)
            for (const Hit& h : piece) distances[fill[h.ray]++] = h.distance;
    }
    std::vector<double> sums(ray_count, 0.0);
    for_pieces(parallel_for, ray_count, [&](std::size_t first, std::size_t last) {
        std::vector<double> along;
        for (std::size_t ray = first; ray < last; ++ray) {
            along.assign(distances.begin() + static_cast<std::ptrdiff_t>(starts[ray]),
                         distances.begin() + static_cast<std::ptrdiff_t>(starts[ray + 1]));
            std::sort(along.begin(), along.end());
            // An odd count starts inside: the nucleus is within the surface.
            if (along.size() % 2 == 1) along.insert(along.begin(), 0.0);
            const Vector& u = directions[ray];
            double sum = 0;
            for (std::size_t k = 0; k + 1 < along.size(); k += 2)
                sum += integral(u, along[k], along[k + 1]);
            sums[ray] = sum * polar_weights[ray / na] * std::sin(polar[ray / na]) * 2 * pi /
                        static_cast<double>(na);
        }
    });
    double total = 0;
    for (double s : sums) total += s;
    return total;
}

}  // namespace solids::detail
