// The picture run without menus: tables, range, picture and legend.
#include "render/picture_run.h"

#include "graphics/canvas.h"
#include "pictures/density_picture.h"
#include "pictures/picture_kind.h"
#include "pictures/radial_plots.h"
#include "pictures/stop_test.h"
#include "pictures/superposition.h"
#include "pictures/worker_pool.h"
#include "platform/cp437.h"
#include "platform/pace.h"

namespace render {

namespace {

// The renderer draws as fast as it can, and nothing stops it.
platform::Pace& fast_pace() {
    static platform::Pace fast(nullptr, nullptr);
    return fast;
}

}  // namespace

PictureRun draw_picture(graphics::Canvas& canvas, const PictureChoices& choices) {
    PictureRun run;
    if (choices.kind == PictureKind::radial_plots) {
        pictures::draw_radial_plot_frame(canvas, choices.liste, choices.radius,
                                         choices.liste.count);
        pictures::draw_radial_curves(canvas, choices.liste, choices.radius, choices.fmax,
                                     choices.liste.count, fast_pace());
        run.range = {0, choices.fmax};
        return run;
    }
    numerics::Zustandsliste liste = choices.liste;
    if (choices.kind == PictureKind::superposition) pictures::normalise_coefficients(liste);
    const numerics::FunctionTables tables = numerics::compute_tables(
        liste, choices.radius, choices.darstellung, pictures::picture_threads());
    if (choices.range) {
        run.range = *choices.range;
    } else {
        const numerics::WidenedWertebereich widened = numerics::widen_wertebereich(
            numerics::scan_wertebereich(tables, pictures::picture_threads()));
        run.range = widened.range;
        run.all_values_identical = widened.all_values_identical;
    }
    pictures::draw_table_picture(canvas, choices.kind, tables, liste, choices.radius, run.range,
                                 choices.lines, pictures::never_stop(), fast_pace());
    return run;
}

std::optional<graphics::PixelRectangle> picture_square_pixels(graphics::Canvas& canvas,
                                                              const PictureChoices& choices) {
    if (choices.kind != PictureKind::density && choices.kind != PictureKind::superposition)
        return std::nullopt;
    return pictures::density_square_pixels(canvas, choices.radius);
}

std::string identical_values_note() {
    return platform::cp437_to_utf8("Alle Funktionswerte identisch!");
}

}  // namespace render
