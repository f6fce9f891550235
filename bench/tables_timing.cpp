// The time of a picture run's tables for a few states, as one plain program that builds natively
// and as WebAssembly alike (bench/compare-web runs both and prints the ratios).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "numerics/tables.h"
#include "numerics/zustand.h"

namespace {

struct TimedCase {
    const char* name = "";
    std::vector<numerics::Zustand> terms;
};

// Milliseconds per compute_tables: the best of several rounds of about 50 ms each.
double milliseconds_per_run(const numerics::Zustandsliste& liste) {
    using clock = std::chrono::steady_clock;
    constexpr double radius = 50.0;
    float sink =
        numerics::compute_tables(liste, radius, numerics::Darstellung::psi_squared).radial[0][1];
    int runs = 1;
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        for (;;) {
            const auto start = clock::now();
            for (int i = 0; i < runs; ++i)
                sink += numerics::compute_tables(liste, radius, numerics::Darstellung::psi_squared)
                            .radial[0][1 + i % 1000];
            const double elapsed =
                std::chrono::duration<double, std::milli>(clock::now() - start).count();
            if (elapsed < 50.0 && round == 0) {
                runs *= 2;
                continue;
            }
            best = std::min(best, elapsed / runs);
            break;
        }
    }
    if (sink == 12345.0f) std::puts("");
    return best;
}

}  // namespace

int main() {
    const std::vector<TimedCase> cases = {
        {"four terms to n=50", {{0.5, 50, 0, 0}, {0.5, 4, 2, 0}, {0.5, 3, 1, 1}, {0.5, 2, 1, -1}}},
        {"one term n=4", {{1.0, 4, 2, 0}}},
        {"one term n=20", {{1.0, 20, 0, 0}}},
        {"one term n=50", {{1.0, 50, 0, 0}}},
    };
    for (const TimedCase& c : cases)
        std::printf("%s\t%.4f\n", c.name,
                    milliseconds_per_run(numerics::zustandsliste_of(c.terms)));
}
