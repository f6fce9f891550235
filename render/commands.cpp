// The subcommands: screens opened, pictures drawn, scenes recorded and written.
#include "render/commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/graphics_mode.h"
#include "pictures/colour_classes.h"
#include "pictures/superposition.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "platform/png.h"
#include "platform/screenshot.h"
#include "render/palette_square.h"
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
// The relief's and the curves' canvas is at most this many times finer than the page.
constexpr int most_line_detail = 4;

void complain(const std::string& message) {
    std::fprintf(stderr, "orbita-render: %s\n", message.c_str());
}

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
        if (!save_picture_file(output.path, error)) {
            complain(error);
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

// How many times finer than the page the relief and the curves are drawn: their lines then lie
// between the page's pixels where they belong, so that the relief's hundreds of close profiles
// blend into an even floor instead of beating with the pixel grid, and vector lines have no steps.
int line_detail(PictureKind kind, int width, int height) {
    if (kind != PictureKind::surface && kind != PictureKind::radial_plots) return 1;
    return std::clamp(largest_side_px / std::max(width, height), 1, most_line_detail);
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

// The recorded square and legend in the choices' palette and orientation: the square's image
// computed again pixel by pixel from the same tables and range, and the legend's class boxes
// replaced by a continuous bar over the box they filled.
void restyle_square(Scene& scene, const graphics::PixelRectangle& square,
                    const PictureChoices& choices, numerics::Wertebereich range) {
    numerics::Zustandsliste liste = choices.liste;
    if (choices.kind == PictureKind::superposition) pictures::normalise_coefficients(liste);
    const numerics::FunctionTables tables = numerics::compute_tables(
        liste, choices.radius, choices.darstellung, pictures::picture_threads());
    const int columns = square.right - square.left + 1, rows = square.bottom - square.top + 1;
    auto inside_square = [&](const FilledBox& box) {
        return box.left >= square.left && box.right <= square.right + 1 && box.top >= square.top &&
               box.bottom <= square.bottom + 1;
    };
    std::optional<FilledBox> bar_box;
    std::size_t bar_at = 0;
    std::vector<SceneItem> items;
    items.reserve(scene.items.size());
    for (SceneItem& item : scene.items) {
        if (auto* image = std::get_if<Image>(&item);
            image && image->left == square.left && image->top == square.top) {
            if (choices.palette == Palette::classes) {
                Image classes =
                    class_square(tables, choices.radius, range, choices.z_up, columns, rows);
                classes.left = square.left;
                classes.top = square.top;
                items.emplace_back(std::move(classes));
            } else {
                RgbImage coloured = palette_square(tables, choices.radius, range, choices.palette,
                                                   choices.z_up, columns, rows);
                coloured.left = square.left;
                coloured.top = square.top;
                items.emplace_back(std::move(coloured));
            }
            continue;
        }
        // White axes would vanish where the diverging map is white, around 0: they turn black.
        if (auto* line = std::get_if<Polyline>(&item);
            line && choices.palette == Palette::diverging &&
            std::all_of(line->points.begin(), line->points.end(), [&](const Point& p) {
                return p.x >= square.left && p.x <= square.right + 1 && p.y >= square.top &&
                       p.y <= square.bottom + 1;
            }))
            line->colour = 0;
        const auto* box = std::get_if<FilledBox>(&item);
        if (choices.palette != Palette::classes && box && box->colour >= 1 &&
            box->colour <= pictures::colour_class_count && !inside_square(*box)) {
            if (!bar_box) {
                bar_box = *box;
                bar_at = items.size();
            }
            bar_box->left = std::min(bar_box->left, box->left);
            bar_box->top = std::min(bar_box->top, box->top);
            bar_box->right = std::max(bar_box->right, box->right);
            bar_box->bottom = std::max(bar_box->bottom, box->bottom);
            continue;
        }
        items.push_back(std::move(item));
    }
    if (bar_box) {
        std::vector<SceneItem> bar =
            colour_bar_items(choices.palette, range, bar_box->left, bar_box->top,
                             bar_box->right - bar_box->left, bar_box->bottom - bar_box->top);
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(bar_at),
                     std::make_move_iterator(bar.begin()), std::make_move_iterator(bar.end()));
    }
    scene.items = std::move(items);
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
    const int detail = line_detail(choices.kind, width, height);
    RecordingCanvas canvas(width * detail, height * detail,
                           screen_palette(choices.kind != PictureKind::radial_plots),
                           detail * width / base_width, detail * height / base_height, detail);
    const std::optional<graphics::PixelRectangle> square = picture_square_pixels(canvas, choices);
    if (square) canvas.record_square(*square);
    const PictureRun run = draw_picture(canvas, choices);
    Scene scene = canvas.finish();
    if (square && (choices.palette != Palette::classes || choices.z_up))
        restyle_square(scene, *square, choices, run.range);
    // Axes and curves half as thick as a pixel of the program's screen; the relief's profiles lie
    // a few pixels apart whatever the size, so they stay about one pixel of a 1200-row page.
    scene.line_width =
        detail * (choices.kind == PictureKind::surface ? std::max(1.0, height / 1200.0)
                                                       : std::max(1.0, height / base_height / 2));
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

int convert_picture_file(const std::string& input, const OutputChoices& output,
                         const ConvertChoices& convert) {
    OutputFormat format{};
    if (!known_format(output, format)) return 2;
    const LoadedPicture loaded = load_picture_file(input, output.adapter);
    if (loaded.result == graphics::BilddateiResult::not_readable) {
        complain(picture_file_message(loaded, input));
        return 1;
    }
    if (convert.adapter_given && loaded.rows_decide) {
        complain("--adapter: " + input + " holds " + std::to_string(loaded.rows) +
                 " rows, the whole screen of " +
                 (loaded.adapter == Adapter::vga ? "a VGA" : "an EGA") +
                 ", which decides; --adapter is for files that fill neither");
        return 2;
    }
    if (loaded.result == graphics::BilddateiResult::ok) return write_program_screen(output, format);
    const std::string problem = picture_file_message(loaded, input);
    if (!convert.partial) {
        complain(problem + "; nothing written (--partial writes what could be read)");
        return 1;
    }
    // Asked for, the part that could be read is a result: said, but not a failure.
    const int written = write_program_screen(output, format);
    if (written == 0) complain(problem + "; " + output.path + " shows what could be read");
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
    // Each density image at its side in output pixels, so that a vector page takes about the
    // memory of its pictures.
    const Scene scene = sheet_scene(choices, output.width_px, output.height_px, 1,
                                    [&bar](int done, int total) { bar.set(done, total); });
    return write_output_scene(scene, output, format);
}

}  // namespace render
