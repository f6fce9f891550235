// The program's picture run for the renderer: no progress, nothing to stop it, as fast as it goes.
#include "render/picture_run.h"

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
