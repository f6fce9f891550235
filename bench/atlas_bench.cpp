// Timing of a whole atlas from the command line: every state (n, l, m) up to n_max as a 640 x 480
// PNG, once as one `orbita-render batch` and once as one orbita-render process a picture, the
// processes spread over the same cores by GNU parallel where installed, else xargs -P.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "pictures/worker_pool.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the pictures, with the batch file of every state up to n_max, each at
// the growing radius of the contact sheet.
class Atlas {
  public:
    explicit Atlas(int n_max) {
        std::string pattern = (fs::temp_directory_path() / "orbita-atlas-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        std::ofstream jobs(folder_ / "atlas.txt");
        for (int n = 1; n <= n_max; ++n)
            for (int l = 0; l < n; ++l)
                for (int m = -l; m <= l; ++m, ++pictures_)
                    jobs << "density --n " << n << " --l " << l << " --m " << m << " --radius "
                         << 3 * n * n + 2 << " --size 640x480 -o " << n << '-' << l << '-' << m
                         << ".png\n";
    }
    ~Atlas() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    int pictures() const { return pictures_; }

    // Runs the command in the folder; a failure ends the benchmark with its message.
    void run(benchmark::State& state, const std::string& command) const {
        const std::string line = "cd '" + folder_.string() + "' && " + command;
        const int status = std::system(line.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError(line.c_str());
    }

  private:
    fs::path folder_;
    int pictures_ = 0;
};

const std::string renderer = ORBITA_RENDER;

void BM_AtlasBatch(benchmark::State& state) {
    const Atlas atlas(static_cast<int>(state.range(0)));
    for (auto _ : state) atlas.run(state, "'" + renderer + "' batch atlas.txt");
    state.SetItemsProcessed(state.iterations() * atlas.pictures());
    state.counters["pictures"] = atlas.pictures();
}
BENCHMARK(BM_AtlasBatch)->Arg(20)->Arg(50)->UseRealTime()->Unit(benchmark::kSecond);

void BM_AtlasProcesses(benchmark::State& state) {
    const Atlas atlas(static_cast<int>(state.range(0)));
    const std::string cores = std::to_string(pictures::usable_cores());
    const std::string spread =
        std::system("command -v parallel >/dev/null 2>&1") == 0
            ? "sed \"s|^|'" + renderer + "' |\" atlas.txt | parallel -j " + cores
            : "xargs -P " + cores + " -L 1 '" + renderer + "' < atlas.txt";
    for (auto _ : state) atlas.run(state, spread);
    state.SetItemsProcessed(state.iterations() * atlas.pictures());
    state.counters["pictures"] = atlas.pictures();
}
BENCHMARK(BM_AtlasProcesses)->Arg(20)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
