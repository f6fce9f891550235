// The scene through cairo.
#include "render/scene_output.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/cp437.h"
#include "platform/output_file.h"

namespace render {

namespace {

// SVG and PDF measure in points; a pixel is 1/96 inch, three quarters of a point.
constexpr double default_points_per_px = 0.75;
// The grid font of the texts: a monospaced face drawn into the screen's character cells.
constexpr const char* text_face = "DejaVu Sans Mono";
// Lines keep only the points that move them by more than this part of an output pixel, which keeps
// a relief of hundreds of profiles a file a browser opens at once.
constexpr double line_tolerance_px = 0.3;
// Where in its 8-pixel cell the 8 x 8 font puts the baseline of a letter.
constexpr double baseline_in_cell = 7.0 / 8;

// Cairo takes each channel from 0 to 1, so 0x80 becomes 128 / 255, about 0.5.
void set_colour(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

std::uint32_t colour_of(const Scene& scene, int colour) {
    // The mask keeps the index inside the 16 entries; colour 17 is shown as colour 1.
    return scene.palette[static_cast<std::size_t>(colour & 15)];
}

// The surface's pixels spread over the image's box, each a sharp rectangle; the surface is given
// up.
template <typename Pixels>
void paint_pixels(cairo_t* cr, cairo_surface_t* surface, const Pixels& image) {
    cairo_save(cr);
    cairo_rectangle(cr, image.left, image.top, image.width, image.height);
    cairo_clip(cr);
    cairo_translate(cr, image.left, image.top);
    cairo_scale(cr, image.width / image.columns, image.height / image.rows);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void draw_image(cairo_t* cr, const Scene& scene, const Image& image) {
    if (image.columns < 1 || image.rows < 1) return;
    // On a transparent background colour 0, the screen's black, lets the background through.
    cairo_surface_t* surface = cairo_image_surface_create(
        scene.transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.columns, image.rows);
    const int stride = cairo_image_surface_get_stride(surface);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < image.rows; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.columns; ++x) {
            const int colour =
                image
                    .colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.columns) +
                             static_cast<std::size_t>(x)];
            row[x] = scene.transparent && (colour & 15) == 0
                         ? 0
                         : 0xFF000000u | colour_of(scene, colour);
        }
    }
    cairo_surface_mark_dirty(surface);
    paint_pixels(cr, surface, image);
}

void draw_rgb_image(cairo_t* cr, const RgbImage& image) {
    if (image.columns < 1 || image.rows < 1) return;
    // The pixels are cairo's own RGB24 (or premultiplied ARGB32) words, so the surface reads them
    // where they are.
    const cairo_format_t format = image.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    const int stride = cairo_format_stride_for_width(format, image.columns);
    if (stride != image.columns * 4) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())), format,
        image.columns, image.rows, stride);
    paint_pixels(cr, surface, image);
}

// The advance of one character of the face at size 1, measured unhinted at a large size so that
// an image surface (which rounds hinted advances to whole pixels) and a PDF page agree.
// Unhinted, it is the same on every surface, so it is measured once.
double face_advance(cairo_t* cr) {
    static const double advance = [cr] {
        constexpr double measuring_size = 1000;
        cairo_set_font_size(cr, measuring_size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, "M", &extents);
        return extents.x_advance > 0 ? extents.x_advance / measuring_size : 0.6;
    }();
    return advance;
}

void draw_text(cairo_t* cr, const Scene& scene, const Text& text) {
    cairo_select_font_face(cr, text_face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // Unhinted metrics on every surface, so that a text is as wide in a PNG as on a page.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    const double advance = face_advance(cr);
    // The face is stretched so that each character fills one cell of the screen's grid.
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, text.cell_width / advance, text.cell_height * 1.05);
    cairo_set_font_matrix(cr, &matrix);
    set_colour(cr, colour_of(scene, text.colour));
    cairo_move_to(cr, text.left, text.top + text.cell_height * baseline_in_cell);
    cairo_show_text(cr, platform::cp437_to_utf8(text.cp437).c_str());
}

void draw_scene(cairo_t* cr, const Scene& scene, int width, int height) {
    if (!scene.transparent) {
        set_colour(cr, scene.background);
        cairo_paint(cr);
    }
    if (scene.width <= 0 || scene.height <= 0) return;
    const double scale = std::min(width / scene.width, height / scene.height);
    cairo_translate(cr, (width - scene.width * scale) / 2, (height - scene.height * scale) / 2);
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, scene.width, scene.height);
    cairo_clip(cr);
    cairo_set_line_width(cr, scene.line_width);
    // Round ends and bends, so that pieces of a line meet without notches at any angle.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        const SceneItem& item = scene.items[i];
        if (const auto* line = std::get_if<Polyline>(&item)) {
            const std::vector<Point> points = simplified(line->points, line_tolerance_px / scale);
            if (!points.empty()) cairo_move_to(cr, points.front().x, points.front().y);
            for (std::size_t k = 1; k < points.size(); ++k)
                cairo_line_to(cr, points[k].x, points[k].y);
            // Lines of one colour in a row are stroked as one path, one element in an SVG.
            const auto* next =
                i + 1 < scene.items.size() ? std::get_if<Polyline>(&scene.items[i + 1]) : nullptr;
            if (next && next->colour == line->colour) continue;
            set_colour(cr, colour_of(scene, line->colour));
            cairo_stroke(cr);
        } else if (const auto* box = std::get_if<FilledBox>(&item)) {
            cairo_rectangle(cr, box->left, box->top, box->right - box->left,
                            box->bottom - box->top);
            set_colour(cr, colour_of(scene, box->colour));
            // On a transparent background a box of colour 0 erases to it.
            const bool erases = scene.transparent && (box->colour & 15) == 0;
            if (erases) cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill(cr);
            if (erases) cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        } else if (const auto* text = std::get_if<Text>(&item)) {
            draw_text(cr, scene, *text);
        } else if (const auto* image = std::get_if<Image>(&item)) {
            draw_image(cr, scene, *image);
        } else if (const auto* rgb = std::get_if<RgbImage>(&item)) {
            draw_rgb_image(cr, *rgb);
        }
    }
}

// Cairo's premultiplied 0xAARRGGBB as a PNG keeps it: each colour divided by the alpha.
std::uint32_t unpremultiplied(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0) return 0;
    auto channel = [&](int shift) {
        const std::uint32_t c = (argb >> shift & 0xFF) * 255 + alpha / 2;
        return std::min<std::uint32_t>(c / alpha, 255) << shift;
    };
    return alpha << 24 | channel(16) | channel(8) | channel(0);
}

}  // namespace

bool scene_pixels(const Scene& scene, int width, int height, std::vector<std::uint32_t>& pixels,
                  std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(
        scene.transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = "no picture of " + std::to_string(width) + " x " + std::to_string(height);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    draw_scene(cr, scene, width, height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] =
                scene.transparent ? unpremultiplied(row[x]) : row[x] & 0xFFFFFF;
    }
    cairo_surface_destroy(surface);
    return true;
}

namespace {

bool write_png(const Scene& scene, const std::string& path, int width, int height,
               platform::PngPixelSize pixel_size, std::string& error) {
    std::vector<std::uint32_t> pixels;
    if (!scene_pixels(scene, width, height, pixels, error)) return false;
    if (scene.transparent)
        return platform::write_png_rgba(path, width, height, pixels, error, pixel_size);
    return platform::write_png_rgb_quickly(path, width, height, pixels, error, pixel_size);
}

// Cairo's bytes into the output file; a failed write stops cairo's writing.
cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<platform::OutputFile*>(closure);
    return file->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

bool write_vector(const Scene& scene, const std::string& path, OutputFormat format, int width,
                  int height, platform::PngPixelSize pixel_size, std::string& error) {
    platform::OutputFile file;
    if (!file.open(path, error)) return false;
    // A page can be made again; a batch's thousands are not each waited for on the disk.
    file.skip_sync();
    // Pixels per metre make the page that many pixels an inch; else a pixel is 1/96 inch.
    constexpr double metres_per_inch = 0.0254, points_per_inch = 72;
    const double points_per_px = pixel_size.per_metre && pixel_size.x > 0
                                     ? points_per_inch / (pixel_size.x * metres_per_inch)
                                     : default_points_per_px;
    const double page_width = width * points_per_px, page_height = height * points_per_px;
    // The surfaces write into the file as they go, so that a page is not kept whole in memory.
    cairo_surface_t* surface =
        format == OutputFormat::svg
            ? cairo_svg_surface_create_for_stream(write_to_file, &file, page_width, page_height)
            : cairo_pdf_surface_create_for_stream(write_to_file, &file, page_width, page_height);
    if (format == OutputFormat::pdf)
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "orbita-render");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, points_per_px, points_per_px);
    draw_scene(cr, scene, width, height);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    // The last bytes may go out only as the surface is destroyed.
    cairo_surface_destroy(surface);
    const bool written = file.write("", 0);  // false once any write has failed
    if (status != CAIRO_STATUS_SUCCESS && written) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    // After a failed write the commit fails with its reason, and nothing of the file is left.
    return file.commit(error);
}

}  // namespace

std::optional<OutputFormat> format_of(const std::string& path) {
    // Only the last extension counts, with its dot: "a.svg.png" is a PNG, while a file named just
    // ".png" has none and gives nullopt.
    const std::string extension = std::filesystem::path(path).extension().string();
    auto is = [&](const char* e) { return strcasecmp(extension.c_str(), e) == 0; };
    if (is(".png")) return OutputFormat::png;
    if (is(".svg")) return OutputFormat::svg;
    if (is(".pdf")) return OutputFormat::pdf;
    if (is(".bld") || is(".qua")) return OutputFormat::picture_file;
    return std::nullopt;
}

bool write_scene(const Scene& scene, const std::string& path, OutputFormat format, int width,
                 int height, platform::PngPixelSize pixel_size, std::string& error) {
    if (format == OutputFormat::png)
        return write_png(scene, path, width, height, pixel_size, error);
    if (format == OutputFormat::svg || format == OutputFormat::pdf)
        return write_vector(scene, path, format, width, height, pixel_size, error);
    error = "a scene is no picture file";
    return false;
}

void release_font_caches() {
    // Cairo goes first, because its font caches hold fontconfig objects that must be released
    // before fontconfig shuts down.
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace render
