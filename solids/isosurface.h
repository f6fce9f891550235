// The surface of constant |ψ|² that encloses a given probability, as a triangle mesh that keeps
// every node of the state.
#pragma once

#include <cstdint>
#include <string>

#include "numerics/complex_psi.h"
#include "numerics/plane_tables.h"
#include "numerics/tables.h"
#include "solids/mesh.h"

namespace solids {

// How the surface's vertices are coloured: by the sign of ψ (real states; Re ψ otherwise) in two
// colours, or by the phase arg ψ as a hue.
enum class SurfaceColour { sign, phase };

// The sign colours: ψ (or Re ψ) positive, negative.
constexpr std::uint32_t positive_colour = 0xD03030;
constexpr std::uint32_t negative_colour = 0x3050D0;

struct SurfaceChoices {
    double probability = 0.9;  // the probability enclosed, strictly between 0 and 1
    SurfaceColour colour = SurfaceColour::sign;
    // The threads to run on: parallel_for, as the renderer passes the pictures' pool; when that
    // is empty, this many plain threads (0: as many as the machine has).
    unsigned threads = 0;
    numerics::ParallelFor parallel_for{};
};

struct Surface {
    Mesh mesh{};
    double threshold = 0;  // the |ψ|² of the surface, a0^-3
    double enclosed = 0;   // the probability inside it, integrated apart from the mesh
    int shells = 0;        // the mesh's separate closed pieces
};

// The surface of the state (valid by numerics::state_fault) for the choices; error is set, and the
// surface empty, when it cannot be built (the probability outside (0, 1)).
Surface isosurface(const numerics::ComplexState& state, const SurfaceChoices& choices,
                   std::string& error);

// The probability enclosed where |ψ|² is above the level (a0^-3), from the exact density as
// isosurface finds its threshold; for a state valid by numerics::state_fault.
double probability_above(const numerics::ComplexState& state, double level);

// The mesh's separate pieces: its triangles joined by shared vertices.
int count_shells(const Mesh& mesh);

// The colour of a phase (radians): 0 red, π/3 yellow, 2π/3 green, π cyan, 4π/3 blue, 5π/3 magenta,
// blended in between, the wheel of the renderer's phase pictures.
inline std::uint32_t phase_colour(double phase) {
    return numerics::hue_rgb(phase);
}

}  // namespace solids
