// The start values of the picture menus.
#include "pictures/start_values.h"

namespace pictures {

// Starts from the struct's defaults and sets only what the kind's menu needs, so lines stays 0
// except for the surface and curves stays 0 except for the radial plots.
StartValues start_values(PictureKind kind) {
    StartValues v;
    switch (kind) {
        case PictureKind::density:
            v.liste = numerics::zustandsliste_of({{1.0, 4, 2, 0}});
            v.radius = 50;
            v.range = {-0.05, 0.05};
            break;
        case PictureKind::surface:
            v.liste = numerics::zustandsliste_of({{1.0, 4, 2, 0}});
            v.radius = 50;
            v.range = {-0.02, 0.1};
            v.lines = 76;
            break;
        case PictureKind::radial_plots:
            v.liste = numerics::zustandsliste_of(
                {{1.0, 1, 0, 0}, {1.0, 2, 0, 0}, {1.0, 3, 0, 0}, {1.0, 4, 0, 0}, {1.0, 5, 0, 0}});
            v.radius = 50;
            v.range = {0, 1.8};
            v.curves = 5;
            break;
        case PictureKind::superposition:
            // Only the count is set: the one term keeps the list's own defaults, and
            // sample_superposition_term is not filled in here.
            v.liste.count = 1;
            v.radius = 10;
            v.range = {0.0, 1.0};
            break;
    }
    return v;
}

}  // namespace pictures
