// The pictures of a probability cloud: its points projected from a view and blended additively, or
// a volume rendering of |ψ|² (emission and absorption along each ray), with the legend beside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "numerics/complex_psi.h"
#include "render/figure.h"
#include "render/mesh_figure.h"
#include "render/scene.h"
#include "solids/cloud.h"

namespace render {

// How a cloud is coloured: by the phase arg ψ as a hue (as hue_rgb), or by the sign of Re ψ.
enum class CloudColour { phase, sign };

// The colours of the sign: Re ψ positive, and negative or 0.
constexpr std::uint32_t positive_colour = 0xF04830, negative_colour = 0x3078F0;

// What a picture of a cloud shows: the state (its coefficients normalised), the view, the half
// side of the square in a0 around the nucleus, and the colouring.
struct CloudPicture {
    numerics::ComplexState state{};
    MeshView view{};
    double radius = 1;
    CloudColour colour = CloudColour::phase;
};

// The 0xRRGGBB colour of each point.
std::vector<std::uint32_t> cloud_colours(const solids::Cloud& cloud, CloudColour colour);

// The legend's lines in code page 437: what the picture is, the state (the real orbitals by name,
// the terms of a superposition), the charge, the points (none for the volume rendering), the view
// with its cut, and the radius.
std::vector<std::string> cloud_legend_lines(const CloudPicture& picture, std::size_t points,
                                            bool volume, platform::Language language);

// The points seen from the view at width x height pixels (without those of the octant facing the
// viewer when the view cuts it away): the square of the cloud, with an axis cross, and in the
// figure layout the legend lines, the colour key and the readouts beside it.
Scene cloud_figure(const solids::Cloud& cloud, const std::vector<std::uint32_t>& colours,
                   const CloudPicture& picture, const FigureChoices& figure,
                   const std::vector<std::string>& legend_lines, int width, int height);

// The volume rendering of the state from the view in the same layout (|ψ|² taken as 0 in the
// octant a cut removes), its rays on the pictures' cores: each ray from the viewer through the
// sphere around the square's corners gathers the light that |ψ|² emits in the colour of its phase
// (or sign) and absorbs in proportion to itself, the opacity chosen so that the densest ray is
// nearly opaque.
Scene volume_figure(const CloudPicture& picture, const FigureChoices& figure,
                    const std::vector<std::string>& legend_lines, int width, int height);

}  // namespace render
