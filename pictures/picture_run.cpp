// The picture run: tables, range, canvas, picture.
#include "pictures/picture_run.h"

#include "pictures/radial_plots.h"
#include "pictures/superposition.h"
#include "pictures/worker_pool.h"

namespace pictures {

// Turns a request into a picture in one of two ways: the curves go straight to the canvas, while
// the other kinds pass through tables and a range first. The numbers are complete before the
// canvas is asked for, and a null canvas ends the run with its range still reported.
TablesAndRange compute_tables_and_range(const numerics::Zustandsliste& liste, double radius,
                                        numerics::Darstellung darstellung,
                                        std::optional<numerics::Wertebereich> range,
                                        const RunHooks& hooks) {
    TablesAndRange result;
    hooks.step_begins(RunStep::tables);
    result.tables = numerics::compute_tables(liste, radius, darstellung, picture_threads());
    hooks.step_ends(RunStep::tables);
    // A given range skips the scan, so neither range hook is called and all_values_identical stays
    // false, even for constant tables.
    if (range) {
        result.range = *range;
        return result;
    }
    hooks.step_begins(RunStep::range);
    const numerics::Wertebereich scanned =
        numerics::scan_wertebereich(result.tables, picture_threads());
    hooks.step_ends(RunStep::range);
    const numerics::WidenedWertebereich widened = numerics::widen_wertebereich(scanned);
    result.range = widened.range;
    result.all_values_identical = widened.all_values_identical;
    if (widened.all_values_identical) hooks.all_values_identical();
    return result;
}

PictureRun run_picture(numerics::Zustandsliste& liste, const PictureRequest& request,
                       const RunHooks& hooks, const StopTest& stop, platform::Pace& pace) {
    PictureRun run;
    if (request.kind == PictureKind::radial_plots) {
        run.range = {0, request.curve_fmax};
        graphics::Canvas* canvas = hooks.open_canvas(request.kind);
        if (canvas == nullptr) return run;
        draw_radial_plot_frame(*canvas, liste, request.radius, request.curves);
        draw_radial_curves(*canvas, liste, request.radius, request.curve_fmax, request.curves,
                           pace);
        run.drawn = true;
        return run;
    }
    // This has to precede the tables, which are computed from the same list. The caller's list
    // stays changed even if no canvas opens.
    if (request.kind == PictureKind::superposition) normalise_coefficients(liste);
    const TablesAndRange numbers =
        compute_tables_and_range(liste, request.radius, request.darstellung, request.range, hooks);
    run.range = numbers.range;
    run.all_values_identical = numbers.all_values_identical;
    graphics::Canvas* canvas = hooks.open_canvas(request.kind);
    if (canvas == nullptr) return run;
    draw_table_picture(*canvas, request.kind, numbers.tables, liste, request.radius, run.range,
                       request.lines, stop, pace);
    // Means that drawing was carried out, not that it was completed: a picture ended by the stop
    // test also counts as drawn.
    run.drawn = true;
    return run;
}

}  // namespace pictures
