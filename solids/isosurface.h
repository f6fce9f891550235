// The surface of constant |ψ|² that encloses a given probability, as a triangle mesh that keeps
// every node of the state.
#pragma once

#include <string>

#include "numerics/complex_psi.h"
#include "solids/mesh.h"

namespace solids {

// How the surface's vertices are coloured: by the sign of ψ (real states; Re ψ otherwise) in two
// colours, or by the phase arg ψ as a hue.
enum class SurfaceColour { sign, phase };

struct SurfaceChoices {
    double probability = 0.9;  // the probability enclosed, strictly between 0 and 1
    SurfaceColour colour = SurfaceColour::sign;
    unsigned threads = 0;  // 0 for the pictures' cores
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

}  // namespace solids
