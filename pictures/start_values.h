// The values each picture menu starts with, read by the program's menus and the renderer's
// defaults alike.
#pragma once

#include <cstdint>

#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/picture_kind.h"

namespace pictures {

struct StartValues {
    // The terms the menu shows; for the curves, one pair n, l per slot.
    numerics::Zustandsliste liste{};
    double radius = 0;
    numerics::Wertebereich range{};  // the menu's fmin and fmax
    std::int16_t lines = 0;          // the relief's profile lines
    std::int16_t curves = 0;         // the one-dimensional menu's number of curves
};

// The start values of the menu of each kind. The superposition menu opens with empty terms.
StartValues start_values(PictureKind kind);

// The term a superposition is drawn with when no one has typed one in: the 2p state.
constexpr numerics::Zustand sample_superposition_term{1.0, 2, 1, 0};

}  // namespace pictures
