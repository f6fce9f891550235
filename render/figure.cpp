// Figures: the square, drawing or plot placed in the output, the legend written beside it.
#include "render/figure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <utility>

#include "graphics/graphics_mode.h"
#include "numerics/orbital_names.h"
#include "numerics/readouts.h"
#include "pictures/colour_classes.h"
#include "pictures/density_grid.h"
#include "pictures/superposition.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "render/palette_square.h"
#include "render/picture_run.h"
#include "render/recording_canvas.h"

namespace render {

namespace {

namespace graph = platform::graph;

// The colour of the legend's texts and the axes, dark on white.
constexpr int ink = figure_ink;
// The program's relief and curves lie on a screen of 640 x 350 base units shown at 4:3.
constexpr double base_width = 640, base_height = 350;
constexpr double display_aspect = 4.0 / 3.0;
// The curves' r axis: r = 0 at x 10, the radius at x 510, on row 301; fmax at row 9.
constexpr double r_axis_left = 10, r_axis_right = 510, r_axis_row = 301, value_top_row = 9;
constexpr int relief_colour = 8;
// The relief's oblique view: each line from the front to the back this many device pixels further
// up and to the left in all.
constexpr double oblique_shift_px = 150;

// The figure's measures in text heights: the composition is 36 of them high.
constexpr double texts_per_height = 36;
// The legend's width: the relief's title needs more than the others' lines.
constexpr double legend_texts = 14, relief_legend_texts = 17;
constexpr double legend_below_texts = 6.5;  // the density legend's height in rows under the square
constexpr double axis_left_texts = 5, axis_bottom_texts = 3, axis_top_texts = 0.75;
// A character's width in its height.
constexpr double char_width = 0.6;
// No text of a figure with a physical size is smaller than this.
constexpr double smallest_text_points = 7;

// The English of the legends' words the program's catalogue does not hold.
struct OwnWord {
    std::string_view german, english;
};
constexpr OwnWord own_words[] = {
    {"Zust\x84nde (n, l, m) bis n = ", "States (n, l, m) up to n = "},
    {"jeder Zustand in seinem eigenen Wertebereich", "each state in its own range"},
    {"Terme", "Terms"},
    {"Energie", "Energy"},
    {"Radialknoten", "radial nodes"},
    {"Winkelknoten", "angular nodes"},
    {"P(im Bild)", "P(r < R)"},
    {"Wahrscheinlichkeitswolke", "Probability cloud"},
    {"Volumenbild", "Volume rendering"},
    {"Punkte", "points"},
    {"Ansicht", "view"},
    {"Farbe: Phase arg Psi", "colour: phase arg Psi"},
    {"Farbe: Vorzeichen", "colour: sign"},
    {"reell", "real"},
    {"Vorderoktant entfernt", "front octant removed"},
};

// The readouts' rows in text heights, and the gap above them.
constexpr double readout_row_texts = 1.3, readout_gap_texts = 0.7;
// The nucleus's charge of the pictures.
constexpr int picture_charge = 1;

}  // namespace

// The drawing of that aspect (width over height) as large as the output holds it with its axis
// margins and a legend beside it or below it of that many text heights, the whole centred. Texts
// are a 36th of the height, or the smallest size when that is larger, which takes its room from
// the drawing.
Frame frame_of(double aspect, double legend_beside, double legend_below, bool axes, int width,
               int height, double smallest_text) {
    const double left_texts = axes ? axis_left_texts : 0;
    const double margin_texts = axes ? axis_bottom_texts + axis_top_texts : 0;
    const double vertical_texts = margin_texts + legend_below;
    const double beside_texts = left_texts + legend_beside;
    const double per_height =
        (beside_texts + aspect * (texts_per_height - vertical_texts)) / texts_per_height;
    const double first_height = std::min(double(height), width / per_height);
    Frame f;
    f.text = std::max(first_height / texts_per_height, smallest_text);
    const double t = f.text;
    f.height =
        std::max(1.0, std::min(height - vertical_texts * t, (width - beside_texts * t) / aspect));
    f.width = f.height * aspect;
    const double whole_height = f.height + vertical_texts * t;
    // Width to spare goes to a legend's column beside, height to spare above and below.
    const double x0 = legend_beside > 0 ? 0 : (width - beside_texts * t - f.width) / 2;
    const double y0 = (height - whole_height) / 2;
    f.left = x0 + left_texts * t;
    f.top = y0 + (axes ? axis_top_texts * t : 0);
    f.legend_below = legend_below > 0;
    if (f.legend_below) {
        f.legend_left = f.left;
        f.legend_top = y0 + f.height + margin_texts * t;
        f.legend_width = f.width;
        f.legend_height = legend_below * t;
        return f;
    }
    f.legend_left = f.left + f.width + (axes ? t : 0);
    f.legend_width = width - f.legend_left;
    // The legend's column may take more of the output's height than the drawing does.
    f.legend_height = std::min(double(height), std::max(whole_height, texts_per_height * t));
    f.legend_top = (height - f.legend_height) / 2;
    return f;
}

double smallest_text(const FigureChoices& figure) {
    return smallest_text_points * figure.px_per_point;
}

Text text_at(double left, double top, double height, std::string cp437, int colour) {
    return Text{left, top, height * char_width, height, std::move(cp437), colour};
}

double text_width(const std::string& cp437, double height) {
    return static_cast<double>(cp437.size()) * height * char_width;
}

namespace {

void add_line(Scene& scene, double x1, double y1, double x2, double y2, int colour = ink) {
    scene.items.emplace_back(Polyline{{{x1, y1}, {x2, y2}}, colour});
}

// A tick's or length's value in its fewest digits: "40", "0.5", "1e-05".
std::string tick_number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string integer_text(int value) {
    return std::to_string(value);
}

std::string state_text(const numerics::Zustand& term) {
    return "n = " + integer_text(term.n) + "  l = " + integer_text(term.l) +
           "  m = " + integer_text(term.m);
}

// The terms of a superposition, one a line: "+0.4472 (3, 2, 1)".
std::vector<std::string> term_lines(const numerics::Zustandsliste& liste) {
    std::vector<std::string> lines;
    for (int k = 1; k <= liste.count; ++k) {
        const numerics::Zustand& t = liste.term(k);
        lines.push_back((t.coefficient >= 0 ? "+" : "") + legend_number(t.coefficient) + " (" +
                        integer_text(t.n) + ", " + integer_text(t.l) + ", " + integer_text(t.m) +
                        ")");
    }
    return lines;
}

// The scale bar of a round length under the radius, its label above the line, clear of it.
// The largest 1, 2 or 5 times a power of ten up to the length.
double round_length(double most) {
    const double power = std::pow(10, std::floor(std::log10(most)));
    return most >= 5 * power ? 5 * power : most >= 2 * power ? 2 * power : power;
}

// The bar is at most half the square and longest_px long.
void add_scale_bar(Scene& scene, double left, double bottom, double px_per_a0, double radius,
                   double longest_px, double text) {
    const double most = std::min(radius, longest_px / px_per_a0);
    if (!(most > 0)) return;
    const double length = round_length(most);
    const double px = length * px_per_a0;
    add_line(scene, left, bottom, left + px, bottom);
    add_line(scene, left, bottom - text * 0.4, left, bottom + text * 0.4);
    add_line(scene, left + px, bottom - text * 0.4, left + px, bottom + text * 0.4);
    const std::string label = tick_number(length) + " a0";
    scene.items.emplace_back(
        text_at(left + (px - text_width(label, text)) / 2, bottom - text * 1.7, text, label));
}

// Ticks with their values along the bottom edge (left to right from low to high) of a box.
void add_bottom_ticks(Scene& scene, double left, double right, double bottom, double low,
                      double high, double text, const std::string& unit) {
    for (double value : nice_ticks(low, high, 5)) {
        const double x = left + (value - low) / (high - low) * (right - left);
        add_line(scene, x, bottom, x, bottom + text * 0.5);
        const std::string label = tick_number(value);
        scene.items.emplace_back(
            text_at(x - text_width(label, text) / 2, bottom + text * 0.7, text, label));
    }
    scene.items.emplace_back(
        text_at(right - text_width(unit, text), bottom + text * 1.8, text, unit));
}

// Ticks along the left edge: the low value at the top when downward, else at the bottom.
void add_left_ticks(Scene& scene, double left, double top, double bottom, double low, double high,
                    bool downward, double text) {
    for (double value : nice_ticks(low, high, 5)) {
        const double share = (value - low) / (high - low);
        const double y = downward ? top + share * (bottom - top) : bottom - share * (bottom - top);
        add_line(scene, left - text * 0.5, y, left, y);
        const std::string label = tick_number(value);
        scene.items.emplace_back(
            text_at(left - text * 0.7 - text_width(label, text), y - text / 2, text, label));
    }
}

// Whether a text of the scene lies over the box.
bool text_over(const Scene& scene, double left, double top, double right, double bottom) {
    return std::any_of(scene.items.begin(), scene.items.end(), [&](const SceneItem& item) {
        const auto* text = std::get_if<Text>(&item);
        return text && text->left < right &&
               left < text->left + text_width(text->cp437, text->cell_height) &&
               text->top < bottom && top < text->top + text->cell_height;
    });
}

// The readouts as rows from top down at x, moved down as a block past texts already there (the
// relief's axis labels) if it then fits above bottom. Else a row too wide for right or over a
// text is left out, and the rows past the bottom, so that nothing overlaps.
void add_readouts(Scene& scene, const std::vector<std::string>& lines, double x, double top,
                  double bottom, double right, double t) {
    auto row_free = [&](const std::string& line, double y) {
        const double end = x + text_width(line, t);
        return end <= right && !text_over(scene, x, y, end, y + t);
    };
    const double block = readout_row_texts * t * (lines.size() - 1.0) + t;
    for (double start = top; start + block <= bottom; start += t / 2) {
        bool free = true;
        for (std::size_t k = 0; k < lines.size() && free; ++k)
            free = row_free(lines[k], start + readout_row_texts * t * k);
        if (!free) continue;
        for (std::size_t k = 0; k < lines.size(); ++k)
            scene.items.emplace_back(text_at(x, start + readout_row_texts * t * k, t, lines[k]));
        return;
    }
    double y = top;
    for (const std::string& line : lines) {
        if (y + t > bottom) break;
        if (row_free(line, y)) scene.items.emplace_back(text_at(x, y, t, line));
        y += readout_row_texts * t;
    }
}

// The room the readouts take in text heights, the gap above them included; none without them.
double readout_texts(const std::vector<std::string>& lines) {
    return lines.empty() ? 0 : readout_gap_texts + readout_row_texts * lines.size();
}

// The value the bar's label of class c (1 to 13) names, from fmin to fmax; a middle that only
// rounding keeps from 0 (a range symmetric about 0) is 0.
double bar_value(numerics::Wertebereich range, int c) {
    const double classes = pictures::colour_class_count - 1;
    const double value = range.fmin + (range.fmax - range.fmin) * (c - 1) / classes;
    const double size = std::max(std::fabs(range.fmin), std::fabs(range.fmax));
    return std::fabs(value) < 1e-12 * size ? 0.0 : value;
}

// The density legend in rows under the square: the quantity with its unit, the colour bar from
// fmin at the left to fmax at the right with its values, the state and the scale bar.
void add_legend_below(Scene& scene, const Frame& f, const PictureChoices& choices,
                      const FigureChoices& figure, numerics::Wertebereich range,
                      const std::vector<std::string>& readouts) {
    const double t = f.text, x = f.legend_left, y = f.legend_top;
    scene.items.emplace_back(text_at(x, y + 0.6 * t, t,
                                     legend_word("Darstellung:", figure.language) + " " +
                                         numerics::darstellung_name(choices.darstellung) + " [" +
                                         darstellung_unit(choices.darstellung) + "]"));
    const double bar_width = std::min(f.legend_width, std::max(22 * t, f.legend_width * 0.6));
    const double bar_top = y + 2 * t, bar_height = 1.2 * t;
    range = palette_range(choices.palette, range);
    add_colour_bar(scene, x, bar_top, bar_width, bar_height, true, choices.palette, range);
    for (int c : {1, 7, 13}) {
        const double value = bar_value(range, c);
        const double centre = x + bar_share(choices.palette, c) * bar_width;
        const std::string label = legend_number(value);
        add_line(scene, centre, bar_top + bar_height, centre, bar_top + bar_height + 0.3 * t);
        // The end labels stay over the bar's ends, the middle one centred.
        const double label_left = c == 1    ? x
                                  : c == 13 ? x + bar_width - text_width(label, t)
                                            : centre - text_width(label, t) / 2;
        scene.items.emplace_back(text_at(label_left, bar_top + bar_height + 0.4 * t, t, label));
    }
    const std::string state = state_text(choices.liste.term(1));
    scene.items.emplace_back(text_at(x, y + 5 * t, t, state));
    add_readouts(scene, readouts, x, y + (legend_below_texts + 0.2) * t,
                 std::min(double(scene.height), y + f.legend_height), scene.width, t);
    if (figure.axes) return;
    // The scale bar at the row's right end, its label left of it, clear of the line.
    const double px_per_a0 = f.width / (2 * choices.radius);
    const double label_room = 7 * t;
    const double longest = f.legend_width - text_width(state, t) - label_room - 2 * t;
    const double most = std::min(choices.radius, longest / px_per_a0);
    if (!(most > 0)) return;
    const double length = round_length(most);
    const double right = x + f.legend_width, left = right - length * px_per_a0;
    const double line_y = y + 5.5 * t;
    add_line(scene, left, line_y, right, line_y);
    add_line(scene, left, line_y - 0.4 * t, left, line_y + 0.4 * t);
    add_line(scene, right, line_y - 0.4 * t, right, line_y + 0.4 * t);
    const std::string label = tick_number(length) + " a0";
    scene.items.emplace_back(text_at(left - 0.6 * t - text_width(label, t), y + 5 * t, t, label));
}

// The unit of a plane's quantity in code page 437.
std::string plane_unit(PlaneShown shown) {
    switch (shown) {
        case PlaneShown::psi2:
        case PlaneShown::phase:
            return darstellung_unit(numerics::Darstellung::psi_squared);
        case PlaneShown::rpsi2:
            return darstellung_unit(numerics::Darstellung::r_psi_squared);
        case PlaneShown::rpsi_2:
            return darstellung_unit(numerics::Darstellung::r_squared_psi_squared);
        default:
            return darstellung_unit(numerics::Darstellung::psi);
    }
}

// A complex coefficient with four significant digits: "+0.4472", "+0.3-0.4i", "-i".
std::string complex_text(std::complex<double> c) {
    const std::string re = (c.real() >= 0 ? "+" : "") + legend_number(c.real());
    if (c.imag() == 0) return re;
    const std::string im = (c.imag() >= 0 ? "+" : "") + legend_number(c.imag()) + "i";
    return c.real() == 0 ? im : re + im;
}

// A term's state: the real orbital's name in the real basis, else (n, l, m).
std::string plane_term_name(const numerics::ComplexTerm& t, numerics::Basis basis) {
    if (basis == numerics::Basis::real)
        return numerics::real_orbital_name(t.n, t.l, t.m, numerics::TextEncoding::cp437);
    return "(" + integer_text(t.n) + ", " + integer_text(t.l) + ", " + integer_text(t.m) + ")";
}

// The plane in the legend: "Ebene xy", or its normal and offset.
std::vector<std::string> plane_lines(const numerics::PlaneChoice& plane,
                                     platform::Language language) {
    const std::string word = language == platform::Language::german ? "Ebene " : "plane ";
    switch (plane.name) {
        case numerics::PlaneName::xz:
            return {word + "xz"};
        case numerics::PlaneName::xy:
            return {word + "xy"};
        case numerics::PlaneName::yz:
            return {word + "yz"};
        case numerics::PlaneName::by_normal:
            break;
    }
    const numerics::Vector3& n = plane.normal;
    std::vector<std::string> lines = {word + "n = (" + tick_number(n.x) + ", " + tick_number(n.y) +
                                      ", " + tick_number(n.z) + ")"};
    if (plane.offset_a0 != 0) lines.push_back("D = " + tick_number(plane.offset_a0) + " a0");
    return lines;
}

// The hue bar of the phase from 0 at the bottom to 2π at the top, labelled 0, π/2, π, 3π/2, 2π.
void add_hue_bar(Scene& scene, double x, double top, double height, double t) {
    const int steps = std::max(2, static_cast<int>(std::ceil(height)));
    RgbImage bar{x, top, 2 * t, height, 1, steps, {}};
    for (int i = 0; i < steps; ++i)
        bar.pixels.push_back(hue_rgb(2 * std::numbers::pi * (1 - (i + 0.5) / steps)));
    scene.items.emplace_back(std::move(bar));
    const char* labels[] = {"0", "\xE3/2", "\xE3", "3\xE3/2", "2\xE3"};
    for (int k = 0; k < 5; ++k) {
        const double y = top + height - height * k / 4;
        add_line(scene, x + 2 * t, y, x + 2.5 * t, y);
        scene.items.emplace_back(text_at(x + 2.8 * t, y - t / 2, t, labels[k]));
    }
}

}  // namespace

// A figure's scene at the output's size in the picture palette, lines as thick as its text asks.
Scene figure_canvas(int width, int height, const Frame& f) {
    Scene scene;
    scene.width = width;
    scene.height = height;
    const std::array<std::uint8_t, 16> registers = palette_registers(true);
    for (std::size_t i = 0; i < scene.palette.size(); ++i)
        scene.palette[i] = graph::ega_colour_rgb(registers[i]);
    scene.background = scene.palette[0];
    scene.line_width = std::max(1.0, f.text / 12);
    return scene;
}

namespace {

// The square's image in the frame's box.
template <typename Pixels>
void add_square_image(Scene& scene, Pixels image, const Frame& f) {
    image.left = f.left, image.top = f.top, image.width = f.width, image.height = f.height;
    scene.items.emplace_back(std::move(image));
}

// The axes through the square's centre, and with --axes its ticks in a0 along two edges.
void add_square_axes(Scene& scene, const Frame& f, double radius, int colour, bool ticks) {
    const double middle_x = f.left + f.width / 2, middle_y = f.top + f.height / 2;
    add_line(scene, f.left, middle_y, f.left + f.width, middle_y, colour);
    add_line(scene, middle_x, f.top, middle_x, f.top + f.height, colour);
    if (!ticks) return;
    add_bottom_ticks(scene, f.left, f.left + f.width, f.top + f.height, -radius, radius, f.text,
                     "a0");
    add_left_ticks(scene, f.left, f.top, f.top + f.height, -radius, radius, true, f.text);
}

// The column's colour bar from fmin at the bottom to fmax at the top, with three values beside.
void add_value_bar(Scene& scene, double x, double bar_top, double bar_height, double t,
                   Palette palette, numerics::Wertebereich range) {
    const numerics::Wertebereich r = palette_range(palette, range);
    add_colour_bar(scene, x, bar_top, 2 * t, bar_height, false, palette, r);
    for (int c : {1, 7, 13}) {
        const double value = bar_value(r, c);
        const double centre = bar_top + bar_height - bar_share(palette, c) * bar_height;
        add_line(scene, x + 2 * t, centre, x + 2.5 * t, centre);
        scene.items.emplace_back(text_at(x + 2.8 * t, centre - t / 2, t, legend_number(value)));
    }
}

// The column's lines under the bar from line_y on, the readouts under them, ending above the scale
// bar's label, and the scale bar at the column's foot (unless the axes have ticks).
void add_column_foot(Scene& scene, const Frame& f, const FigureChoices& figure,
                     const std::vector<std::string>& lines, double x, double line_y,
                     const std::vector<std::string>& readouts, double radius, int width,
                     int height) {
    const double t = f.text;
    scene.items.emplace_back(text_at(x, line_y, t, lines.front()));
    for (std::size_t k = 1; k < lines.size(); ++k)
        scene.items.emplace_back(text_at(x, line_y += 1.3 * t, t, lines[k]));
    const double legend_bottom =
        std::min(double(height), f.legend_top + f.legend_height - (figure.axes ? 0 : 3.1 * t));
    add_readouts(scene, readouts, x, line_y + 2 * t, legend_bottom, width, t);
    if (!figure.axes)
        add_scale_bar(scene, x, f.legend_top + f.legend_height - 1.2 * t, f.width / (2 * radius),
                      radius, (legend_texts - 2) * t, t);
}

// The legend's lines of a plane view's state: a real orbital's name over its quantum numbers, or
// the terms, then the plane and the charge.
std::vector<std::string> plane_state_lines(const PlaneView& view, platform::Language language) {
    std::vector<std::string> lines;
    const numerics::ComplexState& state = view.state;
    if (state.terms.size() == 1) {
        const numerics::ComplexTerm& term = state.terms.front();
        if (state.basis == numerics::Basis::real)
            lines.push_back(plane_term_name(term, state.basis));
        lines.push_back(state_text(numerics::Zustand{1.0, term.n, term.l, term.m}));
    } else {
        lines.push_back(legend_word("Terme", language));
        for (const numerics::ComplexTerm& term : state.terms)
            lines.push_back(complex_text(term.coefficient) + " " +
                            plane_term_name(term, state.basis));
    }
    for (const std::string& line : plane_lines(view.plane, language)) lines.push_back(line);
    if (state.nuclear_charge != 1)
        lines.push_back(
            "Z = " + integer_text(state.nuclear_charge) +
            (language == platform::Language::german ? ", L\x84ngen / Z" : ", lengths / Z"));
    return lines;
}

// The square of any plane from ψ of the state at each pixel's point, the legend beside it: the
// quantity, its bar (the hue bar and |ψ|²'s range for the phase), the state, the plane, Z and the
// readouts.
Scene plane_figure(const PictureChoices& choices, const FigureChoices& figure, int width,
                   int height, pictures::PictureRun& run) {
    const bool legend = figure.layout == Layout::figure;
    const std::vector<std::string> readouts = legend && figure.readouts
                                                  ? readout_lines(choices, figure.language)
                                                  : std::vector<std::string>{};
    const PlaneSource source = plane_source(*choices.plane_view, choices.radius,
                                            plane_figure_side_px(figure, width, height));
    const PlaneRange scanned = plane_range(source, choices.plane_view->shown);
    run.range = choices.range ? *choices.range : scanned.widened.range;
    run.all_values_identical = !choices.range && scanned.widened.all_values_identical;
    run.drawn = true;
    return plane_figure_of(choices, figure, source, run.range, scanned.complex, readouts, width,
                           height);
}

}  // namespace

int plane_figure_side_px(const FigureChoices& figure, int width, int height) {
    const Frame f = frame_of(1, figure.layout == Layout::figure ? legend_texts : 0, 0, figure.axes,
                             width, height, smallest_text(figure));
    return std::max(1, static_cast<int>(std::lround(f.width)));
}

Scene plane_figure_of(const PictureChoices& choices, const FigureChoices& figure,
                      const PlaneSource& source, numerics::Wertebereich range, bool complex,
                      const std::vector<std::string>& readouts, int width, int height) {
    const PlaneView& view = *choices.plane_view;
    const bool legend = figure.layout == Layout::figure;
    const Frame f = frame_of(1, legend ? legend_texts : 0, 0, figure.axes, width, height,
                             smallest_text(figure));
    Scene scene = figure_canvas(width, height, f);
    const int side_px = std::max(1, static_cast<int>(std::lround(f.width)));
    const bool phase = view.shown == PlaneShown::phase;
    if (choices.palette == Palette::classes && !phase)
        add_square_image(scene, plane_class_square(source, range, choices.z_up, side_px, side_px),
                         f);
    else
        add_square_image(
            scene, plane_rgb_square(source, range, choices.palette, choices.z_up, side_px, side_px),
            f);
    const int axes_colour =
        (choices.palette == Palette::diverging && !phase) && figure.background == Background::black
            ? 0
            : ink;
    add_square_axes(scene, f, choices.radius, axes_colour, figure.axes);
    if (!legend) return scene;

    const double t = f.text, x = f.legend_left + t, y = f.legend_top;
    scene.items.emplace_back(text_at(x, y + t, t,
                                     legend_word("Darstellung:", figure.language) + " " +
                                         plane_quantity_name(view.shown, complex)));
    scene.items.emplace_back(text_at(
        x, y + 2.5 * t, t, phase ? std::string("[rad]") : "[" + plane_unit(view.shown) + "]"));
    const std::vector<std::string> state_lines = plane_state_lines(view, figure.language);
    const double phase_rows = phase ? 2.6 : 0;
    const double below_bar = (2.5 + 1.3 * static_cast<double>(state_lines.size()) + phase_rows +
                              (figure.axes ? 0 : 3) + readout_texts(readouts)) *
                             t;
    const double bar_top = y + 5 * t;
    const double bar_height = std::clamp(f.legend_height - 5 * t - below_bar, 4 * t, 20 * t);
    double line_y = bar_top + bar_height + 1.5 * t;
    if (phase) {
        add_hue_bar(scene, x, bar_top, bar_height, t);
        scene.items.emplace_back(
            text_at(x, line_y, t, "|Psi|\xFD [" + plane_unit(view.shown) + "]"));
        scene.items.emplace_back(
            text_at(x, line_y += 1.3 * t, t,
                    legend_number(range.fmin) + " .. " + legend_number(range.fmax)));
        line_y += 1.3 * t;
    } else {
        add_value_bar(scene, x, bar_top, bar_height, t, choices.palette, range);
    }
    add_column_foot(scene, f, figure, state_lines, x, line_y, readouts, choices.radius, width,
                    height);
    return scene;
}

namespace {

// The density square: the class of every output pixel, the program's axes through the centre.
Scene density_figure(const PictureChoices& choices, const FigureChoices& figure, int width,
                     int height, pictures::PictureRun& run) {
    if (choices.plane_view) return plane_figure(choices, figure, width, height, run);
    numerics::Zustandsliste liste = choices.liste;
    if (choices.kind == PictureKind::superposition) pictures::normalise_coefficients(liste);
    const pictures::TablesAndRange numbers = pictures::compute_tables_and_range(
        liste, choices.radius, choices.darstellung, choices.range, pictures::RunHooks{});
    run.range = numbers.range;
    run.all_values_identical = numbers.all_values_identical;
    run.drawn = true;

    // The legend beside the square, or below it where that leaves the square more room (in an
    // output about as tall as wide); a superposition's terms need the column.
    const bool legend = figure.layout == Layout::figure;
    const std::vector<std::string> readouts = legend && figure.readouts
                                                  ? readout_lines(choices, figure.language)
                                                  : std::vector<std::string>{};
    Frame f = frame_of(1, legend ? legend_texts : 0, 0, figure.axes, width, height,
                       smallest_text(figure));
    if (legend && choices.kind != PictureKind::superposition) {
        const Frame below = frame_of(1, 0, legend_below_texts + readout_texts(readouts),
                                     figure.axes, width, height, smallest_text(figure));
        if (below.width > f.width + 0.5) f = below;
    }
    Scene scene = figure_canvas(width, height, f);

    const int side_px = std::max(1, static_cast<int>(std::lround(f.width)));
    if (choices.palette == Palette::classes && !choices.z_up) {
        // The pictures' own class grid, the quickest way to the classes.
        const pictures::ClassGrid grid = pictures::density_class_grid(
            numbers.tables, choices.radius, numbers.range, side_px, side_px);
        Image image{f.left, f.top, f.width, f.height, grid.columns, grid.rows, {}};
        image.colours.assign(grid.classes.begin(), grid.classes.end());
        scene.items.emplace_back(std::move(image));
    } else if (choices.palette == Palette::classes) {
        add_square_image(scene,
                         class_square(numbers.tables, choices.radius, numbers.range, choices.z_up,
                                      side_px, side_px),
                         f);
    } else {
        add_square_image(scene,
                         palette_square(numbers.tables, choices.radius, numbers.range,
                                        choices.palette, choices.z_up, side_px, side_px),
                         f);
    }
    // The axes through the centre; dark over the diverging map's white, as the ink is on a white
    // page.
    const int axes_colour =
        choices.palette == Palette::diverging && figure.background == Background::black ? 0 : ink;
    add_square_axes(scene, f, choices.radius, axes_colour, figure.axes);
    if (!legend) return scene;
    if (f.legend_below) {
        add_legend_below(scene, f, choices, figure, numbers.range, readouts);
        return scene;
    }

    const double t = f.text, x = f.legend_left + t, y = f.legend_top;
    scene.items.emplace_back(text_at(x, y + t, t,
                                     legend_word("Darstellung:", figure.language) + " " +
                                         numerics::darstellung_name(choices.darstellung)));
    scene.items.emplace_back(
        text_at(x, y + 2.5 * t, t, "[" + darstellung_unit(choices.darstellung) + "]"));
    // The bar from fmin at the bottom to fmax at the top, each value at its class's box, as tall
    // as the column leaves it beside the state and the scale bar.
    const int state_lines = choices.kind == PictureKind::superposition ? liste.count + 1 : 1;
    const double below_bar =
        (2.5 + 1.3 * state_lines + (figure.axes ? 0 : 3) + readout_texts(readouts)) * t;
    const double bar_top = y + 5 * t;
    const double bar_height = std::clamp(f.legend_height - 5 * t - below_bar, 4 * t, 20 * t);
    add_value_bar(scene, x, bar_top, bar_height, t, choices.palette, numbers.range);
    std::vector<std::string> lines;
    if (choices.kind == PictureKind::superposition) {
        lines.push_back(legend_word("Terme", figure.language));
        for (const std::string& line : term_lines(liste)) lines.push_back(line);
    } else {
        lines.push_back(state_text(liste.term(1)));
    }
    add_column_foot(scene, f, figure, lines, x, bar_top + bar_height + 1.5 * t, readouts,
                    choices.radius, width, height);
    return scene;
}

// The relief or the curves drawn by the program's picture code, their lines (and no texts) placed
// over the figure's drawing area, and the legend beside.
Scene drawn_figure(const PictureChoices& choices, const FigureChoices& figure, int width,
                   int height, pictures::PictureRun& run) {
    const bool curves = choices.kind == PictureKind::radial_plots;
    const int page_height = std::max(height, 350);
    const int page_width = static_cast<int>(std::lround(page_height * display_aspect));
    const int detail = line_detail(choices.kind, page_width, page_height);
    const int canvas_height = page_height * detail, canvas_width = page_width * detail;
    RecordingCanvas canvas(canvas_width, canvas_height, palette_registers(!curves),
                           canvas_width / base_width, canvas_height / base_height, detail);
    // Whether ψ of a plane view is complex there, so that psi names Re ψ.
    bool complex = false;
    run = choices.plane_view && !curves ? draw_plane_relief(canvas, choices, complex)
                                        : draw_picture(canvas, choices);
    double r_left = r_axis_left, r_row = r_axis_row, r_right = r_axis_right,
           top_row = value_top_row;
    graphics::world_to_pixel(canvas.world(), r_left, r_row);
    graphics::world_to_pixel(canvas.world(), r_right, top_row);
    const Scene drawn = canvas.finish();

    // The lines that belong to the drawing: the relief's, or the curves and axes above the scale
    // bar under the r axis.
    std::vector<Polyline> lines;
    double low_x = 1e300, high_x = -1e300, low_y = 1e300, high_y = -1e300;
    for (const SceneItem& item : drawn.items) {
        const auto* line = std::get_if<Polyline>(&item);
        if (!line) continue;
        if (!curves && line->colour != relief_colour) continue;
        if (curves && std::any_of(line->points.begin(), line->points.end(),
                                  [&](const Point& p) { return p.y > r_row + 1.5; }))
            continue;
        for (const Point& p : line->points) {
            low_x = std::min(low_x, p.x);
            high_x = std::max(high_x, p.x);
            low_y = std::min(low_y, p.y);
            high_y = std::max(high_y, p.y);
        }
        lines.push_back(*line);
    }
    if (curves) {
        low_x = std::min(low_x, r_left);
        high_x = std::max(high_x, r_right);
        low_y = std::min(low_y, top_row);
        high_y = std::max(high_y, r_row);
    }
    if (lines.empty()) low_x = low_y = 0, high_x = high_y = 1;
    // The canvas's pixels are shown at 4:3: a column is this much wider than a row is high.
    const double column_width = (display_aspect / canvas_width) / (1.0 / canvas_height);
    const double aspect =
        std::max(0.2, (high_x - low_x) * column_width / std::max(1.0, high_y - low_y));
    const bool legend = figure.layout == Layout::figure;
    const double legend_width = !legend ? 0 : curves ? legend_texts : relief_legend_texts;
    const Frame f =
        frame_of(aspect, legend_width, 0, figure.axes, width, height, smallest_text(figure));
    const double scale_y = f.height / std::max(1.0, high_y - low_y);
    const double scale_x = scale_y * column_width;
    auto at = [&](Point p) {
        return Point{f.left + (p.x - low_x) * scale_x, f.top + (p.y - low_y) * scale_y};
    };

    Scene scene;
    scene.width = width;
    scene.height = height;
    scene.palette = drawn.palette;
    scene.background = scene.palette[0];
    scene.line_width = std::max(1.0, curves ? f.text / 12 : f.height / 1200);
    for (Polyline& line : lines) {
        for (Point& p : line.points) p = at(p);
        scene.items.emplace_back(std::move(line));
    }
    const double t = f.text;
    if (figure.axes && curves) {
        const Point origin = at({r_left, r_row}), end = at({r_right, top_row});
        add_bottom_ticks(scene, origin.x, end.x, origin.y, 0, choices.radius, t, "r / a0");
        add_left_ticks(scene, origin.x, end.y, origin.y, 0, choices.fmax, false, t);
    } else if (figure.axes && choices.radius > 0) {
        // The relief's floor as the picture lays it: the front line (b = radius) from the shift's
        // column at the level of 0, each line behind one step up and to the left.
        const double r = choices.radius, max_x = canvas_width - 1.0, max_y = canvas_height - 1.0;
        const double shift = oblique_shift_px * detail;
        double fz = (max_y - shift) / (run.range.fmax - run.range.fmin);
        if (!std::isfinite(fz)) fz = 0;
        auto floor = [&](double a, double b) {
            const double back = shift * (r - b) / (2 * r);
            return at({shift - back + (a + r) / (2 * r) * (max_x - shift) + 0.5,
                       max_y + run.range.fmin * fz - back + 0.5});
        };
        // Ticks down from the front edge with their values under them, to the right of the
        // right edge with theirs beside.
        for (double a : nice_ticks(-r, r, 5)) {
            const Point p = floor(a, r);
            const std::string label = tick_number(a);
            add_line(scene, p.x, p.y, p.x, p.y + t / 2);
            scene.items.emplace_back(
                text_at(p.x - text_width(label, t) / 2, p.y + 0.7 * t, t, label));
        }
        for (double b : nice_ticks(-r, r, 4)) {
            const Point p = floor(r, b);
            add_line(scene, p.x, p.y, p.x + t / 2, p.y);
            scene.items.emplace_back(text_at(p.x + 0.8 * t, p.y - t / 2, t, tick_number(b)));
        }
        const Point corner = floor(r, r);
        scene.items.emplace_back(
            text_at(corner.x - text_width("a0", t), corner.y + 1.8 * t, t, "a0"));
    }
    if (!legend) return scene;

    const double x = f.legend_left + t;
    double y = f.legend_top + t;
    if (curves) {
        scene.items.emplace_back(text_at(x, y, t, "r\xFDR(r)\xFD  [" + curves_unit() + "]"));
        for (int k = 1; k <= choices.liste.count; ++k) {
            y += 1.6 * t;
            const int colour = 15 - k;
            const numerics::Zustand& term = choices.liste.term(k);
            add_line(scene, x, y + t / 2, x + 2 * t, y + t / 2, colour);
            scene.items.emplace_back(
                text_at(x + 3 * t, y, t,
                        "n = " + integer_text(term.n) + "  l = " + integer_text(term.l), colour));
        }
        y += 2.5 * t;
        scene.items.emplace_back(text_at(x, y, t, "fmax = " + tick_number(choices.fmax)));
    } else {
        scene.items.emplace_back(
            text_at(x, y, t, legend_word("Wasserstoffwellenfunktion", figure.language)));
        const PlaneView* view = choices.plane_view ? &*choices.plane_view : nullptr;
        scene.items.emplace_back(
            text_at(x, y += 2 * t, t,
                    legend_word("Darstellung:", figure.language) + " " +
                        (view ? plane_quantity_name(view->shown, complex)
                              : std::string(numerics::darstellung_name(choices.darstellung)))));
        scene.items.emplace_back(text_at(
            x, y += 1.5 * t, t,
            "[" + (view ? plane_unit(view->shown) : darstellung_unit(choices.darstellung)) + "]"));
        scene.items.emplace_back(
            text_at(x, y += 2 * t, t, legend_word("Werteber.: ", figure.language)));
        scene.items.emplace_back(
            text_at(x, y += 1.5 * t, t,
                    legend_number(run.range.fmin) + " .. " + legend_number(run.range.fmax)));
        const std::vector<std::string> state_lines =
            view ? plane_state_lines(*view, figure.language)
                 : std::vector{state_text(choices.liste.term(1))};
        scene.items.emplace_back(text_at(x, y += 2 * t, t, state_lines.front()));
        for (std::size_t k = 1; k < state_lines.size(); ++k)
            scene.items.emplace_back(text_at(x, y += 1.3 * t, t, state_lines[k]));
    }
    y += 2 * t;
    scene.items.emplace_back(text_at(
        x, y, t,
        legend_word("Radius", figure.language) + " " + tick_number(choices.radius) + " a0"));
    if (figure.readouts)
        add_readouts(scene, readout_lines(choices, figure.language), x, y + 2 * t,
                     std::min(double(height), f.legend_top + f.legend_height), width, t);
    return scene;
}

}  // namespace

std::array<std::uint8_t, 16> palette_registers(bool picture_palette) {
    std::array<std::uint8_t, 16> registers = graph::ega_default_palette;
    if (!picture_palette) return registers;
    for (std::size_t i = 0; i < registers.size(); ++i)
        if (graphics::picture_palette.colours[i] != 0xFF)
            registers[i] = graphics::picture_palette.colours[i] & 0x3F;
    return registers;
}

std::optional<Layout> layout_of_word(const std::string& word) {
    if (word == "screen") return Layout::screen;
    if (word == "figure") return Layout::figure;
    if (word == "picture") return Layout::picture;
    return std::nullopt;
}

std::optional<Background> background_of_word(const std::string& word) {
    if (word == "black") return Background::black;
    if (word == "white") return Background::white;
    if (word == "transparent") return Background::transparent;
    return std::nullopt;
}

std::string legend_number(double value) {
    if (value == 0 || !std::isfinite(value)) return value == 0 ? "0" : "?";
    char text[32];
    std::snprintf(text, sizeof text, "%#.4g", value);
    std::string s = text;
    // "1.234e-09" as "1.234e-9"; a point that ends the digits goes.
    if (const std::size_t e = s.find('e'); e != std::string::npos) {
        std::string exponent = s.substr(e + 1);
        const bool negative = exponent[0] == '-';
        exponent = exponent.substr(exponent.find_first_not_of("+-0"));
        s = s.substr(0, e) + "e" + (negative ? "-" : "") + exponent;
    }
    if (const std::size_t point = s.find('.');
        point != std::string::npos && (point + 1 == s.size() || s[point + 1] == 'e'))
        s.erase(point, 1);
    return s;
}

std::string darstellung_unit(numerics::Darstellung darstellung) {
    switch (darstellung) {
        case numerics::Darstellung::psi:
            return "a0^-3/2";
        case numerics::Darstellung::psi_squared:
            return "a0^-3";
        case numerics::Darstellung::r_psi_squared:
            return "a0^-2";
        case numerics::Darstellung::r_squared_psi_squared:
            return "a0^-1";
    }
    return {};
}

std::string curves_unit() {
    return "a0^-1";
}

std::string legend_word(std::string_view german, platform::Language language) {
    if (language == platform::Language::german) return std::string(german);
    for (const platform::CatalogueEntry& entry : platform::text_catalogue())
        if (entry.german == german && !entry.english.empty()) return std::string(entry.english);
    for (const OwnWord& word : own_words)
        if (word.german == german) return std::string(word.english);
    return std::string(german);
}

std::vector<std::string> readout_lines(const PictureChoices& choices, platform::Language language) {
    if (choices.kind == PictureKind::radial_plots) return {};
    if (choices.plane_view) {
        // The readouts take the complex basis's terms; the real basis's combinations of ±|m|
        // have the same energy, radii, nodes and radial probability.
        const numerics::ComplexState& state = choices.plane_view->state;
        return readout_lines_of(state.terms, state.nuclear_charge, choices.radius, language);
    }
    const int count = choices.kind == PictureKind::superposition ? choices.liste.count : 1;
    std::vector<numerics::ReadoutTerm> terms;
    for (int k = 1; k <= count; ++k) {
        const numerics::Zustand& t = choices.liste.term(k);
        terms.push_back({t.coefficient, t.n, t.l, t.m});
    }
    return readout_lines_of(terms, picture_charge, choices.radius, language);
}

std::vector<std::string> readout_lines_of(std::span<const numerics::ReadoutTerm> terms, int charge,
                                          double radius, platform::Language language) {
    if (numerics::readout_check(terms, charge).fault != numerics::ReadoutFault::none) return {};
    const numerics::Readouts r = numerics::state_readouts(terms, charge, radius);
    const std::string energy = legend_word("Energie", language) + " ";
    std::vector<std::string> lines = {
        energy + legend_number(r.energy_hartree) + " Eh",
        std::string(energy.size(), ' ') + legend_number(r.energy_ev) + " eV",
        "<r> " + legend_number(r.mean_radius_a0) + " a0",
        "<r\xFD> " + legend_number(r.mean_square_radius_a0) + " a0\xFD",
    };
    if (r.eigenstate) {
        lines.push_back(legend_word("Radialknoten", language) + " " + integer_text(r.radial_nodes));
        lines.push_back(legend_word("Winkelknoten", language) + " " +
                        integer_text(r.angular_nodes));
    }
    lines.push_back(legend_word("P(im Bild)", language) + " " +
                    probability_text(r.probability_within));
    return lines;
}

std::string probability_text(double probability) {
    const std::string percent = legend_number(100 * probability);
    if (percent != "100.0") return percent + " %";
    // Closer to 1 than the quadrature's accuracy, the rest is not known.
    const double rest = 1 - probability;
    if (rest < 1e-12) return "1 - <1e-12";
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", rest);
    std::string s = text;
    const std::size_t e = s.find('e');
    const std::string exponent = s.substr(e + 2);
    return "1 - " + s.substr(0, e) + "e-" + exponent.substr(exponent.find_first_not_of('0'));
}

std::vector<double> nice_ticks(double low, double high, int count) {
    std::vector<double> ticks;
    if (!(high > low) || count < 1) return ticks;
    const double rough = (high - low) / count;
    const double power = std::pow(10, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough) {
            step = factor * power;
            break;
        }
    const double slack = step * 1e-9;
    for (double k = std::ceil((low - slack) / step); k * step <= high + slack; ++k)
        ticks.push_back(std::abs(k * step) < slack ? 0 : k * step);
    return ticks;
}

void add_colour_bar(Scene& scene, double left, double top, double width, double height, bool across,
                    Palette palette, numerics::Wertebereich range) {
    for (SceneItem& item : colour_bar_items(palette, range, left, top, width, height,
                                            across ? BarStart::left : BarStart::bottom))
        scene.items.push_back(std::move(item));
}

double bar_share(Palette palette, int c) {
    const int classes = pictures::colour_class_count;
    return palette == Palette::classes ? (c - 0.5) / classes : double(c - 1) / (classes - 1);
}

void set_background(Scene& scene, Background background) {
    if (background == Background::black) return;
    // The page and erased boxes white, white texts and axes black, the yellow of texts and the
    // first curve darkened so that it reads.
    constexpr std::uint32_t white = 0xFFFFFF, black = 0x000000, dark_yellow = 0x8A6D00;
    scene.palette[0] = white;
    scene.palette[15] = black;
    scene.palette[14] = dark_yellow;
    scene.background = white;
    scene.transparent = background == Background::transparent;
}

int line_detail(PictureKind kind, int width, int height) {
    // The relief's heights are 16-bit numbers, so the canvas stays within the largest output.
    constexpr int most_line_detail = 4;
    if (kind != PictureKind::surface && kind != PictureKind::radial_plots) return 1;
    return std::clamp(largest_side_px / std::max(width, height), 1, most_line_detail);
}

Scene figure_scene(const PictureChoices& choices, const FigureChoices& figure, int width,
                   int height, pictures::PictureRun& run) {
    Scene scene = choices.kind == PictureKind::density || choices.kind == PictureKind::superposition
                      ? density_figure(choices, figure, width, height, run)
                      : drawn_figure(choices, figure, width, height, run);
    set_background(scene, figure.background);
    return scene;
}

}  // namespace render
