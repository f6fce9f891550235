// The program entry: bring up the stand-in PC, then run the program.
#include "frontends/startup.h"
#include "shell/main_menu.h"

int main(int argc, char** argv) {
    platform::start_platform(argc > 0 ? argv[0] : "orbita");
    shell::run_program(argc, argv);
}
