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
#include "render/messages.h"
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

// The pixel size a file of the output carries: the dpi asked for, else the default given.
platform::PngPixelSize file_pixel_size(const OutputChoices& output,
                                       platform::PngPixelSize otherwise) {
    if (output.dpi <= 0) return otherwise;
    constexpr double metres_per_inch = 0.0254;
    const auto per_metre = static_cast<std::uint32_t>(std::lround(output.dpi / metres_per_inch));
    if (otherwise.x == 0 || otherwise.y == 0 || otherwise.x == otherwise.y)
        return {per_metre, per_metre, true};
    // A screen's rows stay as much taller than its columns are wide as the ratio says.
    return {per_metre,
            static_cast<std::uint32_t>(std::lround(double(per_metre) * otherwise.y / otherwise.x)),
            true};
}

// The open program screen as the output asks: a PNG of its colour numbers, a picture file, or an
// SVG or PDF page with the screen as one image at 4:3. With --aspect a PNG is the 4:3 copy with
// whole pixels; on another background than black the PNG is drawn as a scene.
int write_program_screen(const OutputChoices& output, OutputFormat format) {
    int columns = graph::screen_width_px(), rows = graph::screen_height_px();
    std::string error;
    if (format == OutputFormat::picture_file) {
        if (!save_picture_file(output.path, error)) {
            complain(error);
            return 1;
        }
        return 0;
    }
    const std::vector<std::uint8_t>& screen = graph::framebuffer();
    std::vector<std::uint8_t> corrected;
    platform::PngPixelSize pixel_size = screen_pixel_size(rows);
    if (output.aspect && format == OutputFormat::png) {
        corrected = platform::four_by_three_copy(screen, columns, rows);
        columns = platform::screenshot_4x3_width_px;
        rows = platform::screenshot_4x3_height_px;
        pixel_size = {1, 1, false};
    }
    const std::vector<std::uint8_t>& indices = corrected.empty() ? screen : corrected;
    const Background background = output.figure.background;
    if (format == OutputFormat::png && background == Background::black) {
        if (!platform::write_png_indexed(output.path, columns, rows, indices,
                                         graph::display_palette(), error,
                                         file_pixel_size(output, pixel_size))) {
            complain(error);
            return 1;
        }
        return 0;
    }
    int width = columns, height = rows;
    if (format != OutputFormat::png) fit_display(output.width_px, output.height_px, width, height);
    Scene scene;
    scene.width = width;
    scene.height = height;
    scene.palette = graph::display_palette();
    scene.background = scene.palette[0];
    Image image{0, 0, double(width), double(height), columns, rows, indices};
    scene.items.emplace_back(std::move(image));
    set_background(scene, background);
    const bool png = format == OutputFormat::png;
    if (!write_scene(scene, output.path, format, png ? width : output.width_px,
                     png ? height : output.height_px,
                     file_pixel_size(output, png ? pixel_size : platform::PngPixelSize{}), error)) {
        complain(error);
        return 1;
    }
    return 0;
}

void tell_range(const PictureRun& run) {
    if (run.all_values_identical) complain(identical_values_note() + " (range 0 to 1)");
}

// The scene at the output's size, with square pixels; 1 once it has said why it failed.
int write_output_scene(const Scene& scene, const OutputChoices& output, OutputFormat format) {
    std::string error;
    if (!write_scene(scene, output.path, format, output.width_px, output.height_px,
                     file_pixel_size(output, format == OutputFormat::png
                                                 ? platform::PngPixelSize{1, 1, false}
                                                 : platform::PngPixelSize{}),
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
    if (output.figure.layout != Layout::screen) {
        ProgressBar bar("rendering");
        PictureRun run;
        // Pages are 96 pixels an inch unless --dpi says; a PNG has a size only with --dpi.
        FigureChoices figure = output.figure;
        constexpr double points_per_inch = 72, page_dpi = 96;
        if (output.dpi > 0)
            figure.px_per_point = output.dpi / points_per_inch;
        else if (format != OutputFormat::png)
            figure.px_per_point = page_dpi / points_per_inch;
        const Scene scene = figure_scene(choices, figure, output.width_px, output.height_px, run);
        tell_range(run);
        return write_output_scene(scene, output, format);
    }
    int width = 0, height = 0;
    fit_display(output.width_px, output.height_px, width, height);
    ProgressBar bar("rendering");
    const int detail = line_detail(choices.kind, width, height);
    RecordingCanvas canvas(width * detail, height * detail,
                           palette_registers(choices.kind != PictureKind::radial_plots),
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
    set_background(scene, output.figure.background);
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
    // memory of its pictures. A PNG sheet is an A4 page at 192 pixels an inch, a page at 96, unless
    // --dpi says.
    SheetChoices sized = choices;
    const double dpi = output.dpi > 0 ? output.dpi : format == OutputFormat::png ? 192 : 96;
    sized.px_per_point = dpi / 72;
    Scene scene = sheet_scene(sized, output.width_px, output.height_px, 1,
                              [&bar](int done, int total) { bar.set(done, total); });
    set_background(scene, output.figure.background);
    return write_output_scene(scene, output, format);
}

}  // namespace render
