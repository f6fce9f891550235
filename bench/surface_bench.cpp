// Timing of the three-dimensional picture: a whole relief on a 640 x 480 screen, from filled
// function tables to the finished framebuffer, with the menu's 76 lines and with 400; and the five
// radial curves of the one-dimensional picture.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/vga_screen.h"
#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "numerics/tables.h"
#include "pictures/radial_plots.h"
#include "pictures/surface_picture.h"
#include "platform/graphics_library.h"

namespace {

constexpr double radius = 20.0;
// A 3d orbital with a ridge and a trough, so that the horizons hide a good part of the lines.
constexpr numerics::Zustand relief_term{1.0, 3, 2, 0};

void BM_SurfacePicture640x480(benchmark::State& state) {
    const numerics::FunctionTables tables = numerics::compute_tables(
        numerics::zustandsliste_of({relief_term}), radius, numerics::Darstellung::psi);
    const numerics::Wertebereich range =
        numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
    open_vga_480();
    const auto lines = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        graphics::clear_screen();
        pictures::draw_surface_picture(graphics::pc_canvas(), tables, radius, range, lines,
                                       pictures::never_stop(), platform::pace());
        pictures::draw_surface_legend(graphics::pc_canvas(), relief_term, radius, range);
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    state.SetItemsProcessed(state.iterations() * lines * (platform::graph::get_max_x() - 150));
    graphics::close_graphics();
}
BENCHMARK(BM_SurfacePicture640x480)->Arg(76)->Arg(400)->Unit(benchmark::kMillisecond);

// The numpy peer's relief: the term (1, 4, 2, 0) at radius 50, 400 lines, drawn whole.
void BM_SurfacePeerRelief400(benchmark::State& state) {
    constexpr double peer_radius = 50.0;
    constexpr numerics::Zustand peer_term{1.0, 4, 2, 0};
    const numerics::FunctionTables tables = numerics::compute_tables(
        numerics::zustandsliste_of({peer_term}), peer_radius, numerics::Darstellung::psi);
    const numerics::Wertebereich range =
        numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
    open_vga_480();
    for (auto _ : state) {
        graphics::clear_screen();
        pictures::draw_surface_picture(graphics::pc_canvas(), tables, peer_radius, range, 400,
                                       pictures::never_stop(), platform::pace());
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    graphics::close_graphics();
}
BENCHMARK(BM_SurfacePeerRelief400)->Unit(benchmark::kMillisecond);

// The numpy peer's curves: r²·R(r)² of the s states n = 1 to 5 at radius 50, 500 points each,
// drawn into the picture.
void BM_RadialCurvesFive(benchmark::State& state) {
    constexpr double peer_radius = 50.0;
    numerics::Zustandsliste liste;
    liste.count = pictures::max_radial_curves;
    for (int n = 1; n <= pictures::max_radial_curves; ++n)
        liste.term(n) = numerics::Zustand{1.0, static_cast<std::int16_t>(n), 0, 0};
    open_vga_480();
    for (auto _ : state) {
        pictures::draw_radial_curves(graphics::pc_canvas(), liste, peer_radius, 1.0,
                                     pictures::max_radial_curves, platform::pace());
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    graphics::close_graphics();
}
BENCHMARK(BM_RadialCurvesFive)->Unit(benchmark::kMicrosecond);

}  // namespace
