// The mesh pictures' camera and z-buffer rasteriser: a mesh seen from a view, shaded sample by
// sample from its vertices' colours and normals, supersampled and averaged, band by band on the
// pictures' cores.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/mesh_figure.h"
#include "render/scene.h"
#include "solids/mesh.h"

namespace render {

using Vector3 = std::array<double, 3>;

// A point as the picture sees it: its pixel, and its depth key, larger nearer the eye, which is
// linear across the screen (and so along a projected line or over a projected triangle), with
// 1 / w for attributes interpolated in perspective.
struct ViewPoint {
    double x = 0, y = 0;
    double key = 0;
    double inverse_w = 1;
};

// The eye of a view around a mesh within the radius of the nucleus, and the projection of space
// onto the picture's pixels: x to the right, y down.
class MeshCamera {
  public:
    MeshCamera(const MeshView& view, double radius_a0);

    ViewPoint project(const Vector3& p) const;
    // Scales and shifts the projection so that the box low to high of projected points fills a
    // square of side px, margin px kept free at each edge, the box centred.
    void fit(Point low, Point high, double side_px, double margin_px);

    // The view's frame: to the right, up and towards the eye.
    const Vector3& right() const { return right_; }
    const Vector3& up() const { return up_; }
    const Vector3& toward_eye() const { return toward_eye_; }
    // Whether the point lies in the octant the cut removes: the one whose signs of x, y and z
    // point to the eye.
    bool in_cut_octant(const Vector3& p) const;
    // The signs of that octant, +1 or -1 (+1 where the eye lies in a coordinate plane).
    const std::array<double, 3>& cut_signs() const { return cut_signs_; }
    // How much the depth key changes over a0 near the nucleus.
    double key_per_a0() const;

  private:
    Vector3 right_{}, up_{}, toward_eye_{};
    std::array<double, 3> cut_signs_{};
    bool perspective_ = true;
    double eye_distance_a0_ = 1;
    double scale_ = 1, offset_x_ = 0, offset_y_ = 0;
};

// A point of a line drawn over the picture (an axis), in pixels with its key, asking whether the
// mesh hides it.
struct Probe {
    double x = 0, y = 0, key = 0;
};

struct MeshRaster {
    RgbImage image;  // side x side pixels, premultiplied alpha on a transparent background
    // Whether each probe given is in front of the mesh (or beside it).
    std::vector<bool> probe_seen;
};

// The mesh through the fitted camera in a square of side px on the background colour (left
// clear if transparent), the cut octant removed if asked for. Triangles whose indices do not
// name vertices, and vertices that are not finite, are left out. The same at any thread count.
MeshRaster rasterise_mesh(const solids::Mesh& mesh, const MeshCamera& camera, bool cut, int side_px,
                          std::uint32_t background, bool transparent,
                          std::span<const Probe> probes);

// The samples a pixel has along each side: 2 x 2, more for small pictures, whose edges show.
int samples_per_side(int side_px);

}  // namespace render
