// Laying out the contact sheet and filling its squares from the density class grid.
#include "render/sheet.h"

#include <algorithm>
#include <string>

#include "graphics/graphics_mode.h"
#include "pictures/density_grid.h"
#include "pictures/density_picture.h"
#include "pictures/worker_pool.h"
#include "render/figure.h"
#include "render/palette_square.h"

namespace render {

namespace {

// Shares of a cell: the square, then the label under it.
constexpr double square_share = 0.84;
constexpr double label_share = 0.1;
// Shares of the page's height: the title above and the legend below the cells.
constexpr double title_share = 0.04;
constexpr double legend_share = 0.07;
constexpr int label_colour = 15;
// A character's width in its height: the face's own shape.
constexpr double char_aspect = 0.6;

// Character cells of a text line of the given height.
Text text_line(double left, double top, double height, const std::string& cp437) {
    return Text{left, top, height * char_aspect, height, cp437, label_colour};
}

std::string state_label(int n, int l, int m) {
    return "(" + std::to_string(n) + ", " + std::to_string(l) + ", " + std::to_string(m) + ")";
}

// A state's square of side_px pixels each way, as the choices colour and turn it.
SceneItem state_square(const numerics::FunctionTables& tables, double radius,
                       numerics::Wertebereich range, const SheetChoices& choices, int side_px) {
    if (choices.palette != Palette::classes)
        return palette_square(tables, radius, range, choices.palette, choices.z_up, side_px,
                              side_px);
    if (choices.z_up) return class_square(tables, radius, range, true, side_px, side_px);
    const pictures::ClassGrid grid =
        pictures::density_class_grid(tables, radius, range, side_px, side_px);
    Image image{0, 0, 0, 0, grid.columns, grid.rows, {}};
    image.colours.assign(grid.classes.begin(), grid.classes.end());
    return image;
}

}  // namespace

// Grows with n squared: 5 for n = 1, 50 for n = 4, 149 for n = 7.
double sheet_radius(int n) {
    return 3.0 * n * n + 2;
}

// Each n has n * n states, because every l below n adds 2l + 1 values of m; n_max = 4 gives 1 + 4
// + 9 + 16 = 30, and below 1 the count is 0. It must agree with the loops in sheet_scene, which
// place the cells and report progress by it.
int sheet_state_count(int n_max) {
    int count = 0;
    for (int n = 1; n <= n_max; ++n) count += n * n;
    return count;
}

Scene sheet_scene(const SheetChoices& choices, int width, int height, int detail,
                  const std::function<void(int, int)>& progress) {
    Scene scene;
    scene.width = width;
    scene.height = height;
    for (std::size_t i = 0; i < scene.palette.size(); ++i)
        scene.palette[i] = platform::graph::ega_colour_rgb(graphics::picture_palette.colours[i]);
    scene.background = scene.palette[0];

    const int total = sheet_state_count(choices.n_max);
    const double top = height * title_share;
    const double area_height = height * (1 - title_share - legend_share);
    const double smallest_text = smallest_label_points * choices.px_per_point;
    // The longest label, "(7, 6, -6)", as wide as its characters at the smallest text.
    const double smallest_cell =
        static_cast<double>(
            state_label(choices.n_max, choices.n_max - 1, 1 - choices.n_max).size()) *
        smallest_text * char_aspect * 1.1;
    // The column count that gives the largest cells; fewer columns where the labels would not fit
    // at their smallest size, unless no count lets them.
    int columns = 1;
    double cell = 0;
    bool fits = false;
    for (int c = 1; c <= total; ++c) {
        const int rows = (total + c - 1) / c;
        const double side = std::min(double(width) / c, area_height / rows);
        const bool labels_fit = side >= smallest_cell;
        if ((labels_fit && !fits) || (labels_fit == fits && side > cell)) {
            cell = side;
            columns = c;
            fits = labels_fit;
        }
    }
    const double left = (width - cell * columns) / 2;
    const double label_height = std::max(cell * label_share * 0.8, smallest_text);
    // The square leaves its label the room it needs.
    const double side = std::min(cell * square_share, cell - label_height * 1.3);
    // A continuous palette takes four bytes a pixel, so its squares keep the page's own pixels.
    if (choices.palette != Palette::classes) detail = 1;
    const int side_px = std::max(1, static_cast<int>(side) * std::max(1, detail));

    const platform::Language language = choices.language;
    const std::string title = legend_word("Zust\x84nde (n, l, m) bis n = ", language) +
                              std::to_string(choices.n_max) + "   " +
                              legend_word("Darstellung:", language) + " " +
                              numerics::darstellung_name(choices.darstellung) + " [" +
                              darstellung_unit(choices.darstellung) + "]";
    const double title_height =
        std::max(smallest_text, std::min(top * 0.5, width * 0.9 / (title.size() * char_aspect)));
    scene.items.emplace_back(text_line((width - title.size() * title_height * char_aspect) / 2,
                                       top * 0.25, title_height, title));

    int index = 0;
    for (int n = 1; n <= choices.n_max; ++n) {
        const double radius = choices.radius.value_or(sheet_radius(n));
        for (int l = 0; l < n; ++l) {
            for (int m = -l; m <= l; ++m) {
                const numerics::FunctionTables tables = numerics::compute_tables(
                    numerics::zustandsliste_of(
                        {{1.0, static_cast<std::int16_t>(n), static_cast<std::int16_t>(l),
                          static_cast<std::int16_t>(m)}}),
                    radius, choices.darstellung, pictures::picture_threads());
                const numerics::Wertebereich range =
                    numerics::widen_wertebereich(
                        numerics::scan_wertebereich(tables, pictures::picture_threads()))
                        .range;
                const double x = left + (index % columns) * cell + (cell - side) / 2;
                const double y = top + (index / columns) * cell;
                scene.items.push_back(state_square(tables, radius, range, choices, side_px));
                std::visit(
                    [&](auto& square) {
                        if constexpr (requires { square.columns; }) {
                            square.left = x;
                            square.top = y;
                            square.width = square.height = side;
                        }
                    },
                    scene.items.back());
                const std::string label = state_label(n, l, m);
                scene.items.emplace_back(
                    text_line(x + (side - label.size() * label_height * char_aspect) / 2,
                              y + side + label_height * 0.15, label_height, label));
                ++index;
                if (progress) progress(index, total);
            }
        }
    }

    // The shared legend: the colour classes from each state's fmin to its fmax.
    const double legend_top = height * (1 - legend_share) + height * legend_share * 0.2;
    const double box_height = height * legend_share * 0.35;
    const double text_height = std::max(box_height * 0.8, smallest_text / 0.8);
    const double box_width = std::min(width * 0.6 / pictures::colour_class_count, box_height * 2.5);
    const double boxes_left = (width - box_width * pictures::colour_class_count) / 2;
    // The diverging map runs over each state's largest |f| on both sides of 0.
    const bool diverging = choices.palette == Palette::diverging;
    add_colour_bar(scene, boxes_left, legend_top, box_width * pictures::colour_class_count,
                   box_height, true, choices.palette, {diverging ? -1.0 : 0.0, 1.0});
    const std::string low = diverging ? "-|f|max" : "fmin", high = diverging ? "|f|max" : "fmax";
    scene.items.emplace_back(text_line(boxes_left - (low.size() + 1) * text_height * char_aspect,
                                       legend_top + box_height * 0.1, text_height, low));
    scene.items.emplace_back(
        text_line(boxes_left + box_width * pictures::colour_class_count + text_height * char_aspect,
                  legend_top + box_height * 0.1, text_height, high));
    const std::string note = legend_word("jeder Zustand in seinem eigenen Wertebereich", language);
    scene.items.emplace_back(text_line((width - note.size() * text_height * 0.8 * char_aspect) / 2,
                                       legend_top + box_height * 1.3, text_height * 0.8, note));
    return scene;
}

}  // namespace render
