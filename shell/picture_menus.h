// The four picture menus: their fields bound to the shared state, their start values, the term
// check, stepping the Darstellung, and the computation run of each.
#pragma once

#include <cstdint>

namespace shell {

void two_dim_menu();
void three_dim_menu();
void one_dim_menu();
void superposition_menu();

// Values that live only while their menu is open.
struct MenuValues {
    std::int16_t surface_lines = 76;  // profile lines of the three-dimensional picture
    std::int16_t curve_count = 5;     // curves of the one-dimensional plot
};

extern MenuValues menu_values;

}  // namespace shell
