// The probability cloud of a state: points drawn from |ψ|², for one state exactly through its
// separable densities of r, cos θ and φ, for a superposition by rejection against its terms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "numerics/complex_psi.h"
#include "numerics/tables.h"
#include "solids/mesh.h"

namespace solids {

// A cloud holds at most this many points: 16 bytes each in memory, 15 in a PLY file.
constexpr std::size_t most_cloud_points = 20'000'000;

struct CloudChoices {
    std::size_t points = 100'000;
    // Point k is drawn from its own random stream of the seed and k, so that a seed gives the same
    // points on any number of threads.
    std::uint64_t seed = 1;
    // Runs the blocks of points, on any threads; empty for the calling thread alone.
    numerics::ParallelFor parallel_for{};
};

struct Cloud {
    std::vector<Point3> positions{};  // a0, around the nucleus
    std::vector<float> phases{};      // arg ψ at each point, radians in [0, 2π)
};

// The points of the state (valid by numerics::state_fault; the coefficients are normalised here).
// Each term's radial density r²R² and angular density Θ² are tabulated with their square roots
// linear between fine steps (radii evenly spaced in √r, which follows the nodes' spacing, angles
// evenly in θ), and drawn from those by inversion exactly; φ by inverting its own distribution.
// Terms of the same (n, l, m) count as one. error is set, and the cloud empty, for no points, more
// than most_cloud_points, or terms that cancel.
Cloud sample_cloud(const numerics::ComplexState& state, const CloudChoices& choices,
                   std::string& error);

// The radius in a0 within which each term of the state holds at least that share of its
// probability: the extent a picture of the cloud needs.
double cloud_radius(const numerics::ComplexState& state, double probability);

// Writes the points with their 0xRRGGBB colours (as many as points) as a binary little-endian PLY
// file, through a temporary name that gets the path only when all was written; the reason, naming
// the path, when it could not be, else empty.
std::string write_cloud_ply(const Cloud& cloud, std::span<const std::uint32_t> colours,
                            const std::string& path);

}  // namespace solids
