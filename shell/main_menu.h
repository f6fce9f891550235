// The program's start-up, its main menu loop and its shutdown.
#pragma once

namespace shell {

// Runs the whole program; returns only through the process end.
[[noreturn]] void run_program(int argc, char** argv);

// Starts the action of one field of the main menu; false when the user confirmed the end.
bool run_main_menu_action(int number);

// The window's close button: asks whether to end the program, as the main menu's last field does,
// over the screen that is up; ends it on j, leaves screen, cursor and console as they were on n.
void ask_to_end_after_close_click();

}  // namespace shell
