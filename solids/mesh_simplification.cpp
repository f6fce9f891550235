// The simplification of meshes to a budget of triangles, piece by piece through meshoptimizer,
// every shell kept closed, of its kind and apart from the others; and the count of the pieces.
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>

#include "solids/detail/mesh_checks.h"
#include "solids/mesh_files.h"

namespace solids {

namespace {

using detail::mesh_problem;
using detail::minus;
using detail::Vector;

// The Euler characteristic (vertices - edges + faces) of triangles that close up: every edge in
// exactly two of them, once each way (so that they also agree on which side is out), none with a
// corner twice; nothing when they do not.
std::optional<long> closed_characteristic(const std::vector<std::uint32_t>& indices) {
    std::vector<std::uint64_t> edges;
    edges.reserve(indices.size());
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const std::uint64_t from = indices[t + corner], to = indices[t + (corner + 1) % 3];
            if (from == to) return std::nullopt;
            edges.push_back(from << 32 | to);
        }
    std::sort(edges.begin(), edges.end());
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) return std::nullopt;
    for (std::uint64_t edge : edges)
        if (!std::binary_search(edges.begin(), edges.end(), edge << 32 | edge >> 32))
            return std::nullopt;
    std::vector<std::uint32_t> vertices = indices;
    std::sort(vertices.begin(), vertices.end());
    const auto vertex_count = std::unique(vertices.begin(), vertices.end()) - vertices.begin();
    return long(vertex_count) - long(edges.size() / 2) + long(indices.size() / 3);
}

// A connected piece of the mesh: its triangles over the welded vertices, and the Euler
// characteristic of a closed one (a shell: 2 for a sphere, 0 for a torus).
struct Piece {
    std::vector<std::uint32_t> indices{};
    std::optional<long> characteristic{};

    std::size_t triangles() const { return indices.size() / 3; }
    // The fewest triangles that make a closed surface of its kind: 2 (v - c) for the fewest
    // vertices v = (7 + sqrt(49 - 24 c)) / 2 that triangulate it (4 for a sphere, 14 for a
    // torus); for an open piece a tetrahedron's 4 too. A piece of fewer stays as it is.
    std::size_t least_triangles() const {
        std::size_t least = 4;
        if (characteristic && *characteristic < 2) {
            const long c = *characteristic;
            const auto vertices = long(std::ceil((7 + std::sqrt(49.0 - 24.0 * double(c))) / 2));
            least = std::size_t(2 * (vertices - c));
        }
        return std::min(triangles(), least);
    }
};

// The triangles over one vertex at each place: to the pieces and to the simplifier a seam where
// the mesh repeats a vertex (for the end of a revolution) is then no border. Triangles with two
// corners at one place are left out: they have no area, and they take each of their edges once
// each way, so the surface stays as closed as it was.
std::vector<std::uint32_t> welded_indices(const Mesh& mesh) {
    std::vector<std::uint32_t> welded(mesh.indices.size());
    meshopt_generateShadowIndexBuffer(welded.data(), mesh.indices.data(), mesh.indices.size(),
                                      mesh.positions.data(), mesh.positions.size(), sizeof(Point3),
                                      sizeof(Point3));
    std::size_t kept = 0;
    for (std::size_t t = 0; t < welded.size(); t += 3) {
        const std::uint32_t a = welded[t], b = welded[t + 1], c = welded[t + 2];
        if (a == b || b == c || c == a) continue;
        welded[kept++] = a, welded[kept++] = b, welded[kept++] = c;
    }
    welded.resize(kept);
    return welded;
}

// The pieces in the order of their first triangles.
std::vector<Piece> connected_pieces(const std::vector<std::uint32_t>& indices,
                                    std::size_t vertex_count) {
    std::vector<std::uint32_t> parent(vertex_count);
    std::iota(parent.begin(), parent.end(), 0u);
    auto root = [&parent](std::uint32_t v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (std::size_t corner = 1; corner < 3; ++corner)
            parent[root(indices[t + corner])] = root(indices[t]);
    std::vector<std::int64_t> piece_of_root(vertex_count, -1);
    std::vector<Piece> pieces;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        std::int64_t& piece = piece_of_root[root(indices[t])];
        if (piece < 0) piece = std::int64_t(pieces.size()), pieces.emplace_back();
        pieces[std::size_t(piece)].indices.insert(pieces[std::size_t(piece)].indices.end(),
                                                  indices.begin() + std::ptrdiff_t(t),
                                                  indices.begin() + std::ptrdiff_t(t + 3));
    }
    for (Piece& piece : pieces) piece.characteristic = closed_characteristic(piece.indices);
    return pieces;
}

// The budget shared over the pieces: each its floor, the rest by the triangles it has beyond that,
// never more than it has. The budget covers the floors.
std::vector<std::size_t> shares(const std::vector<Piece>& pieces,
                                const std::vector<std::size_t>& floors, std::size_t budget) {
    std::size_t least = 0, beyond = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        least += floors[i];
        beyond += pieces[i].triangles() - floors[i];
    }
    const long double spare = static_cast<long double>(budget - least);
    std::vector<std::size_t> targets(pieces.size(), 0);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::size_t own_beyond = pieces[i].triangles() - floors[i];
        const std::size_t extra =
            beyond == 0 ? 0 : static_cast<std::size_t>(spare * own_beyond / beyond);
        targets[i] = floors[i] + std::min(extra, own_beyond);
    }
    return targets;
}

// The sign of the volume of the tetrahedron a, b, c, d (positive when d lies on the side of a,
// b, c that their order turns towards), in double from the floats.
double orientation(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    const Vector u = minus(b, a), v = minus(c, a), w = minus(d, a);
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
           u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// Whether the segment pq passes through the inside of the triangle abc.
bool segment_crosses(const Point3& p, const Point3& q, const Point3& a, const Point3& b,
                     const Point3& c) {
    const double at_p = orientation(a, b, c, p), at_q = orientation(a, b, c, q);
    if (!((at_p > 0 && at_q < 0) || (at_p < 0 && at_q > 0))) return false;
    const double ab = orientation(p, q, a, b), bc = orientation(p, q, b, c),
                 ca = orientation(p, q, c, a);
    return (ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0);
}

// The pairs of triangles (by their numbers) of which one passes through the other, away from
// where they meet: simplified too far, a surface can fold through itself, or two shells a node
// apart cross, which a print cannot have. The triangles are put in the cells of a grid twice
// their mean edge, and those sharing a cell tested; pairs that skip says need not be.
std::vector<std::pair<std::size_t, std::size_t>> crossing_triangles(
    const std::vector<Point3>& positions, const std::vector<std::uint32_t>& indices,
    const std::function<bool(std::size_t, std::size_t)>& skip) {
    std::vector<std::pair<std::size_t, std::size_t>> crossings;
    const std::size_t count = indices.size() / 3;
    double edges = 0;
    Point3 low = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::max()};
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const Point3& p = positions[indices[k]];
        const Vector d = minus(p, positions[indices[k % 3 == 2 ? k - 2 : k + 1]]);
        edges += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int axis = 0; axis < 3; ++axis) low[axis] = std::min(low[axis], p[axis]);
    }
    if (count == 0 || !(edges > 0)) return crossings;
    const double cell = 2 * edges / double(indices.size());
    // Each triangle in every cell its bounding box touches, as (cell, triangle), sorted by cell.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> in_cells;
    for (std::size_t t = 0; t < count; ++t) {
        std::array<std::uint64_t, 3> from{}, to{};
        for (int axis = 0; axis < 3; ++axis) {
            double least = std::numeric_limits<double>::max(), most = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const double x = (double(positions[indices[3 * t + k]][axis]) - low[axis]) / cell;
                least = std::min(least, x), most = std::max(most, x);
            }
            // 2^21 cells an axis; a sliver longer than that is put in its end cells.
            from[axis] = std::min<std::uint64_t>(std::uint64_t(least), (1u << 21) - 1);
            to[axis] = std::min<std::uint64_t>(std::uint64_t(most), (1u << 21) - 1);
        }
        for (std::uint64_t x = from[0]; x <= to[0]; ++x)
            for (std::uint64_t y = from[1]; y <= to[1]; ++y)
                for (std::uint64_t z = from[2]; z <= to[2]; ++z)
                    in_cells.emplace_back(x << 42 | y << 21 | z, std::uint32_t(t));
    }
    std::sort(in_cells.begin(), in_cells.end());
    auto corner = [&](std::size_t t, std::size_t k) -> const Point3& {
        return positions[indices[3 * t + k % 3]];
    };
    auto cross = [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < 3; ++k)
            if (segment_crosses(corner(a, k), corner(a, k + 1), corner(b, 0), corner(b, 1),
                                corner(b, 2)) ||
                segment_crosses(corner(b, k), corner(b, k + 1), corner(a, 0), corner(a, 1),
                                corner(a, 2)))
                return true;
        return false;
    };
    for (std::size_t first = 0; first < in_cells.size();) {
        std::size_t end = first;
        while (end < in_cells.size() && in_cells[end].first == in_cells[first].first) ++end;
        for (std::size_t i = first; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j) {
                const std::size_t a = in_cells[i].second, b = in_cells[j].second;
                if (skip(a, b)) continue;
                // Triangles that meet at a corner touch there; a fold there leaves the surface
                // open, which its own check sees.
                bool meet = false;
                for (std::size_t k = 0; k < 9; ++k)
                    meet = meet || indices[3 * a + k / 3] == indices[3 * b + k % 3];
                if (!meet && cross(a, b)) crossings.emplace_back(a, b);
            }
        first = end;
    }
    return crossings;
}

// Which pieces pass through another.
std::vector<bool> crossing_pieces(const Mesh& mesh,
                                  const std::vector<std::vector<std::uint32_t>>& pieces) {
    std::vector<std::uint32_t> indices, piece_of;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        indices.insert(indices.end(), pieces[i].begin(), pieces[i].end());
        piece_of.insert(piece_of.end(), pieces[i].size() / 3, std::uint32_t(i));
    }
    std::vector<bool> crossing(pieces.size(), false);
    // Within a piece the simplifier can leave small folds, where a few triangles lie over their
    // neighbours; those are not looked for.
    const auto same_piece = [&piece_of](std::size_t a, std::size_t b) {
        return piece_of[a] == piece_of[b];
    };
    for (const auto& [a, b] : crossing_triangles(mesh.positions, indices, same_piece))
        crossing[piece_of[a]] = crossing[piece_of[b]] = true;
    return crossing;
}

// The vertices where triangles do not close up into a surface: the ends of an edge that is not
// in exactly one triangle each way, the corners of a triangle with a corner twice, and a vertex
// where the triangles around it make more than one fan (two sheets touching at a point).
std::vector<std::uint32_t> unclosed_vertices(const std::vector<std::uint32_t>& indices) {
    // Each corner as (vertex, next corner, corner before), sorted: the fan around a vertex.
    std::vector<std::array<std::uint32_t, 3>> corners;
    corners.reserve(indices.size());
    for (std::size_t t = 0; t < indices.size(); t += 3)
        for (std::size_t k = 0; k < 3; ++k)
            corners.push_back({indices[t + k], indices[t + (k + 1) % 3], indices[t + (k + 2) % 3]});
    std::sort(corners.begin(), corners.end());
    auto find = [&corners](std::uint32_t from, std::uint32_t to) {
        const auto at = std::lower_bound(corners.begin(), corners.end(), std::array{from, to, 0u});
        return at != corners.end() && (*at)[0] == from && (*at)[1] == to ? at : corners.end();
    };
    std::vector<std::uint32_t> bad;
    for (auto fan = corners.begin(); fan != corners.end();) {
        const std::uint32_t v = (*fan)[0];
        auto fan_end = fan;
        bool closed = true;
        for (; fan_end != corners.end() && (*fan_end)[0] == v; ++fan_end) {
            const auto [from, to, before] = *fan_end;
            const bool twice = fan_end + 1 != corners.end() && (*(fan_end + 1))[0] == v &&
                               (*(fan_end + 1))[1] == to;
            if (from == to || to == before || twice || find(to, from) == corners.end()) {
                closed = false;
                bad.push_back(to);
            }
        }
        // Around a vertex of a closed surface the corners follow one another in one cycle.
        if (closed) {
            const auto size = std::size_t(fan_end - fan);
            std::size_t steps = 0;
            std::uint32_t next = (*fan)[1];
            bool cycled = false;
            while (steps < size && !cycled) {
                const auto at = find(v, next);
                if (at == corners.end()) break;
                next = (*at)[2];
                ++steps;
                cycled = next == (*fan)[1];
            }
            closed = cycled && steps == size;
        }
        if (!closed) bad.push_back(v);
        fan = fan_end;
    }
    std::sort(bad.begin(), bad.end());
    bad.erase(std::unique(bad.begin(), bad.end()), bad.end());
    return bad;
}

// The triangles less the fins the simplifier leaves where it folds the surface onto itself: two
// triangles over the same three corners, facing apart. Taking both away takes each of their
// edges once each way, so the surface around stays closed.
std::vector<std::uint32_t> without_fins(const std::vector<std::uint32_t>& indices) {
    // Each triangle by its corners in order, with whether its order turns them the other way.
    std::vector<std::pair<std::array<std::uint32_t, 3>, std::size_t>> by_corners;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        std::array<std::uint32_t, 3> corners{indices[t], indices[t + 1], indices[t + 2]};
        std::sort(corners.begin(), corners.end());
        by_corners.emplace_back(corners, t);
    }
    std::sort(by_corners.begin(), by_corners.end());
    // Whether the triangle at t runs through its corners in their sorted order's turn.
    auto turn = [&indices](std::size_t t) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        return (a < b) + (b < c) + (c < a) == 2;
    };
    std::vector<bool> dropped(indices.size() / 3, false);
    for (std::size_t k = 0; k + 1 < by_corners.size(); ++k) {
        const bool pair =
            by_corners[k].first == by_corners[k + 1].first &&
            (k + 2 == by_corners.size() || by_corners[k + 2].first != by_corners[k].first) &&
            (k == 0 || by_corners[k - 1].first != by_corners[k].first);
        if (pair && turn(by_corners[k].second) != turn(by_corners[k + 1].second))
            dropped[by_corners[k].second / 3] = dropped[by_corners[k + 1].second / 3] = true;
    }
    std::vector<std::uint32_t> kept;
    kept.reserve(indices.size());
    for (std::size_t t = 0; t < indices.size(); t += 3)
        if (!dropped[t / 3]) kept.insert(kept.end(), &indices[t], &indices[t + 3]);
    return kept;
}

// The piece simplified to at most target triangles where the simplifier can, a border (where it
// has one) kept in place. A closed piece stays closed and of its kind (a torus stays a torus):
// where the simplifier leaves it open or pinched, the piece's own triangles around those places
// are kept as they were, the border to them locked, and the rest simplified again; the piece
// then keeps more triangles than the target.
std::vector<std::uint32_t> simplified_piece(const Piece& piece, const Mesh& mesh,
                                            std::size_t target) {
    if (target >= piece.triangles()) return piece.indices;
    // The piece over vertices of its own, so that the simplifier's work is the piece's size.
    std::vector<std::uint32_t> used = piece.indices;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<Point3> positions(used.size());
    for (std::size_t v = 0; v < used.size(); ++v) positions[v] = mesh.positions[used[v]];
    std::vector<std::uint32_t> local(piece.indices.size());
    for (std::size_t k = 0; k < local.size(); ++k)
        local[k] = std::uint32_t(std::lower_bound(used.begin(), used.end(), piece.indices[k]) -
                                 used.begin());
    auto global = [&used](std::vector<std::uint32_t> indices) {
        for (std::uint32_t& index : indices) index = used[index];
        return indices;
    };

    // The triangles around each vertex of the piece, for growing the places kept ring by ring.
    std::vector<std::uint32_t> first_around(used.size() + 1, 0), around(local.size());
    for (std::uint32_t v : local) ++first_around[v + 1];
    std::partial_sum(first_around.begin(), first_around.end(), first_around.begin());
    {
        std::vector<std::uint32_t> filled(first_around.begin(), first_around.end() - 1);
        for (std::size_t k = 0; k < local.size(); ++k)
            around[filled[local[k]]++] = std::uint32_t(k / 3);
    }

    std::vector<bool> kept_vertex(used.size(), false);
    std::vector<std::uint32_t> free, kept, simplified(local.size()), frontier;
    // Each round keeps the piece's triangles within twice as many rings of the places the round
    // before left open or pinched. Where the piece closed up but not as its kind (a torus too
    // coarse at its target fills in), the next round keeps nothing and aims a quarter higher.
    std::size_t target_now = target;
    std::size_t rings = 1;
    while (kept.size() < local.size() && target_now < piece.triangles()) {
        free.clear(), kept.clear();
        for (std::size_t t = 0; t < local.size(); t += 3) {
            const bool keep =
                kept_vertex[local[t]] || kept_vertex[local[t + 1]] || kept_vertex[local[t + 2]];
            (keep ? kept : free).insert((keep ? kept : free).end(), &local[t], &local[t + 3]);
        }
        const std::size_t aim = target_now > kept.size() / 3 + 4 ? target_now - kept.size() / 3 : 4;
        // No bound on the error: the budget decides how far the piece is simplified.
        constexpr float any_error = 1e10f;
        std::vector<std::uint32_t> result = free;
        if (3 * aim < free.size()) {
            const std::size_t count = meshopt_simplify(
                simplified.data(), free.data(), free.size(), positions[0].data(), positions.size(),
                sizeof(Point3), 3 * aim, any_error, meshopt_SimplifyLockBorder, nullptr);
            result = without_fins({simplified.begin(), simplified.begin() + std::ptrdiff_t(count)});
        }
        result.insert(result.end(), kept.begin(), kept.end());
        if (!piece.characteristic) return result.empty() ? piece.indices : global(result);
        if (closed_characteristic(result) == piece.characteristic) return global(result);

        frontier = unclosed_vertices(result);
        if (frontier.empty()) {
            target_now += target_now / 4 + 1;
            std::fill(kept_vertex.begin(), kept_vertex.end(), false);
            rings = 1;
            continue;
        }
        for (std::uint32_t v : frontier) kept_vertex[v] = true;
        for (std::size_t ring = 0; ring < rings && !frontier.empty(); ++ring) {
            std::vector<std::uint32_t> next;
            for (std::uint32_t v : frontier)
                for (std::uint32_t k = first_around[v]; k < first_around[v + 1]; ++k)
                    for (std::size_t corner = 0; corner < 3; ++corner) {
                        const std::uint32_t w = local[3 * std::size_t(around[k]) + corner];
                        if (!kept_vertex[w]) kept_vertex[w] = true, next.push_back(w);
                    }
            frontier = std::move(next);
        }
        rings *= 2;
    }
    return piece.indices;
}

std::string pieces_named(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " separate piece" : " separate pieces");
}

// The pieces' triangles as one mesh over the vertices they use, each with its normal and colour:
// the triangles in the vertex cache's order, the vertices in the order the triangles use them.
Mesh assembled(const Mesh& mesh, const std::vector<std::vector<std::uint32_t>>& pieces) {
    std::vector<std::uint32_t> indices;
    for (const auto& piece : pieces) indices.insert(indices.end(), piece.begin(), piece.end());
    std::vector<std::uint32_t> ordered(indices.size());
    meshopt_optimizeVertexCache(ordered.data(), indices.data(), indices.size(),
                                mesh.positions.size());
    std::vector<std::uint32_t> remap(mesh.positions.size());
    const std::size_t kept = meshopt_optimizeVertexFetchRemap(remap.data(), ordered.data(),
                                                              ordered.size(), remap.size());
    Mesh out;
    out.positions.resize(kept);
    out.normals.resize(mesh.normals.empty() ? 0 : kept);
    out.colours.resize(mesh.colours.empty() ? 0 : kept);
    for (std::size_t v = 0; v < remap.size(); ++v) {
        if (remap[v] == ~0u) continue;
        out.positions[remap[v]] = mesh.positions[v];
        if (!out.normals.empty()) out.normals[remap[v]] = mesh.normals[v];
        if (!out.colours.empty()) out.colours[remap[v]] = mesh.colours[v];
    }
    out.indices.resize(ordered.size());
    for (std::size_t k = 0; k < ordered.size(); ++k) out.indices[k] = remap[ordered[k]];
    return out;
}

}  // namespace

MeshPieces mesh_pieces(const Mesh& mesh) {
    if (!mesh_problem(mesh).empty()) return {};
    MeshPieces counted;
    for (const Piece& piece : connected_pieces(welded_indices(mesh), mesh.positions.size())) {
        ++counted.pieces;
        counted.closed += piece.characteristic.has_value();
    }
    return counted;
}

Mesh simplified_mesh(const Mesh& mesh, std::size_t max_triangles, std::string& error) {
    return simplified_mesh(mesh, max_triangles, error,
                           [](std::size_t count, const std::function<void(std::size_t)>& task) {
                               for (std::size_t i = 0; i < count; ++i) task(i);
                           });
}

Mesh simplified_mesh(const Mesh& mesh, std::size_t max_triangles, std::string& error,
                     const numerics::ParallelFor& parallel_for) {
    error.clear();
    if (const std::string problem = mesh_problem(mesh); !problem.empty()) {
        error = "cannot simplify the mesh: " + problem;
        return mesh;
    }
    if (mesh.triangle_count() <= max_triangles) return mesh;
    std::vector<Piece> pieces = connected_pieces(welded_indices(mesh), mesh.positions.size());
    std::size_t needed = 0;
    for (const Piece& piece : pieces) needed += piece.least_triangles();
    if (max_triangles < needed) {
        error = "a budget of " + std::to_string(max_triangles) + " triangles is below the " +
                std::to_string(needed) + " that the mesh's " + pieces_named(pieces.size()) +
                " need to stay closed";
        return mesh;
    }

    // Each piece gets a share of the budget by its size above a floor, at first the least it
    // needs. A piece the simplifier cannot bring down to its share keeps what it reached as its
    // floor; pieces that cross get twice the triangles they had as theirs; and the budget is
    // shared again, a few times over.
    std::vector<std::size_t> floors(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) floors[i] = pieces[i].least_triangles();
    std::vector<std::vector<std::uint32_t>> results(pieces.size());
    std::vector<bool> again(pieces.size(), true);
    for (int round = 0; round < 8; ++round) {
        const std::vector<std::size_t> targets = shares(pieces, floors, max_triangles);
        parallel_for(pieces.size(), [&](std::size_t i) {
            if (again[i] || results[i].size() / 3 > targets[i])
                results[i] = simplified_piece(pieces[i], mesh, targets[i]);
        });
        std::fill(again.begin(), again.end(), false);
        bool over = false;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (results[i].size() / 3 > targets[i]) floors[i] = results[i].size() / 3, over = true;
        if (!over) {
            const std::vector<bool> crossing = crossing_pieces(mesh, results);
            if (std::find(crossing.begin(), crossing.end(), true) == crossing.end())
                return assembled(mesh, results);
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (crossing[i]) {
                    floors[i] = std::min(pieces[i].triangles(), 2 * results[i].size() / 3);
                    again[i] = true;
                }
        }
        if (std::accumulate(floors.begin(), floors.end(), std::size_t(0)) > max_triangles) break;
    }
    std::size_t reached = 0;
    for (const auto& result : results) reached += result.size() / 3;
    const std::size_t needed_now = std::accumulate(floors.begin(), floors.end(), std::size_t(0));
    error = "the mesh cannot be simplified to " + std::to_string(max_triangles) +
            " triangles with its " + pieces_named(pieces.size()) + " closed and apart: " +
            (needed_now > max_triangles ? "they need at least " + std::to_string(needed_now)
                                        : "the simplifier keeps " + std::to_string(reached));
    return mesh;
}

}  // namespace solids
