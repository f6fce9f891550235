// The program's start-up, its main menu loop and its shutdown.
#pragma once

namespace shell {

// Runs the whole program; returns only through the process end.
[[noreturn]] void run_program(int argc, char** argv);

// Starts the action of one field of the main menu; false when the user confirmed the end.
bool run_main_menu_action(int number);

}  // namespace shell
