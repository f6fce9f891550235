// orbita-render cloud: the probability cloud of a state as a PLY file of its points, or as a
// figure of the points or of a volume rendering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/complex_psi.h"
#include "render/cloud_figure.h"
#include "render/commands.h"

namespace render {

// What the cloud subcommand draws: the state (checked by state_problem), how many points from
// which seed, the view, the square's half side (by default the radius holding 99 % of each term's
// probability), the colouring, and the volume rendering in place of the points.
struct CloudRequest {
    numerics::ComplexState state{};
    std::size_t points = 100'000;
    std::uint64_t seed = 1;
    MeshView view{};
    std::optional<double> radius{};
    CloudColour colour = CloudColour::phase;
    bool volume = false;
};

// Whether the name ends in .ply (any case): the cloud's points as a file.
bool is_ply_name(const std::string& path);

// "AZIMUTH,ELEVATION" in degrees, the elevation from -90 to 90; nothing for anything else.
std::optional<MeshView> parse_view(std::string_view text);

// About the most memory the request takes written to the output: its points with their colours,
// the square's sums of the points' weights and colours, and the figure's page.
std::uint64_t cloud_memory_estimate(const CloudRequest& request, const OutputChoices& output);

// The cloud written as the output's name asks: .ply the points with their colours, .png, .svg or
// .pdf the figure; the exit status (2 for another name, 1 for a failed write), the reason said on
// standard error.
int render_cloud(const CloudRequest& request, const OutputChoices& output);

}  // namespace render
