// The values the menus hold for the whole run; the shell hands them to the numerics, the pictures
// and the graphics as parameters.
#pragma once

#include <cstdint>
#include <string>

#include "numerics/zustand.h"

namespace shell {

struct SharedState {
    bool vga_argument = false;
    numerics::Zustandsliste zustandsliste{};
    std::int8_t darstellung = 0;  // index into the Darstellung names
    std::string darstellung_name = "Psi";
    double radius = 0;  // Bohr radii
    double fmin = 0;
    double fmax = 0;
    bool save_picture = true;
    bool auto_wertebereich = true;
    std::string picture_file_name;
    // A picture file from the other screen mode has been shown and said so.
    bool told_other_mode = false;
};

extern SharedState shared_state;

// The name of the current Darstellung in code page 437; an index above 3 is first set back to 0.
std::string current_darstellung_name();

}  // namespace shell
