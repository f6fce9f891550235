// Marching tetrahedra on a tensor grid in (r, θ, φ): the table derived from first principles, and
// the level surface of a field on the grid as a closed mesh, the grid's points on the z axis and
// at the nucleus merged into one point each and the φ seam periodic.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "numerics/tables.h"

namespace solids::detail {

// A triangle of a tetrahedron's case: each corner on the edge between two of the tetrahedron's
// corners (0 to 3), inside corner first.
using TetrahedronEdge = std::array<std::uint8_t, 2>;
using TetrahedronTriangle = std::array<TetrahedronEdge, 3>;

// The triangles of each of the 16 cases (bit k set: corner k inside), for a tetrahedron whose
// corners 1 - 0, 2 - 0, 3 - 0 are right-handed, counter-clockwise seen from outside (from where
// the field is below the level).
using TetrahedronTable = std::array<std::vector<TetrahedronTriangle>, 16>;

// Derives the table: the edges whose ends differ in the case, one triangle about a corner alone
// on its side, two across the quadrilateral of a 2 - 2 case, each turned by the outward direction
// on the unit tetrahedron.
TetrahedronTable derive_tetrahedron_table();

// The grid: radii from 0 up, polar angles from 0 to π, azimuths over [0, 2π) without the end.
struct SphericalGrid {
    std::vector<double> radii{}, polar{}, azimuth{};
};

// A vertex of the surface in spherical coordinates.
struct SphericalPoint {
    double r = 0, theta = 0, phi = 0;
};

struct GridSurface {
    std::vector<SphericalPoint> vertices{};
    std::vector<std::uint32_t> indices{};  // counter-clockwise seen from outside
};

// The surface where excess(r, θ, φ) (the field minus the level) is 0, inside where it is above:
// inside[(i·polar + j)·azimuth + k] tells whether grid point (i, j, k) is inside, and must agree
// with the sign of excess there. Vertices lie on the grid's edges, found by the Illinois method
// along each edge; triangles that merged points make degenerate are dropped.
GridSurface march_tetrahedra(
    const SphericalGrid& grid, const std::vector<std::uint8_t>& inside,
    const std::function<double(double r, double theta, double phi)>& excess,
    const numerics::ParallelFor& parallel_for);

}  // namespace solids::detail

namespace solids::detail {

// A surface that does not depend on φ: its contour in the half-plane (r, θ), by marching
// triangles on the grid's cells (each cut along the same diagonal), turned about the z axis in
// azimuth_count steps. inside[i·polar + j] tells whether (r_i, θ_j) is inside, excess(r, θ) is the
// field minus the level. A contour's end on the z axis becomes one vertex, so that the surface is
// closed; its vertices are those of the contour at φ = 2πk/azimuth_count, k counting fastest.
struct RevolvedSurface {
    std::vector<SphericalPoint> contour{};  // a point each, with φ = 0
    std::vector<std::uint8_t> on_axis{};    // the point lies on the z axis: one vertex, not a ring
    GridSurface surface{};
    std::vector<std::uint32_t> contour_of{};  // of each vertex of surface, its contour point
};
RevolvedSurface revolve_contours(const std::vector<double>& radii, const std::vector<double>& polar,
                                 const std::vector<std::uint8_t>& inside,
                                 const std::function<double(double r, double theta)>& excess,
                                 int azimuth_count, const numerics::ParallelFor& parallel_for);

}  // namespace solids::detail
