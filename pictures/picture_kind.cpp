// The table pictures with their legends, in the order the screen has always drawn them.
#include "pictures/picture_kind.h"

#include "pictures/density_picture.h"
#include "pictures/superposition.h"
#include "pictures/surface_picture.h"

namespace pictures {

// Draws the picture first and its legend second, so the legend's pixels land on top. Density and
// superposition share the same density drawing and differ only in the legend. The stop test
// reaches the picture alone and no result comes back from it, so the legend follows even when the
// picture was told to stop.
void draw_table_picture(graphics::Canvas& canvas, PictureKind kind,
                        const numerics::FunctionTables& tables,
                        const numerics::Zustandsliste& liste, double radius,
                        numerics::Wertebereich range, std::int16_t surface_lines,
                        const StopTest& stop, platform::Pace& pace) {
    // Without a default, a new kind with no case here would draw nothing.
    switch (kind) {
        case PictureKind::density:
            draw_density_picture(canvas, tables, radius, range, stop, pace);
            draw_quantum_numbers(canvas, liste.term(1));
            break;
        case PictureKind::surface:
            draw_surface_picture(canvas, tables, radius, range, surface_lines, stop, pace);
            draw_surface_legend(canvas, liste.term(1), radius, range);
            break;
        case PictureKind::superposition:
            draw_density_picture(canvas, tables, radius, range, stop, pace);
            draw_term_list(canvas, liste);
            break;
        case PictureKind::radial_plots:
            break;
    }
}

}  // namespace pictures
