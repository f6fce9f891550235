// Figures for print and slides: the picture's square (the relief's drawing, the curves' plot)
// filling the height of the output with the renderer's own legend beside it, or the bare square; on
// a black, white or transparent background, with axis ticks in Bohr radii if asked for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/readouts.h"
#include "numerics/tables.h"
#include "pictures/picture_run.h"
#include "platform/texts.h"
#include "render/choices.h"
#include "render/palette.h"
#include "render/plane_square.h"
#include "render/scene.h"

namespace render {

enum class Layout { screen, figure, picture };
enum class Background { black, white, transparent };

struct FigureChoices {
    Layout layout = Layout::figure;
    Background background = Background::black;
    platform::Language language = platform::Language::german;
    bool axes = false;  // ticks in Bohr radii along the square's edges, the curves' value axis
    // The output's pixels in a point when it has a physical size (a page, or --dpi), for texts of
    // at least 7 pt; 0 for a PNG without one.
    double px_per_point = 0;
    // The state's energy, <r>, <r²>, nodes and probability within the radius under the legend's
    // state, for the density, the superposition and the relief.
    bool readouts = true;
};

// The colour of a figure's texts and axes, dark on white.
inline constexpr int figure_ink = 15;

// Where the parts of a figure lie in the output.
struct Frame {
    double left = 0, top = 0, width = 0, height = 0;  // the square, drawing or plot
    double legend_left = 0, legend_top = 0, legend_width = 0, legend_height = 0;
    double text = 0;  // the text height
    bool legend_below = false;
};

// The drawing of that aspect (width over height) as large as the output holds it, with its axis
// margins and a legend beside it or below it of that many text heights, the whole centred.
Frame frame_of(double aspect, double legend_beside, double legend_below, bool axes, int width,
               int height, double smallest_text);
// The smallest text height in pixels the figure's physical size allows (0 without one).
double smallest_text(const FigureChoices& figure);
// A text of that height in pixels, its top left corner at left, top.
Text text_at(double left, double top, double height, std::string cp437, int colour = figure_ink);
// The width a text of that height takes.
double text_width(const std::string& cp437, double height);
// A figure's scene at the output's size in the picture palette, lines as thick as its text asks.
Scene figure_canvas(int width, int height, const Frame& f);

// The palette registers of a screen just opened, with the picture palette loaded if asked for.
std::array<std::uint8_t, 16> palette_registers(bool picture_palette);

// The layout or background a word names; nothing for any other word.
std::optional<Layout> layout_of_word(const std::string& word);
std::optional<Background> background_of_word(const std::string& word);

// A legend value with four significant digits, in an exponent form where fixed digits would hide
// them: "-0.009392", "1.800", "1.234e-9", "0".
std::string legend_number(double value);

// The unit of the Darstellung in code page 437 ("a0^-3/2" for psi ... "a0^-1" for r²·psi²).
std::string darstellung_unit(numerics::Darstellung darstellung);
// The unit of the radial curves r²R(r)².
std::string curves_unit();

// A legend's word in the language, in code page 437: the German as the program writes it, or its
// English entry in the program's catalogue, else the renderer's own English.
std::string legend_word(std::string_view german, platform::Language language);

// The legend's readouts of the choices' state, a line each in code page 437: the energy in
// hartree and eV, <r>, <r²>, the nodes (of an eigenstate) and the probability within the radius.
// None for the curves, which are several states.
std::vector<std::string> readout_lines(const PictureChoices& choices, platform::Language language);
// The same for terms of the complex basis and the charge Z, the probability within the radius.
std::vector<std::string> readout_lines_of(std::span<const numerics::ReadoutTerm> terms, int charge,
                                          double radius, platform::Language language);
// A probability as the readouts write it: a percentage of four significant digits ("99.97 %"), or
// "1 - 4.6e-7" where that would round to 100.0 %.
std::string probability_text(double probability);

// About count values of a round step (1, 2 or 5 times a power of ten) from low to high.
std::vector<double> nice_ticks(double low, double high, int count);

// The colour bar of the colour classes: class 1 (fmin) at the bottom to class 13 (fmax) at the top
// of the box, or across it from the left to the right; the one place a bar of the legend is drawn.
// A continuous palette gives one gradient over the range instead.
void add_colour_bar(Scene& scene, double left, double top, double width, double height,
                    bool across = false, Palette palette = Palette::classes,
                    numerics::Wertebereich range = {0, 1});
// Where the label of class c (1 to 13) sits along the bar, 0 at fmin to 1 at fmax: the middle of
// its box, or for a continuous bar where its value lies.
double bar_share(Palette palette, int c);

// The texts, lines and page of a scene turned for the background: on white and transparent the
// texts and axes dark, the colour classes kept. Transparent reads as a figure on a white slide.
void set_background(Scene& scene, Background background);

// How many times finer than the page the relief and the curves are drawn: their lines then lie
// between the page's pixels where they belong, so that the relief's hundreds of close profiles
// blend into an even floor instead of beating with the pixel grid, and vector lines have no steps.
int line_detail(PictureKind kind, int width, int height);

// The picture of the choices in the figure or picture layout at width x height pixels; the run
// tells the range used.
Scene figure_scene(const PictureChoices& choices, const FigureChoices& figure, int width,
                   int height, pictures::PictureRun& run);

// The side in pixels of the square of a plane's figure (or bare picture) of width x height.
int plane_figure_side_px(const FigureChoices& figure, int width, int height);
// The figure of a plane from its source, made for plane_figure_side_px pixels across, in the range
// given; complex names Re ψ as such, and the readouts' lines stand under the legend's state.
// Without the background, which set_background then turns.
Scene plane_figure_of(const PictureChoices& choices, const FigureChoices& figure,
                      const PlaneSource& source, numerics::Wertebereich range, bool complex,
                      const std::vector<std::string>& readouts, int width, int height);

}  // namespace render
