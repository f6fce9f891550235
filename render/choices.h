// What orbita-render draws: the picture kind and the menus' choices for it, with the menus' start
// values, and the check against the bounds of their fields that names a wrong option and its range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/picture_kind.h"
#include "render/menu_bounds.h"
#include "render/palette.h"
#include "render/plane_square.h"

namespace render {

using pictures::PictureKind;

struct PictureChoices {
    PictureKind kind = PictureKind::density;
    numerics::Zustandsliste liste{};
    double radius = 50;
    numerics::Darstellung darstellung = numerics::Darstellung::psi;
    std::optional<numerics::Wertebereich> range;  // none: computed as the menus' automatic range
    std::int16_t lines = 76;                      // the relief's profile lines
    double fmax = 1.8;                            // the top of the curves' value axis
    // The density square's colours, and whether its quantisation axis points up rather than right.
    Palette palette = Palette::classes;
    bool z_up = false;
    // Any plane, basis, charge or complex state of the density; none for the program's own
    // picture of the axis plane.
    std::optional<PlaneView> plane_view;
};

// The values each picture's menu starts with.
PictureChoices menu_start_values(PictureKind kind);

// Empty when the choices are what the menus accept; else one line naming the option (as the
// command line spells it) and its allowed values.
std::string check_choices(const PictureChoices& choices, const MenuBounds& bounds);

// The Darstellung of a --show word: psi, psi2, rpsi2 or rpsi_2 (r²·ψ²).
std::optional<numerics::Darstellung> darstellung_of_word(const std::string& word);

// "c,n,l,m;c,n,l,m" into terms; "n,l;n,l" into curves (coefficient 1, m 0); "a:b" into a range;
// "WxH" into a size. Empty on success, else what is wrong.
// At most that many terms or curves.
std::string parse_terms(const std::string& text, int most_terms, numerics::Zustandsliste& liste);
std::string parse_pairs(const std::string& text, int most_curves, numerics::Zustandsliste& liste);
std::string parse_range(const std::string& text, numerics::Wertebereich& range);
std::string parse_size(const std::string& text, int& width_px, int& height_px);

// The sides an output may have, in pixels.
constexpr int smallest_side_px = 16;
constexpr int largest_side_px = 16384;

}  // namespace render
