// A shaded picture of a 3-D mesh, rasterised by our own z-buffer on the pictures' cores, with
// axes and the figure layout's legend.
#pragma once

#include <string>
#include <vector>

#include "render/figure.h"
#include "render/scene.h"
#include "solids/mesh.h"

namespace render {

struct MeshView {
    double azimuth_degrees = 35;    // about the z axis, from +x towards +y
    double elevation_degrees = 25;  // above the xy plane
    bool cut = false;               // the octant facing the viewer removed, so inner shells show
};

// The figure of width x height pixels: the mesh seen from the view, its axes in a0, and in the
// figure layout the legend with these lines (code page 437) beside it.
Scene mesh_figure(const solids::Mesh& mesh, const MeshView& view, const FigureChoices& figure,
                  const std::vector<std::string>& legend_lines, int width, int height);

}  // namespace render
