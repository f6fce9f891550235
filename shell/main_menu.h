// The program's start-up, its main menu loop and its shutdown.
#pragma once

namespace shell {

// Runs the whole program; returns only through the process end.
[[noreturn]] void run_program(int argc, char** argv);

// Main-menu field numbers of the mask "hauptmenue".
namespace hauptmenue {
constexpr int one_dimensional = 0;
constexpr int two_dimensional = 1;
constexpr int three_dimensional = 2;
constexpr int load_picture = 3;
constexpr int load_surface = 4;
constexpr int directory = 5;
constexpr int browse_pictures = 6;
constexpr int browse_surfaces = 7;
constexpr int superposition = 8;
constexpr int information = 9;
constexpr int end = 10;
}  // namespace hauptmenue

// Starts the action of one main-menu field; false when the user confirmed the end.
bool run_main_menu_action(int field_number);

}  // namespace shell
