// Timing of a whole density picture on a 640 x 480 screen, from filled function tables to the
// finished framebuffer: legend, first fill, every refinement level and the axes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/vga_screen.h"
#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/density_picture.h"
#include "platform/graphics_library.h"

namespace {

// Times the density picture in two ways on the same screen. One helper builds tables and value
// range once, before the loop, so that only the drawing is measured; the peer benchmark rebuilds
// both in each pass. In either case the screen is opened before the first drawing and closed after
// the loop, since each pass reads the framebuffer.
constexpr double radius = 8000.0;

numerics::Zustandsliste one_term() {
    numerics::Zustandsliste liste;
    liste.count = 1;
    // Terms are counted from 1, and count has to agree with the slots filled; the fields are
    // coefficient, n, l, m.
    liste.term(1) = numerics::Zustand{1.0, 50, 10, 3};
    return liste;
}

numerics::Zustandsliste four_terms() {
    numerics::Zustandsliste liste;
    liste.count = 4;
    liste.term(1) = numerics::Zustand{0.7, 50, 10, 3};
    liste.term(2) = numerics::Zustand{0.5, 50, 49, -20};
    liste.term(3) = numerics::Zustand{-0.4, 40, 4, 2};
    liste.term(4) = numerics::Zustand{0.3, 30, 2, -1};
    return liste;
}

void draw_whole_picture(benchmark::State& state, const numerics::Zustandsliste& liste) {
    open_vga_480();
    const numerics::FunctionTables tables = numerics::compute_tables(
        liste, radius, numerics::darstellung_of(static_cast<std::int8_t>(state.range(0))));
    // The range comes from a scan of these very tables, so it has to follow them and be found anew
    // for another state or radius.
    const numerics::Wertebereich range =
        numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
    // The statistics are global and the library may call this function several times with growing
    // iteration counts, so they start from zero here. They are not reset inside the loop because
    // the item count must be the total: ten pictures of 179,346 pixels give 1,793,460.
    pictures::density_statistics = pictures::DensityStatistics{};
    for (auto _ : state) {
        pictures::draw_density_picture(graphics::pc_canvas(), tables, radius, range,
                                       pictures::never_stop(), platform::pace());
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    // Items are evaluated pixels: 421 x 426 per picture.
    state.SetItemsProcessed(static_cast<std::int64_t>(pictures::density_statistics.evaluations));
    graphics::close_graphics();
}

void BM_DensityPictureOneTerm(benchmark::State& state) {
    draw_whole_picture(state, one_term());
}
BENCHMARK(BM_DensityPictureOneTerm)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_DensityPictureFourTerms(benchmark::State& state) {
    draw_whole_picture(state, four_terms());
}
BENCHMARK(BM_DensityPictureFourTerms)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// The peers' work, whole: tables, range and picture for their states at radius 50, ψ².
numerics::Zustandsliste peer_terms(int count) {
    numerics::Zustandsliste liste;
    liste.count = static_cast<std::int16_t>(count);
    // Only 1 and 4 are meant as counts: whatever is not 1 fills four slots, while count keeps the
    // number asked for.
    if (count == 1) {
        liste.term(1) = numerics::Zustand{1.0, 50, 0, 0};
        return liste;
    }
    liste.term(1) = numerics::Zustand{0.5, 50, 0, 0};
    liste.term(2) = numerics::Zustand{0.5, 4, 2, 0};
    liste.term(3) = numerics::Zustand{0.5, 3, 1, 1};
    liste.term(4) = numerics::Zustand{0.5, 2, 1, -1};
    return liste;
}

void BM_DensityPeerWhole(benchmark::State& state) {
    open_vga_480();
    const numerics::Zustandsliste liste = peer_terms(static_cast<int>(state.range(0)));
    constexpr double peer_radius = 50.0;
    for (auto _ : state) {
        // Inside the loop, so that tables and range are part of the measured time; the thread
        // count in range(1) is passed to the drawing alone.
        const numerics::FunctionTables tables =
            numerics::compute_tables(liste, peer_radius, numerics::Darstellung::psi_squared);
        const numerics::Wertebereich range =
            numerics::widen_wertebereich(numerics::scan_wertebereich(tables)).range;
        pictures::draw_density_picture(graphics::pc_canvas(), tables, peer_radius, range,
                                       pictures::never_stop(), platform::pace(),
                                       static_cast<unsigned>(state.range(1)));
        benchmark::DoNotOptimize(platform::graph::framebuffer().data());
    }
    graphics::close_graphics();
}
// Arguments: terms, threads (0 for one per core).
BENCHMARK(BM_DensityPeerWhole)
    ->Args({4, 1})
    ->Args({1, 1})
    ->Args({4, 4})
    ->Args({4, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
