// The kinds of picture the program draws, and the pictures drawn from the tables with their
// legends, as the menus and the renderer both show them.
#pragma once

#include <cstdint>

#include "graphics/canvas.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/stop_test.h"
#include "platform/pace.h"

namespace pictures {

enum class PictureKind : std::uint8_t { density, surface, radial_plots, superposition };

// The picture of the kind from the tables under the range, then its legend: the density picture
// with the quantum numbers of term 1, the relief of that many profile lines with its title and
// range, the superposition with its list of terms; on the canvas, told to stop by the stop test, at
// the pace. The radial plots need no tables; nothing is drawn for them here.
void draw_table_picture(graphics::Canvas& canvas, PictureKind kind,
                        const numerics::FunctionTables& tables,
                        const numerics::Zustandsliste& liste, double radius,
                        numerics::Wertebereich range, std::int16_t surface_lines,
                        const StopTest& stop, platform::Pace& pace);

}  // namespace pictures
