// Timing of the three-dimensional picture: a whole relief on a 640 x 480 screen, from filled
// function tables to the finished framebuffer, with the menu's 76 lines and with 400.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "numerics/tables.h"
#include "pictures/surface_picture.h"
#include "platform/graphics_library.h"
#include "shell/shared_state.h"

namespace {

// A 3d orbital with a ridge and a trough, so that the horizons hide a good part of the lines.
void prepare_relief() {
    shell::SharedState& s = shell::shared_state;
    s.zustandsliste = numerics::Zustandsliste{};
    s.zustandsliste.count = 1;
    s.zustandsliste.term(1) = numerics::Zustand{1.0, 3, 2, 0};
    s.radius = 20.0;
    s.darstellung = 0;
    numerics::compute_tables(s.zustandsliste, s.radius, s.darstellung);
    const numerics::Wertebereich range = numerics::scan_wertebereich();
    s.fmin = range.fmin * 1.02;
    s.fmax = range.fmax * 1.02;
    setenv("ORBITA_ADAPTER", "VGA", 1);
    s.vga_argument = true;
    platform::graph::reset_graphics_library();
    graphics::reset_graphics_state();
    graphics::reset_world_state();
    graphics::open_graphics();
    graphics::load_picture_palette();
}

void BM_SurfacePicture640x480(benchmark::State& state) {
    prepare_relief();
    const auto lines = static_cast<std::int16_t>(state.range(0));
    for (auto _ : state) {
        graphics::clear_screen();
        pictures::draw_surface_picture(lines);
        pictures::draw_surface_legend();
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    state.SetItemsProcessed(state.iterations() * lines * (platform::graph::get_max_x() - 150));
    graphics::close_graphics();
    numerics::free_tables();
}
BENCHMARK(BM_SurfacePicture640x480)->Arg(76)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
