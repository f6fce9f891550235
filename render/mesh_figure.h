// A shaded picture of a 3-D mesh, rasterised by our own z-buffer on the pictures' cores, with
// axes and the figure layout's legend.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/figure.h"
#include "render/scene.h"
#include "solids/mesh.h"

namespace render {

enum class Projection { perspective, orthographic };

struct MeshView {
    double azimuth_degrees = 35;    // about the z axis, from +x towards +y
    double elevation_degrees = 25;  // above the xy plane
    bool cut = false;               // the octant facing the viewer removed, so inner shells show
    Projection projection = Projection::perspective;
    bool axes = true;  // x, y and z through the nucleus, their labels and their length in a0
};

// The view "AZIMUTH,ELEVATION" in degrees names (an elevation within ±90); nothing for any other
// text.
std::optional<MeshView> mesh_view_of_text(const std::string& text);

// The figure of width x height pixels: the mesh seen from the view, fitted into the square, shaded
// from its vertices' colours and normals on the background, its axes in a0, and in the figure
// (or screen) layout the legend with these lines (code page 437) beside it, or under it where
// that leaves the square more room. Triangles whose indices name no vertex are left out; an empty
// mesh gives the axes and the legend.
Scene mesh_figure(const solids::Mesh& mesh, const MeshView& view, const FigureChoices& figure,
                  const std::vector<std::string>& legend_lines, int width, int height);

}  // namespace render
