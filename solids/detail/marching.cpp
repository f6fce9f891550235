// Marching tetrahedra over the cells of a spherical grid, each cell split into the six
// tetrahedra along its main diagonal (the same split in every cell, so that neighbouring cells
// cut their shared faces alike). A vertex is named by the edge it lies on, between the grid
// points' merged names; cells are handled a radial layer at a time on the threads, and the layers'
// sorted edge names joined in order, so that the mesh is the same on any number of threads.
#include "solids/detail/marching.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "solids/detail/threshold.h"

namespace solids::detail {

namespace {

using Vector = std::array<double, 3>;

Vector minus(const Vector& a, const Vector& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vector& a, const Vector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The six tetrahedra of a cell: corner c of a cell is the offset (c & 1, c >> 1 & 1, c >> 2 & 1)
// along (r, θ, φ); each tetrahedron walks from corner 0 to corner 7 along the axes in one order.
struct CellTetrahedron {
    std::array<std::uint8_t, 4> corners;
    bool right_handed;
};
constexpr std::array<CellTetrahedron, 6> cell_tetrahedra{{
    {{0, 1, 3, 7}, true},   // r, θ, φ
    {{0, 1, 5, 7}, false},  // r, φ, θ
    {{0, 2, 3, 7}, false},  // θ, r, φ
    {{0, 2, 6, 7}, true},   // θ, φ, r
    {{0, 4, 5, 7}, true},   // φ, r, θ
    {{0, 4, 6, 7}, false},  // φ, θ, r
}};

// The merged names of the grid's points: the nucleus 0, then a radial layer after another, each
// its north pole, its points off the axis, its south pole.
class PointNames {
  public:
    explicit PointNames(const SphericalGrid& grid)
        : polar_(grid.polar.size()),
          azimuth_(grid.azimuth.size()),
          layer_((polar_ - 2) * azimuth_ + 2) {}

    std::uint64_t name(std::size_t i, std::size_t j, std::size_t k) const {
        if (i == 0) return 0;
        const std::uint64_t base = 1 + (i - 1) * layer_;
        if (j == 0) return base;
        if (j == polar_ - 1) return base + layer_ - 1;
        return base + 1 + (j - 1) * azimuth_ + k;
    }
    std::uint64_t count(std::size_t radii) const { return 1 + (radii - 1) * layer_; }
    std::size_t layer_of(std::uint64_t name) const {
        return name == 0 ? 0 : static_cast<std::size_t>(1 + (name - 1) / layer_);
    }

    // The point of a name; a merged point's free angles are NaN.
    void decode(std::uint64_t name, const SphericalGrid& grid, SphericalPoint& point) const {
        const double unknown = std::nan("");
        if (name == 0) {
            point = {0, unknown, unknown};
            return;
        }
        const std::size_t i = layer_of(name);
        const std::uint64_t local = (name - 1) % layer_;
        point.r = grid.radii[i];
        if (local == 0 || local == layer_ - 1) {
            point.theta = local == 0 ? 0 : std::numbers::pi;
            point.phi = unknown;
            return;
        }
        point.theta = grid.polar[1 + static_cast<std::size_t>((local - 1) / azimuth_)];
        point.phi = grid.azimuth[static_cast<std::size_t>((local - 1) % azimuth_)];
    }

  private:
    std::size_t polar_, azimuth_;
    std::uint64_t layer_;
};

// The point where excess changes sign between a and b, along the straight path in (r, θ, φ).
SphericalPoint edge_vertex(SphericalPoint a, SphericalPoint b,
                           const std::function<double(double, double, double)>& excess) {
    // A merged point takes the angles of the other end, so that the path is the edge's own.
    if (std::isnan(a.theta)) a.theta = std::isnan(b.theta) ? 0 : b.theta;
    if (std::isnan(b.theta)) b.theta = a.theta;
    if (std::isnan(a.phi)) a.phi = std::isnan(b.phi) ? 0 : b.phi;
    if (std::isnan(b.phi)) b.phi = a.phi;
    double turn = b.phi - a.phi;
    if (turn > std::numbers::pi) turn -= 2 * std::numbers::pi;
    if (turn < -std::numbers::pi) turn += 2 * std::numbers::pi;
    auto at = [&](double s) {
        return SphericalPoint{a.r + s * (b.r - a.r), a.theta + s * (b.theta - a.theta),
                              a.phi + s * turn};
    };
    auto f = [&](double s) {
        const SphericalPoint p = at(s);
        return excess(p.r, p.theta, p.phi);
    };
    const double f0 = f(0), f1 = f(1);
    const double s = (f0 > 0) == (f1 > 0) ? 0.5 : illinois_zero(f, 0, 1, f0, f1, 0, 1e-9);
    SphericalPoint p = at(s);
    if (p.phi < 0) p.phi += 2 * std::numbers::pi;
    if (p.phi >= 2 * std::numbers::pi) p.phi -= 2 * std::numbers::pi;
    return p;
}

}  // namespace

TetrahedronTable derive_tetrahedron_table() {
    const std::array<Vector, 4> corner{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    TetrahedronTable table;
    for (unsigned inside = 0; inside < 16; ++inside) {
        std::vector<std::uint8_t> in, out;
        for (std::uint8_t c = 0; c < 4; ++c) (inside >> c & 1 ? in : out).push_back(c);
        std::vector<TetrahedronTriangle> triangles;
        if (in.size() == 1 || in.size() == 3) {
            // One corner alone on its side: a triangle on its three edges.
            const bool alone_inside = in.size() == 1;
            const std::uint8_t alone = alone_inside ? in[0] : out[0];
            const std::vector<std::uint8_t>& others = alone_inside ? out : in;
            TetrahedronTriangle t;
            for (std::size_t k = 0; k < 3; ++k)
                t[k] = alone_inside ? TetrahedronEdge{alone, others[k]}
                                    : TetrahedronEdge{others[k], alone};
            triangles.push_back(t);
        } else if (in.size() == 2) {
            // The quadrilateral (a c, a d, b d, b c) around the tetrahedron, in two triangles.
            const TetrahedronEdge ac{in[0], out[0]}, ad{in[0], out[1]}, bd{in[1], out[1]},
                bc{in[1], out[0]};
            triangles.push_back({ac, ad, bd});
            triangles.push_back({ac, bd, bc});
        }
        // Turned so that the normal by the right-hand rule points from inside to outside.
        Vector inner{0, 0, 0}, outer{0, 0, 0};
        for (std::uint8_t c : in)
            for (int a = 0; a < 3; ++a) inner[a] += corner[c][a] / in.size();
        for (std::uint8_t c : out)
            for (int a = 0; a < 3; ++a) outer[a] += corner[c][a] / out.size();
        for (TetrahedronTriangle& t : triangles) {
            std::array<Vector, 3> p;
            for (std::size_t k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    p[k][a] = 0.5 * (corner[t[k][0]][a] + corner[t[k][1]][a]);
            if (dot(cross(minus(p[1], p[0]), minus(p[2], p[0])), minus(outer, inner)) < 0)
                std::swap(t[1], t[2]);
        }
        table[inside] = std::move(triangles);
    }
    return table;
}

GridSurface march_tetrahedra(const SphericalGrid& grid, const std::vector<std::uint8_t>& inside,
                             const std::function<double(double, double, double)>& excess,
                             const numerics::ParallelFor& parallel_for) {
    static const TetrahedronTable table = derive_tetrahedron_table();
    const std::size_t nr = grid.radii.size(), nt = grid.polar.size(), np = grid.azimuth.size();
    GridSurface surface;
    if (nr < 2 || nt < 3 || np < 3) return surface;
    const PointNames names(grid);
    const std::uint64_t name_count = names.count(nr);
    auto edge_name = [name_count](std::uint64_t a, std::uint64_t b) {
        return a < b ? a * name_count + b : b * name_count + a;
    };
    // Each radial layer of cells: its triangles as edge names, and its sorted edge names without
    // those of its outer sphere, which the next layer holds.
    const std::size_t layers = nr - 1;
    std::vector<std::vector<std::uint64_t>> corners(layers), edges(layers);
    for_pieces(parallel_for, layers, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            std::vector<std::uint64_t>& out = corners[i];
            for (std::size_t j = 0; j + 1 < nt; ++j)
                for (std::size_t k = 0; k < np; ++k) {
                    std::array<std::uint64_t, 8> name;
                    unsigned bits = 0;
                    for (unsigned c = 0; c < 8; ++c) {
                        const std::size_t ci = i + (c & 1), cj = j + (c >> 1 & 1),
                                          ck = (k + (c >> 2 & 1)) % np;
                        name[c] = names.name(ci, cj, ck);
                        bits |= (inside[(ci * nt + cj) * np + ck] ? 1u : 0u) << c;
                    }
                    if (bits == 0 || bits == 255) continue;
                    for (const CellTetrahedron& tet : cell_tetrahedra) {
                        unsigned tet_case = 0;
                        for (unsigned c = 0; c < 4; ++c)
                            tet_case |= (bits >> tet.corners[c] & 1) << c;
                        for (const TetrahedronTriangle& t : table[tet_case]) {
                            std::array<std::uint64_t, 3> e;
                            for (std::size_t v = 0; v < 3; ++v)
                                e[v] = edge_name(name[tet.corners[t[v][0]]],
                                                 name[tet.corners[t[v][1]]]);
                            if (e[0] == e[1] || e[1] == e[2] || e[0] == e[2]) continue;
                            if (!tet.right_handed) std::swap(e[1], e[2]);
                            out.insert(out.end(), e.begin(), e.end());
                        }
                    }
                }
            std::vector<std::uint64_t>& own = edges[i];
            own = out;
            std::sort(own.begin(), own.end());
            own.erase(std::unique(own.begin(), own.end()), own.end());
            if (i + 1 < layers)
                std::erase_if(own,
                              [&](std::uint64_t e) { return names.layer_of(e / name_count) > i; });
        }
    });
    std::vector<std::size_t> offsets(layers + 1, 0);
    for (std::size_t i = 0; i < layers; ++i) offsets[i + 1] = offsets[i] + edges[i].size();
    surface.vertices.resize(offsets.back());
    std::vector<std::size_t> triangle_offsets(layers + 1, 0);
    for (std::size_t i = 0; i < layers; ++i)
        triangle_offsets[i + 1] = triangle_offsets[i] + corners[i].size();
    surface.indices.resize(triangle_offsets.back());
    for_pieces(parallel_for, layers, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            for (std::size_t v = 0; v < edges[i].size(); ++v) {
                const std::uint64_t e = edges[i][v];
                SphericalPoint a, b;
                names.decode(e / name_count, grid, a);
                names.decode(e % name_count, grid, b);
                surface.vertices[offsets[i] + v] = edge_vertex(a, b, excess);
            }
        }
    });
    for_pieces(parallel_for, layers, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            for (std::size_t c = 0; c < corners[i].size(); ++c) {
                const std::uint64_t e = corners[i][c];
                const std::size_t owner =
                    names.layer_of(e / name_count) > i && i + 1 < layers ? i + 1 : i;
                const std::vector<std::uint64_t>& list = edges[owner];
                const auto at = std::lower_bound(list.begin(), list.end(), e) - list.begin();
                surface.indices[triangle_offsets[i] + c] =
                    static_cast<std::uint32_t>(offsets[owner] + static_cast<std::size_t>(at));
            }
    });
    return surface;
}

}  // namespace solids::detail

namespace solids::detail {

RevolvedSurface revolve_contours(const std::vector<double>& radii, const std::vector<double>& polar,
                                 const std::vector<std::uint8_t>& inside,
                                 const std::function<double(double, double)>& excess,
                                 int azimuth_count, const numerics::ParallelFor& parallel_for) {
    RevolvedSurface result;
    const std::size_t nr = radii.size(), nt = polar.size();
    if (nr < 2 || nt < 2 || azimuth_count < 3) return result;
    // The points of the half-plane, the nucleus merged into one.
    auto name = [nt](std::size_t i, std::size_t j) -> std::uint64_t {
        return i == 0 ? 0 : 1 + (i - 1) * nt + j;
    };
    const std::uint64_t names = 1 + (nr - 1) * nt;
    auto edge_name = [names](std::uint64_t a, std::uint64_t b) {
        return a < b ? a * names + b : b * names + a;
    };
    // The segments, each with the inside on the side that makes (dθ, -dr) point outward.
    struct Segment {
        std::uint64_t from, to;
    };
    std::vector<Segment> segments;
    for (std::size_t i = 0; i + 1 < nr; ++i)
        for (std::size_t j = 0; j + 1 < nt; ++j) {
            const std::array<std::array<std::size_t, 2>, 4> corner{
                {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}};
            for (const std::array<int, 3>& t : {std::array<int, 3>{0, 1, 2}, {0, 2, 3}}) {
                std::array<bool, 3> in;
                for (std::size_t k = 0; k < 3; ++k) {
                    const auto& c = corner[static_cast<std::size_t>(t[k])];
                    in[k] = inside[c[0] * nt + c[1]] != 0;
                }
                if (in[0] == in[1] && in[1] == in[2]) continue;
                // The corner alone on its side, and the two edges from it.
                const std::size_t alone = in[0] == in[1] ? 2 : in[0] == in[2] ? 1 : 0;
                const std::size_t p = (alone + 1) % 3, q = (alone + 2) % 3;
                auto point = [&](std::size_t k) { return corner[static_cast<std::size_t>(t[k])]; };
                const std::uint64_t ea = edge_name(name(point(alone)[0], point(alone)[1]),
                                                   name(point(p)[0], point(p)[1]));
                const std::uint64_t eb = edge_name(name(point(alone)[0], point(alone)[1]),
                                                   name(point(q)[0], point(q)[1]));
                if (ea == eb) continue;
                // In index space the segment runs between the edges' midpoints.
                auto mid = [&](std::size_t k) {
                    return std::array<double, 2>{
                        0.5 * static_cast<double>(point(alone)[0] + point(k)[0]),
                        0.5 * static_cast<double>(point(alone)[1] + point(k)[1])};
                };
                const std::array<double, 2> a = mid(p), b = mid(q);
                const double dr = b[0] - a[0], dt = b[1] - a[1];
                // Outward: from the inside corner(s) to the outside one(s).
                const double sign = in[alone] ? 1.0 : -1.0;
                const std::array<double, 2> out{
                    sign * (0.5 * (a[0] + b[0]) - static_cast<double>(point(alone)[0])),
                    sign * (0.5 * (a[1] + b[1]) - static_cast<double>(point(alone)[1]))};
                if (dt * out[0] - dr * out[1] > 0)
                    segments.push_back({ea, eb});
                else
                    segments.push_back({eb, ea});
            }
        }
    // The contour's points, in the order of their edges' names.
    std::vector<std::uint64_t> keys;
    for (const Segment& s : segments) {
        keys.push_back(s.from);
        keys.push_back(s.to);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    auto decode = [&](std::uint64_t n, SphericalPoint& point) {
        if (n == 0) {
            point = {0, std::nan(""), 0};
            return;
        }
        point = {radii[1 + (n - 1) / nt], polar[(n - 1) % nt], 0};
    };
    result.contour.resize(keys.size());
    result.on_axis.resize(keys.size());
    for_pieces(parallel_for, keys.size(), [&](std::size_t first_key, std::size_t last_key) {
        for (std::size_t v = first_key; v < last_key; ++v) {
            SphericalPoint a, b;
            decode(keys[v] / names, a);
            decode(keys[v] % names, b);
            if (std::isnan(a.theta)) a.theta = b.theta;
            auto f = [&](double s) {
                return excess(a.r + s * (b.r - a.r), a.theta + s * (b.theta - a.theta));
            };
            const double f0 = f(0), f1 = f(1);
            const double s = (f0 > 0) == (f1 > 0) ? 0.5 : illinois_zero(f, 0, 1, f0, f1, 0, 1e-12);
            result.contour[v] = {a.r + s * (b.r - a.r), a.theta + s * (b.theta - a.theta), 0};
            // An edge along the axis keeps its point on the axis.
            result.on_axis[v] = a.theta == b.theta && (a.theta == 0 || b.theta == polar.back());
        }
    });
    auto index_of = [&](std::uint64_t key) {
        return static_cast<std::size_t>(std::lower_bound(keys.begin(), keys.end(), key) -
                                        keys.begin());
    };
    // Each contour point's vertices: one on the axis, else a ring.
    const auto rings = static_cast<std::size_t>(azimuth_count);
    std::vector<std::uint32_t> first(keys.size() + 1, 0);
    for (std::size_t v = 0; v < keys.size(); ++v)
        first[v + 1] = first[v] + static_cast<std::uint32_t>(result.on_axis[v] ? 1 : rings);
    GridSurface& surface = result.surface;
    surface.vertices.resize(first.back());
    result.contour_of.resize(first.back());
    for_pieces(parallel_for, keys.size(), [&](std::size_t first_key, std::size_t last_key) {
        for (std::size_t v = first_key; v < last_key; ++v)
            for (std::uint32_t k = 0; k < first[v + 1] - first[v]; ++k) {
                SphericalPoint p = result.contour[v];
                p.phi = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(rings);
                surface.vertices[first[v] + k] = p;
                result.contour_of[first[v] + k] = static_cast<std::uint32_t>(v);
            }
    });
    // Each segment's triangles: two a step, one where an end is on the axis.
    std::vector<std::size_t> ends(segments.size()), starts(segments.size() + 1, 0);
    for (std::size_t g = 0; g < segments.size(); ++g) {
        const std::size_t a = index_of(segments[g].from), b = index_of(segments[g].to);
        ends[g] = a << 32 | b;
        const int per_step = result.on_axis[a] && result.on_axis[b]             ? 0
                             : result.on_axis[a] != 0 || result.on_axis[b] != 0 ? 1
                                                                                : 2;
        starts[g + 1] = starts[g] + 3 * rings * static_cast<std::size_t>(per_step);
    }
    surface.indices.resize(starts.back());
    for_pieces(parallel_for, segments.size(),
               [&](std::size_t first_segment, std::size_t last_segment) {
                   for (std::size_t g = first_segment; g < last_segment; ++g) {
                       const std::size_t a = ends[g] >> 32, b = ends[g] & 0xFFFFFFFFu;
                       std::uint32_t* out = surface.indices.data() + starts[g];
                       if (starts[g + 1] == starts[g]) continue;
                       auto at = [&](std::size_t v, std::size_t ring) {
                           return result.on_axis[v] ? first[v]
                                                    : first[v] + static_cast<std::uint32_t>(ring);
                       };
                       for (std::size_t k = 0; k < rings; ++k) {
                           const std::size_t k1 = (k + 1) % rings;
                           const std::uint32_t ak = at(a, k), bk = at(b, k), bk1 = at(b, k1),
                                               ak1 = at(a, k1);
                           if (bk != bk1) {
                               *out++ = ak;
                               *out++ = bk;
                               *out++ = bk1;
                           }
                           if (ak != ak1) {
                               *out++ = ak;
                               *out++ = bk1;
                               *out++ = ak1;
                           }
                       }
                   }
               });
    return result;
}

}  // namespace solids::detail
