// The work of the peers in bench/compare, one benchmark per goal: the same states, radius 50 and
// picture square, from the terms to the finished framebuffer (or the classes where no mode exists).
#include <benchmark/benchmark.h>
#include <sched.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/vga_screen.h"
#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "numerics/plane.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/density_grid.h"
#include "pictures/density_picture.h"
#include "pictures/radial_plots.h"
#include "pictures/surface_picture.h"
#include "pictures/worker_pool.h"
#include "platform/graphics_library.h"
#include "render/plane_square.h"

namespace {

constexpr double radius = 50.0;

const numerics::Zustandsliste four_terms =
    numerics::zustandsliste_of({{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}});
const numerics::Zustandsliste one_term = numerics::zustandsliste_of({{1.0, 50, 0, 0}});
const numerics::Zustandsliste relief_term = numerics::zustandsliste_of({{1.0, 4, 2, 0}});
const numerics::Zustandsliste five_curves = numerics::zustandsliste_of(
    {{1.0, 1, 0, 0}, {1.0, 2, 0, 0}, {1.0, 3, 0, 0}, {1.0, 4, 0, 0}, {1.0, 5, 0, 0}});

numerics::Wertebereich range_of(const numerics::FunctionTables& tables) {
    return numerics::widen_wertebereich(
               numerics::scan_wertebereich(tables, pictures::picture_threads()))
        .range;
}

// Tables, range and the whole picture with every refinement level, of ψ².
void whole_density_picture(benchmark::State& state, const numerics::Zustandsliste& liste) {
    open_vga_480();
    for (auto _ : state) {
        const numerics::FunctionTables tables = numerics::compute_tables(
            liste, radius, numerics::Darstellung::psi_squared, pictures::picture_threads());
        pictures::draw_density_picture(graphics::pc_canvas(), tables, radius, range_of(tables),
                                       pictures::never_stop(), platform::pace());
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    graphics::close_graphics();
}

void BM_DensityFourTerms(benchmark::State& state) {
    whole_density_picture(state, four_terms);
}
BENCHMARK(BM_DensityFourTerms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DensityOneTerm(benchmark::State& state) {
    whole_density_picture(state, one_term);
}
BENCHMARK(BM_DensityOneTerm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tables, range and the relief of ψ with 400 lines.
void BM_Relief400(benchmark::State& state) {
    open_vga_480();
    for (auto _ : state) {
        const numerics::FunctionTables tables = numerics::compute_tables(
            relief_term, radius, numerics::Darstellung::psi, pictures::picture_threads());
        graphics::clear_screen();
        pictures::draw_surface_picture(graphics::pc_canvas(), tables, radius, range_of(tables), 400,
                                       pictures::never_stop(), platform::pace());
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    graphics::close_graphics();
}
BENCHMARK(BM_Relief400)->Unit(benchmark::kMillisecond)->UseRealTime();

// r²·R² of 1s to 5s at 500 points each, drawn.
void BM_FiveRadialCurves(benchmark::State& state) {
    open_vga_480();
    for (auto _ : state) {
        pictures::draw_radial_curves(graphics::pc_canvas(), five_curves, radius, 0.6,
                                     pictures::max_radial_curves, platform::pace());
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    graphics::close_graphics();
}
BENCHMARK(BM_FiveRadialCurves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same four terms on the oblique plane through (1, 1, 1)·2/√3 a0 with the normal (1, 1, 1):
// plane tables, range and the square of the 640 x 480 picture's pixels (421 x 426), as classes of
// |ψ|² or in phase colour.
render::PlaneView oblique_plane_view(render::PlaneShown shown) {
    render::PlaneView view;
    for (int k = 1; k <= four_terms.count; ++k) {
        const numerics::Zustand& term = four_terms.term(k);
        view.state.terms.push_back({term.coefficient, term.n, term.l, term.m});
    }
    numerics::normalise_complex_coefficients(view.state.terms);
    numerics::parse_plane("1,1,1:2", view.plane);
    numerics::plane_frame_of(view.plane, std::nullopt, radius, view.frame);
    view.shown = shown;
    return view;
}

void whole_plane_picture(benchmark::State& state, render::PlaneShown shown) {
    const render::PlaneView view = oblique_plane_view(shown);
    constexpr int columns = 421, rows = 426;
    for (auto _ : state) {
        const render::PlaneSource source = render::plane_source(view, radius, columns);
        const numerics::Wertebereich range = render::plane_range(source, shown).widened.range;
        if (shown == render::PlaneShown::phase) {
            const render::RgbImage image = render::plane_rgb_square(
                source, range, render::Palette::classes, false, columns, rows);
            benchmark::DoNotOptimize(image.pixels.data());
        } else {
            const render::Image image =
                render::plane_class_square(source, range, false, columns, rows);
            benchmark::DoNotOptimize(image.colours.data());
        }
    }
}

void BM_PlaneFourTerms(benchmark::State& state) {
    whole_plane_picture(state, render::PlaneShown::psi2);
}
BENCHMARK(BM_PlaneFourTerms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlanePhaseFourTerms(benchmark::State& state) {
    whole_plane_picture(state, render::PlaneShown::phase);
}
BENCHMARK(BM_PlanePhaseFourTerms)->Unit(benchmark::kMillisecond)->UseRealTime();

// No mode has 2560 x 1920: tables, range and the class grid of the picture square that screen
// would have (the 640 x 480 square scaled by 4), its rows shared out over the cores the run may
// use.
void BM_DensityClasses2560x1920(benchmark::State& state) {
    constexpr int columns = 4 * 420 + 1;
    constexpr double ky = 1919.0 / 349.0;
    const int rows =
        static_cast<int>(std::nearbyint(329 * ky)) - static_cast<int>(std::nearbyint(20 * ky)) + 1;
    cpu_set_t allowed;
    const unsigned threads =
        sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    for (auto _ : state) {
        const numerics::FunctionTables tables =
            numerics::compute_tables(four_terms, radius, numerics::Darstellung::psi_squared,
                                     pictures::picture_threads(threads));
        const pictures::ClassGrid grid =
            pictures::density_class_grid(tables, radius, range_of(tables), columns, rows, threads);
        benchmark::DoNotOptimize(grid.classes.data());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_DensityClasses2560x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
