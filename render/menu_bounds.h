// The bounds of the menu fields that the renderer's choices take, read from the compiled mask file
// the program itself reads.
#pragma once

#include <string>
#include <string_view>

namespace render {

// A closed range a choice may take.
struct Bounds {
    double lowest = 0;
    double highest = 0;
    bool holds(double value) const { return value >= lowest && value <= highest; }
};

struct MenuBounds {
    Bounds radius, n, l, m;
    Bounds range;        // fmin and fmax of the plane menus
    Bounds coefficient;  // of a superposition term
    Bounds lines;        // the relief's profile lines
    Bounds curve_fmax;   // the top of the curves' value axis
    int most_terms = 0;  // the superposition menu's terms
    int most_curves = 0;
};

// The bounds from the text of a ".poy" file; empty on success, else what is wrong.
std::string menu_bounds_of(std::string_view poy, const std::string& file_name, MenuBounds& bounds);

// The bounds from orbita.poy, found as the program finds it: in the current directory, then in
// the program's directory. Empty on success, else a line naming the file and the problem.
std::string read_menu_bounds(MenuBounds& bounds);

}  // namespace render
