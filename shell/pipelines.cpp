// The computation runs of the picture menus: the picture run with the menus' hooks, then the print
// and save questions, and back to text mode.
#include "shell/pipelines.h"

#include "graphics/canvas.h"
#include "graphics/graphics_mode.h"
#include "masks/messages.h"
#include "pictures/picture_kind.h"
#include "pictures/picture_run.h"
#include "platform/pace.h"
#include "shell/computation.h"
#include "shell/graphics_screen.h"
#include "shell/picture_archive.h"
#include "shell/picture_menus.h"
#include "shell/shared_state.h"

namespace shell {

void run_picture(PictureKind kind) {
    SharedState& s = shared_state;
    pictures::PictureRequest request;
    request.kind = kind;
    request.radius = s.radius;
    request.darstellung = numerics::darstellung_of(s.darstellung);
    if (!s.auto_wertebereich) request.range = numerics::Wertebereich{s.fmin, s.fmax};
    request.lines = menu_values.surface_lines;
    request.curves = menu_values.curve_count;
    request.curve_fmax = s.fmax;
    pictures::RunHooks hooks = menu_run_hooks();
    // With the automatic Wertebereich the menu's fmin and fmax take the range of the tables, even
    // when the graphics do not start. After a failed start, which has shown the library's message,
    // the menu comes back instead of the first drawing operation ending the program. The curves
    // keep the library's standard colours.
    hooks.open_canvas = [](PictureKind shown) -> graphics::Canvas* {
        open_graphics_screen(shared_state.vga_argument);
        if (graphics::graphics_state.text_mode) return nullptr;
        if (shown != PictureKind::radial_plots) graphics::load_picture_palette();
        return &graphics::pc_canvas();
    };
    const pictures::StopTest& stop = key_stops_pictures();
    const pictures::PictureRun run =
        pictures::run_picture(s.zustandsliste, request, hooks, stop, platform::pace());
    if (kind != PictureKind::radial_plots && s.auto_wertebereich) {
        s.fmin = run.range.fmin;
        s.fmax = run.range.fmax;
    }
    if (!run.drawn) return;
    if (kind == PictureKind::radial_plots) {
        const std::string problem = ask_print(false);
        graphics::close_graphics();
        if (!problem.empty()) masks::show_message(problem + "\x07");
        return;
    }
    const std::string print_problem = ask_print(kind == PictureKind::surface);
    std::string problem;
    if (s.save_picture || kind == PictureKind::superposition) {
        problem = offer_save(kind == PictureKind::surface ? ".qua" : ".bld");
    }
    graphics::close_graphics();
    for (const std::string& message : {print_problem, problem}) {
        if (!message.empty()) masks::show_message(message + "\x07");
    }
}

}  // namespace shell
