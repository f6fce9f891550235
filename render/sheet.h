// The contact sheet: the density picture of every state (n, l, m) up to a largest n on one page,
// each labelled under its square and scaled to its own automatic range, with one shared legend.
#pragma once

#include <functional>
#include <optional>

#include "numerics/tables.h"
#include "platform/texts.h"
#include "render/palette.h"
#include "render/scene.h"

namespace render {

// The sheet holds at most the states up to n = 7 (140 of them).
constexpr int largest_sheet_n = 7;

struct SheetChoices {
    int n_max = 4;
    numerics::Darstellung darstellung = numerics::Darstellung::psi;
    std::optional<double> radius;  // none: each state's own, growing with n²
    Palette palette = Palette::classes;
    bool z_up = false;  // the quantisation axis up rather than right
    platform::Language language = platform::Language::german;
    double px_per_point = 96.0 / 72;  // the page's pixels in a point, for the smallest label
};

// No label, title or legend text of the sheet is smaller than this.
constexpr double smallest_label_points = 7;

// The radius a state of the sheet is shown at without --radius: room for its outermost lobe.
double sheet_radius(int n);

// The number of states up to n_max: the sum of n².
int sheet_state_count(int n_max);

// The sheet on a page of width x height pixels; each square's image has detail times its side in
// pixels (more than 1 for vector pages that are zoomed). Progress is told after each state.
Scene sheet_scene(const SheetChoices& choices, int width, int height, int detail,
                  const std::function<void(int done, int total)>& progress = {});

}  // namespace render
