// The program entry: bring up the stand-in PC, then run the program.
#include <cstdlib>
#include <string>

#include "frontends/startup.h"
#include "numerics/kernels/lane_width.h"
#include "pictures/worker_pool.h"
#include "platform/process.h"
#include "shell/main_menu.h"

int main(int argc, char** argv) {
    platform::start_platform(argc > 0 ? argv[0] : "orbita");
    // A misspelt ORBITA_LANES is refused rather than left to run at the widest width unnoticed.
    if (const char* lanes = std::getenv("ORBITA_LANES");
        lanes && *lanes && !numerics::kernels::lane_width_named(lanes))
        platform::fail(1, std::string("ORBITA_LANES must be 1, 2 or 4, not \"") + lanes + "\"");
    if (const char* threads = std::getenv("ORBITA_THREADS");
        threads && *threads && !pictures::thread_count_named(threads))
        platform::fail(1, std::string("ORBITA_THREADS must be a whole number from 1 to ") +
                              std::to_string(pictures::most_process_threads) + ", not \"" +
                              threads + "\"");
    shell::run_program(argc, argv);
}
