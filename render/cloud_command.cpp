// The cloud subcommand: the points drawn on the pictures' cores, coloured, and written.
#include "render/cloud_command.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "pictures/worker_pool.h"
#include "render/memory.h"
#include "render/messages.h"
#include "render/progress.h"
#include "render/scene_output.h"
#include "solids/cloud.h"

namespace render {

namespace {

// The default square holds this share of each term's radial probability.
constexpr double shown_probability = 0.99;

}  // namespace

bool is_ply_name(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".ply";
}

std::optional<MeshView> parse_view(std::string_view text) {
    return mesh_view_of_text(std::string(text));
}

std::uint64_t cloud_memory_estimate(const CloudRequest& request, const OutputChoices& output) {
    // A point's position, phase and colour, and in a PLY file's chunk its bytes.
    constexpr std::uint64_t point_bytes = 12 + 4 + 4 + 1;
    const std::uint64_t points = request.volume ? 0 : point_bytes * request.points;
    if (is_ply_name(output.path)) return points;
    const std::optional<OutputFormat> format = format_of(output.path);
    if (!format) return points;
    const auto side = static_cast<std::uint64_t>(std::min(output.width_px, output.height_px));
    // The four sums of each pixel and their covered share, beside the square's colours.
    const std::uint64_t square = (request.volume ? 4 : 24) * side * side;
    return points + square +
           picture_memory_estimate(pictures::PictureKind::density, *format, output.width_px,
                                   output.height_px, 0, true);
}

int render_cloud(const CloudRequest& request, const OutputChoices& output) {
    const bool ply = is_ply_name(output.path);
    const std::optional<OutputFormat> format = format_of(output.path);
    if (!ply && (!format || *format == OutputFormat::picture_file)) {
        complain("-o " + output.path + ": a cloud is written as .ply, .png, .svg or .pdf");
        return 2;
    }
    CloudPicture picture;
    picture.state = request.state;
    numerics::normalise_complex_coefficients(picture.state.terms);
    picture.view = request.view;
    picture.colour = request.colour;
    picture.radius =
        request.radius ? *request.radius : solids::cloud_radius(picture.state, shown_probability);
    ProgressBar bar(request.volume ? "volume" : "cloud");
    solids::Cloud cloud;
    if (!request.volume) {
        solids::CloudChoices choices;
        choices.points = request.points;
        choices.seed = request.seed;
        choices.parallel_for = pictures::picture_threads();
        std::string error;
        cloud = solids::sample_cloud(picture.state, choices, error);
        // The points' count is checked with the options; what is left is the terms.
        if (!error.empty()) {
            complain("--terms: " + error);
            return 2;
        }
    }
    if (ply) {
        if (std::string e =
                solids::write_cloud_ply(cloud, cloud_colours(cloud, picture.colour), output.path);
            !e.empty()) {
            complain(e);
            return 1;
        }
        return 0;
    }
    FigureChoices figure = output.figure;
    // Pages are 96 pixels an inch unless --dpi says; a PNG has a size only with --dpi.
    constexpr double points_per_inch = 72, page_dpi = 96;
    if (output.dpi > 0)
        figure.px_per_point = output.dpi / points_per_inch;
    else if (*format != OutputFormat::png)
        figure.px_per_point = page_dpi / points_per_inch;
    const std::vector<std::string> lines =
        cloud_legend_lines(picture, request.points, request.volume, figure.language);
    const Scene scene =
        request.volume ? volume_figure(picture, figure, lines, output.width_px, output.height_px)
                       : cloud_figure(cloud, cloud_colours(cloud, picture.colour), picture, figure,
                                      lines, output.width_px, output.height_px);
    platform::PngPixelSize pixel_size = *format == OutputFormat::png
                                            ? platform::PngPixelSize{1, 1, false}
                                            : platform::PngPixelSize{};
    if (output.dpi > 0) {
        const auto per_metre = static_cast<std::uint32_t>(std::lround(output.dpi / 0.0254));
        pixel_size = {per_metre, per_metre, true};
    }
    std::string error;
    if (!write_scene(scene, output.path, *format, output.width_px, output.height_px, pixel_size,
                     error)) {
        complain(error);
        return 1;
    }
    return 0;
}

}  // namespace render
