// The subcommands: screens opened, pictures drawn, scenes recorded and written.
#include "render/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/graphics_mode.h"
#include "platform/graphics_library.h"
#include "platform/png.h"
#include "platform/screenshot.h"
#include "render/messages.h"
#include "render/picture_files.h"
#include "render/picture_run.h"
#include "render/progress.h"
#include "render/recording_canvas.h"
#include "render/scene_output.h"

namespace render {

namespace graph = platform::graph;

namespace {

// The base grid of every picture, shown at 4:3.
constexpr double base_width = 640, base_height = 350;
constexpr double display_aspect = 4.0 / 3.0;
// Vector pages carry each density image at this many times its side in pixels, for zooming in.
constexpr int vector_detail = 3;

// The largest 4:3 box inside the output.
void fit_display(int width, int height, int& fitted_width, int& fitted_height) {
    fitted_width = std::min(width, static_cast<int>(std::lround(height * display_aspect)));
    fitted_height = std::max(1, static_cast<int>(std::lround(fitted_width / display_aspect)));
    fitted_width = std::max(1, fitted_width);
}

bool known_format(const OutputChoices& output, OutputFormat& format) {
    const std::optional<OutputFormat> found = format_of(output.path);
    if (!found) {
        complain("-o " + output.path + ": the name must end in .png, .svg, .pdf, .bld or .qua");
        return false;
    }
    format = *found;
    return true;
}

// The open program screen as the output asks: a PNG of its colour numbers, a picture file, or an
// SVG or PDF page with the screen as one image at 4:3.
int write_program_screen(const OutputChoices& output, OutputFormat format) {
    const int columns = graph::screen_width_px(), rows = graph::screen_height_px();
    std::string error;
    if (format == OutputFormat::png) {
        if (!platform::write_png_indexed(output.path, columns, rows, graph::framebuffer(),
                                         graph::display_palette(), error,
                                         screen_pixel_size(rows))) {
            complain(error);
            return 1;
        }
        return 0;
    }
    if (format == OutputFormat::picture_file) {
        const graphics::BilddateiResult written = save_picture_file(output.path);
        if (written != graphics::BilddateiResult::ok) {
            complain(picture_file_message(written, output.path));
            return 1;
        }
        return 0;
    }
    int width = 0, height = 0;
    fit_display(output.width_px, output.height_px, width, height);
    Scene scene;
    scene.width = width;
    scene.height = height;
    scene.palette = graph::display_palette();
    scene.background = scene.palette[0];
    Image image = screen_image({0, 0, columns - 1, rows - 1});
    image.width = width;
    image.height = height;
    scene.items.emplace_back(std::move(image));
    if (!write_scene(scene, output.path, format, output.width_px, output.height_px, {}, error)) {
        complain(error);
        return 1;
    }
    return 0;
}

// The palette registers of a screen just opened, with the picture palette loaded if asked for.
std::array<std::uint8_t, 16> screen_palette(bool picture_palette) {
    std::array<std::uint8_t, 16> registers = graph::ega_default_palette;
    if (!picture_palette) return registers;
    for (std::size_t i = 0; i < registers.size(); ++i)
        if (graphics::picture_palette.colours[i] != 0xFF)
            registers[i] = graphics::picture_palette.colours[i] & 0x3F;
    return registers;
}

void tell_range(const PictureRun& run) {
    if (run.all_values_identical) complain(identical_values_note() + " (range 0 to 1)");
}

// The scene at the output's size, with square pixels; 1 once it has said why it failed.
int write_output_scene(const Scene& scene, const OutputChoices& output, OutputFormat format) {
    std::string error;
    if (!write_scene(scene, output.path, format, output.width_px, output.height_px, {1, 1, false},
                     error)) {
        complain(error);
        return 1;
    }
    return 0;
}

}  // namespace

platform::PngPixelSize screen_pixel_size(int rows) {
    return platform::four_by_three_pixel_size(base_width, rows);
}

int render_picture(const PictureChoices& choices, const OutputChoices& output) {
    OutputFormat format{};
    if (!known_format(output, format)) return 2;
    if (format == OutputFormat::picture_file) return render_screen(choices, output);
    int width = 0, height = 0;
    fit_display(output.width_px, output.height_px, width, height);
    ProgressBar bar("rendering");
    RecordingCanvas canvas(width, height, screen_palette(choices.kind != PictureKind::radial_plots),
                           width / base_width, height / base_height);
    if (const std::optional<graphics::PixelRectangle> square =
            picture_square_pixels(canvas, choices))
        canvas.record_square(*square);
    const PictureRun run = draw_picture(canvas, choices);
    Scene scene = canvas.finish();
    // Axes and curves half as thick as a pixel of the program's screen; the relief's profiles lie
    // a few pixels apart whatever the size, so they stay about one pixel of a 1200-row page.
    scene.line_width = choices.kind == PictureKind::surface
                           ? std::max(1.0, height / 1200.0)
                           : std::max(1.0, height / base_height / 2);
    tell_range(run);
    return write_output_scene(scene, output, format);
}

int render_screen(const PictureChoices& choices, const OutputChoices& output) {
    OutputFormat format{};
    if (!known_format(output, format)) return 2;
    open_program_screen(output.adapter, choices.kind != PictureKind::radial_plots);
    tell_range(draw_picture(graphics::pc_canvas(), choices));
    return write_program_screen(output, format);
}

int convert_picture_file(const std::string& input, const OutputChoices& output) {
    OutputFormat format{};
    if (!known_format(output, format)) return 2;
    const LoadedPicture loaded = load_picture_file(input, output.adapter);
    if (loaded.result == graphics::BilddateiResult::not_readable) {
        complain(picture_file_message(loaded.result, input));
        return 1;
    }
    const int written = write_program_screen(output, format);
    if (loaded.result != graphics::BilddateiResult::ok) {
        complain(picture_file_message(loaded.result, input));
        return 1;
    }
    return written;
}

int render_sheet(const SheetChoices& choices, const OutputChoices& output) {
    OutputFormat format{};
    if (!known_format(output, format)) return 2;
    if (format == OutputFormat::picture_file) {
        complain("-o " + output.path + ": a sheet is written as .png, .svg or .pdf");
        return 2;
    }
    ProgressBar bar("sheet");
    const Scene scene = sheet_scene(choices, output.width_px, output.height_px,
                                    format == OutputFormat::png ? 1 : vector_detail,
                                    [&bar](int done, int total) { bar.set(done, total); });
    return write_output_scene(scene, output, format);
}

}  // namespace render
