// The program's picture run for the renderer: no progress, nothing to stop it, as fast as it goes.
#include "render/picture_run.h"

#include <complex>
#include <span>
#include <vector>

#include "graphics/canvas.h"
#include "pictures/density_picture.h"
#include "pictures/stop_test.h"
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
    pictures::PictureRequest request;
    request.kind = choices.kind;
    request.radius = choices.radius;
    request.darstellung = choices.darstellung;
    request.range = choices.range;
    request.lines = choices.lines;
    request.curves = choices.liste.count;
    request.curve_fmax = choices.fmax;
    pictures::RunHooks hooks;
    hooks.open_canvas = [&canvas](PictureKind) { return &canvas; };
    numerics::Zustandsliste liste = choices.liste;
    return pictures::run_picture(liste, request, hooks, pictures::never_stop(), fast_pace());
}

pictures::ReliefLineValues plane_relief_values(const PlaneSource& source, PlaneShown shown) {
    return [&source, shown](std::span<const double> a, double b, std::span<double> values) {
        thread_local std::vector<double> bs, r;
        thread_local std::vector<std::complex<double>> psi;
        bs.assign(a.size(), b);
        r.resize(a.size());
        psi.resize(a.size());
        plane_psi(source, a, bs, psi, r);
        for (std::size_t k = 0; k < a.size(); ++k) values[k] = plane_quantity(shown, psi[k], r[k]);
    };
}

PictureRun draw_plane_relief(graphics::Canvas& canvas, const PictureChoices& choices,
                             bool& complex) {
    const PlaneView& view = *choices.plane_view;
    const PlaneSource source = plane_source(view, choices.radius, canvas.max_x() + 1);
    const PlaneRange scanned = plane_range(source, view.shown);
    PictureRun run;
    run.range = choices.range ? *choices.range : scanned.widened.range;
    run.all_values_identical = !choices.range && scanned.widened.all_values_identical;
    complex = scanned.complex;
    pictures::draw_surface_picture(canvas, plane_relief_values(source, view.shown), choices.radius,
                                   run.range, choices.lines, pictures::never_stop(), fast_pace());
    run.drawn = true;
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
