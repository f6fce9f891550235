// Timing of a picture run's numerics: filling the tables of four terms, and one function value per
// pixel of a 640 x 480 screen.
#include <benchmark/benchmark.h>

#include "numerics/tables.h"
#include "numerics/zustand.h"

namespace {

// Times the two halves of the numerics separately, both on the four terms built here. One
// benchmark constructs and destroys the tables in each iteration; the other fills them once before
// its loop and then only evaluates them, one value per pixel.
numerics::Zustandsliste four_terms() {
    numerics::Zustandsliste liste;
    liste.count = 4;
    liste.term(1) = numerics::Zustand{1.0, 50, 0, 0};
    liste.term(2) = numerics::Zustand{0.5, 50, 49, -20};
    liste.term(3) = numerics::Zustand{-0.3, 10, 4, 2};
    liste.term(4) = numerics::Zustand{0.2, 3, 2, -1};
    return liste;
}

void BM_ComputeTablesFourTerms(benchmark::State& state) {
    const numerics::Zustandsliste liste = four_terms();
    for (auto _ : state) {
        const numerics::FunctionTables tables =
            numerics::compute_tables(liste, 5000.0, numerics::Darstellung::psi);
        benchmark::DoNotOptimize(tables.radial[0].data());
    }
}
BENCHMARK(BM_ComputeTablesFourTerms)->Unit(benchmark::kMillisecond);

void BM_FunctionValue640x480(benchmark::State& state) {
    constexpr int width = 640, height = 480;
    constexpr double radius = 5000.0;
    const numerics::FunctionTables tables = numerics::compute_tables(
        four_terms(), radius, numerics::darstellung_of(static_cast<std::int8_t>(state.range(0))));
    for (auto _ : state) {
        double sum = 0.0;
        for (int y = 0; y < height; ++y) {
            // Row 0 lies at b = +5000 and row 479 at 5000 * (1 - 958 / 479) = -5000; columns run
            // from -5000 to +5000 likewise.
            const double b = radius * (1.0 - 2.0 * y / (height - 1));
            for (int x = 0; x < width; ++x)
                sum += numerics::function_value(tables, radius * (2.0 * x / (width - 1) - 1.0), b);
        }
        benchmark::DoNotOptimize(sum);
    }
    // iterations() is 64 bits wide and comes first, so the product does not overflow an int.
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_FunctionValue640x480)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
