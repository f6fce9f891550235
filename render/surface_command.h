// orbita-render surface: the surface of constant |ψ|² that encloses a probability, as a mesh file
// (.glb, .ply, .obj, .stl) or as a shaded picture with its legend (.png, .svg, .pdf).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/complex_psi.h"
#include "platform/texts.h"
#include "render/mesh_figure.h"
#include "render/value.h"
#include "solids/isosurface.h"

namespace render {

// The surface subcommand's options as given.
struct SurfaceOptions {
    StateOptions state;
    std::string colour = "sign", view, size = "1800x1200";
    std::string background = "black", lang = "de", output;
    double probability = 0.9;
    double size_mm = 0;
    long long max_triangles = 0;
    bool cut = false;
    int dpi = 0;
};

CLI::App* add_surface_command(CLI::App& app, SurfaceOptions& options);

// The surface subcommand from its options: checked (status 2 naming the option, before anything
// is computed), then built and written (status 1 for a file that cannot be written; nothing of it
// is left).
int surface_command(const CLI::App& command, const SurfaceOptions& options);

// "AZIMUTH,ELEVATION" in degrees into the view; empty on success, else what is wrong, naming
// --view.
std::string parse_view(const std::string& text, MeshView& view);

// The legend of a surface, a line each in code page 437: the state (the real orbital's name, the
// quantum numbers or the terms), the charge, P, the threshold, the enclosed probability and the
// triangles and shells.
std::vector<std::string> surface_legend(const numerics::ComplexState& state, double probability,
                                        const solids::Surface& surface,
                                        platform::Language language);

}  // namespace render
