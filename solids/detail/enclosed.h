// The probability inside a closed mesh, integrated apart from how the mesh was made: rays from the
// nucleus over a quadrature of the sphere, each cut by the mesh's triangles, and |ψ|² integrated
// along the stretches inside (between an odd crossing and the next, counted from outside).
#pragma once

#include <functional>
#include <vector>

#include "numerics/tables.h"
#include "solids/mesh.h"

namespace solids::detail {

// ∫ |ψ|² r² dr along the unit direction from r = from to r = to.
using RayIntegral =
    std::function<double(const std::array<double, 3>& direction, double from, double to)>;

// The rays: `polar` polar angles by Gauss–Legendre over [0, π], or, when the cuts are not too
// many, at least 16 between each two, crowded towards them (the region's rims are there);
// `azimuth` even azimuths.
struct RayCount {
    int polar = 256;
    int azimuth = 256;
    std::vector<double> polar_cuts{};
};

double enclosed_probability(const Mesh& mesh, const RayIntegral& integral, RayCount rays,
                            const numerics::ParallelFor& parallel_for);

}  // namespace solids::detail
