// Timing of the probability cloud: 10^6 points of (20, 5, 3) on one core, tables included, and a
// superposition of three terms drawn by rejection.
#include <benchmark/benchmark.h>

#include <string>

#include "solids/cloud.h"

namespace {

// Both benchmarks hand their state and point count to one helper, which samples a fresh cloud in
// each pass and keeps its positions observable so that the work cannot be optimised away. The
// error text outlives the loop and is looked at once, after the last pass.
void draw(benchmark::State& state, const numerics::ComplexState& psi, std::size_t points) {
    solids::CloudChoices choices;
    choices.points = points;
    std::string error;
    for (auto _ : state) {
        solids::Cloud cloud = solids::sample_cloud(psi, choices, error);
        benchmark::DoNotOptimize(cloud.positions.data());
    }
    if (!error.empty()) state.SkipWithError(error.c_str());
    // The count is that of one pass; the flag multiplies it by the iterations before dividing by
    // the time.
    state.counters["points/s"] =
        benchmark::Counter(double(points), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CloudMillionPoints20_5_3(benchmark::State& state) {
    draw(state, {{numerics::ComplexTerm{1.0, 20, 5, 3}}}, 1'000'000);
}
BENCHMARK(BM_CloudMillionPoints20_5_3)->Unit(benchmark::kMillisecond);

void BM_CloudSuperpositionThreeTerms(benchmark::State& state) {
    draw(state,
         {{numerics::ComplexTerm{1.0, 4, 2, 1}, numerics::ComplexTerm{{0, 1}, 4, 3, -2},
           numerics::ComplexTerm{0.5, 3, 1, 0}}},
         100'000);
}
BENCHMARK(BM_CloudSuperpositionThreeTerms)->Unit(benchmark::kMillisecond);

}  // namespace
