// The computation runs of the picture menus: tables, range, graphics mode, picture and legend,
// the print and save questions, and back to text mode.
#include "shell/pipelines.h"

#include "graphics/canvas.h"
#include "graphics/graphics_mode.h"
#include "masks/messages.h"
#include "numerics/tables.h"
#include "pictures/picture_kind.h"
#include "pictures/radial_plots.h"
#include "pictures/superposition.h"
#include "platform/pace.h"
#include "shell/computation.h"
#include "shell/graphics_screen.h"
#include "shell/picture_archive.h"
#include "shell/picture_menus.h"
#include "shell/shared_state.h"

namespace shell {

namespace {

// The tables for the menu's terms, radius and Darstellung; with the automatic Wertebereich the
// menu's fmin and fmax take the range of these tables.
numerics::FunctionTables compute_tables_and_range() {
    SharedState& s = shared_state;
    numerics::FunctionTables tables = compute_tables(s.zustandsliste, s.radius, s.darstellung);
    if (s.auto_wertebereich) {
        const numerics::Wertebereich range = compute_wertebereich(tables);
        s.fmin = range.fmin;
        s.fmax = range.fmax;
    }
    return tables;
}

// The radial plots need no tables and keep the library's standard colours.
void run_radial_plots() {
    const SharedState& s = shared_state;
    open_graphics_screen(s.vga_argument);
    // A failed start has shown its message; there is no screen to draw on.
    if (graphics::graphics_state.text_mode) return;
    graphics::Canvas& screen = graphics::pc_canvas();
    pictures::draw_radial_plot_frame(screen, s.zustandsliste, s.radius, menu_values.curve_count);
    pictures::draw_radial_curves(screen, s.zustandsliste, s.radius, s.fmax, menu_values.curve_count,
                                 platform::pace());
    const std::string problem = ask_print(false);
    graphics::close_graphics();
    if (!problem.empty()) masks::show_message(problem + "\x07");
}

}  // namespace

void run_picture(PictureKind kind) {
    if (kind == PictureKind::radial_plots) {
        run_radial_plots();
        return;
    }
    if (kind == PictureKind::superposition)
        pictures::normalise_coefficients(shared_state.zustandsliste);
    const numerics::FunctionTables tables = compute_tables_and_range();
    open_graphics_screen(shared_state.vga_argument);
    // After a failed start, which has shown the library's message, the menu comes back instead of
    // the first drawing operation ending the program.
    if (graphics::graphics_state.text_mode) return;
    graphics::load_picture_palette();
    const SharedState& s = shared_state;
    pictures::draw_table_picture(graphics::pc_canvas(), kind, tables, s.zustandsliste, s.radius,
                                 {s.fmin, s.fmax}, menu_values.surface_lines, key_stops_pictures(),
                                 platform::pace());
    const std::string print_problem = ask_print(kind == PictureKind::surface);
    std::string problem;
    if (shared_state.save_picture || kind == PictureKind::superposition) {
        problem = offer_save(kind == PictureKind::surface ? ".qua" : ".bld");
    }
    graphics::close_graphics();
    for (const std::string& message : {print_problem, problem}) {
        if (!message.empty()) masks::show_message(message + "\x07");
    }
}

}  // namespace shell
