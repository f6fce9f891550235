// What orbita-render draws: the picture kind and the menus' choices for it, with the menus' start
// values and the bounds of their fields, and the check that names a wrong option and its range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/picture_kind.h"

namespace render {

using pictures::PictureKind;

// A closed range a choice may take.
struct Bounds {
    double lowest = 0;
    double highest = 0;
    bool holds(double value) const { return value >= lowest && value <= highest; }
};

// The bounds of the menu fields, as the mask files give them.
constexpr Bounds radius_bounds{0.1, 10000};
constexpr Bounds n_bounds{1, 50};
constexpr Bounds l_bounds{0, 49};
constexpr Bounds m_bounds{-49, 49};
constexpr Bounds range_bounds{-1e10, 1e10};
constexpr Bounds coefficient_bounds{-1000, 1000};
constexpr Bounds relief_lines_bounds{2, 400};
constexpr Bounds curve_fmax_bounds{0.001, 1000};
// The superposition menu has four terms, the one-dimensional menu five curves.
constexpr int most_superposition_terms = 4;
constexpr int most_curves = 5;

struct PictureChoices {
    PictureKind kind = PictureKind::density;
    numerics::Zustandsliste liste{};
    double radius = 50;
    numerics::Darstellung darstellung = numerics::Darstellung::psi;
    std::optional<numerics::Wertebereich> range;  // none: computed as the menus' automatic range
    std::int16_t lines = 76;                      // the relief's profile lines
    double fmax = 1.8;                            // the top of the curves' value axis
};

// The values each picture's menu starts with.
PictureChoices menu_start_values(PictureKind kind);

// Empty when the choices are what the menus accept; else one line naming the option (as the
// command line spells it) and its allowed values.
std::string check_choices(const PictureChoices& choices);

// The Darstellung of a --show word: psi, psi2, rpsi2 or rpsi_2 (r²·ψ²).
std::optional<numerics::Darstellung> darstellung_of_word(const std::string& word);

// "c,n,l,m;c,n,l,m" into terms; "n,l;n,l" into curves (coefficient 1, m 0); "a:b" into a range;
// "WxH" into a size. Empty on success, else what is wrong.
std::string parse_terms(const std::string& text, numerics::Zustandsliste& liste);
std::string parse_pairs(const std::string& text, numerics::Zustandsliste& liste);
std::string parse_range(const std::string& text, numerics::Wertebereich& range);
std::string parse_size(const std::string& text, int& width_px, int& height_px);

// The sides an output may have, in pixels.
constexpr int smallest_side_px = 16;
constexpr int largest_side_px = 16384;

}  // namespace render
