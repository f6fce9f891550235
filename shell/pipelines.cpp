// The computation runs of the picture menus: tables, range, graphics mode, picture and legend,
// the print and save questions, and back to text mode.
#include "shell/pipelines.h"

#include "graphics/graphics_mode.h"
#include "masks/messages.h"
#include "numerics/tables.h"
#include "pictures/density_picture.h"
#include "pictures/radial_plots.h"
#include "pictures/superposition.h"
#include "pictures/surface_picture.h"
#include "shell/picture_archive.h"
#include "shell/picture_menus.h"
#include "shell/shared_state.h"

namespace shell {

namespace {

void compute_tables_and_range() {
    SharedState& s = shared_state;
    numerics::compute_tables(s.zustandsliste, s.radius, s.darstellung);
    if (s.auto_wertebereich) {
        const numerics::Wertebereich range = numerics::compute_wertebereich();
        s.fmin = range.fmin;
        s.fmax = range.fmax;
    }
}

void draw_picture(PictureKind kind) {
    switch (kind) {
        case PictureKind::density:
            pictures::draw_density_picture();
            pictures::draw_quantum_numbers();
            break;
        case PictureKind::surface:
            pictures::draw_surface_picture(menu_values.surface_lines);
            pictures::draw_surface_legend();
            break;
        case PictureKind::superposition:
            pictures::draw_density_picture();
            pictures::draw_term_list();
            break;
        case PictureKind::radial_plots:
            break;
    }
}

// The radial plots need no tables: the frame opens the graphics screen itself and keeps the
// library's standard colours.
void run_radial_plots() {
    pictures::draw_radial_plot_frame(menu_values.curve_count);
    if (graphics::graphics_state.text_mode) return;
    pictures::draw_radial_curves(menu_values.curve_count);
    ask_print(false);
    graphics::close_graphics();
}

}  // namespace

void run_picture(PictureKind kind) {
    if (kind == PictureKind::radial_plots) {
        run_radial_plots();
        return;
    }
    if (kind == PictureKind::superposition) pictures::normalise_coefficients();
    compute_tables_and_range();
    graphics::open_graphics();
    // After a failed start, which has shown the library's message, the menu comes back instead of
    // the first drawing operation ending the program.
    if (graphics::graphics_state.text_mode) {
        numerics::free_tables();
        return;
    }
    graphics::load_picture_palette();
    draw_picture(kind);
    numerics::free_tables();
    ask_print(kind == PictureKind::surface);
    std::string problem;
    if (shared_state.save_picture || kind == PictureKind::superposition) {
        problem = offer_save(kind == PictureKind::surface ? ".qua" : ".bld");
    }
    graphics::close_graphics();
    if (!problem.empty()) masks::show_message(problem + "\x07");
}

}  // namespace shell
