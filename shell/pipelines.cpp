// The computation runs of the picture menus: tables, range, graphics mode, picture and legend,
// the print and save questions, and back to text mode.
#include "shell/pipelines.h"

#include "graphics/graphics_mode.h"
#include "masks/messages.h"
#include "numerics/tables.h"
#include "shell/picture_archive.h"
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

void draw_picture(PictureKind /*kind*/) {}

}  // namespace

void run_picture(PictureKind kind) {
    if (kind == PictureKind::radial_plots) return;
    compute_tables_and_range();
    graphics::open_graphics();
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
