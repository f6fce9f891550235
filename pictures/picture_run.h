// One picture run, as the menus and the renderer both draw it: the function tables, the range, the
// canvas and the picture with its legend, in that order, with hooks for progress and messages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "graphics/canvas.h"
#include "numerics/tables.h"
#include "numerics/zustand.h"
#include "pictures/picture_kind.h"
#include "pictures/stop_test.h"
#include "platform/pace.h"

namespace pictures {

// The steps of a run that take time.
enum class RunStep : std::uint8_t { tables, range };

struct RunHooks {
    std::function<void(RunStep)> step_begins = [](RunStep) {};
    std::function<void(RunStep)> step_ends = [](RunStep) {};
    // The automatic range found every value equal, and is 0 to 1.
    std::function<void()> all_values_identical = [] {};
    // The canvas to draw the kind on, opened once the numbers are ready; none ends the run undrawn.
    std::function<graphics::Canvas*(PictureKind)> open_canvas = [](PictureKind) {
        return static_cast<graphics::Canvas*>(nullptr);
    };
};

// What a picture is drawn from, besides its terms.
struct PictureRequest {
    PictureKind kind = PictureKind::density;
    double radius = 0;
    numerics::Darstellung darstellung = numerics::Darstellung::psi;
    std::optional<numerics::Wertebereich> range;  // none: the automatic range of the tables
    std::int16_t lines = 0;                       // the relief's profile lines
    std::int16_t curves = 0;                      // how many terms the curves draw
    double curve_fmax = 0;                        // the top of the curves' value axis
};

struct TablesAndRange {
    numerics::FunctionTables tables;
    numerics::Wertebereich range{};
    bool all_values_identical = false;
};

struct PictureRun {
    bool drawn = false;                 // a canvas was opened and the picture drawn
    numerics::Wertebereich range{};     // the range the picture used; 0 to fmax for the curves
    bool all_values_identical = false;  // the automatic range found every value equal
};

// The tables of the terms, then the given range or the automatic one (the scan widened by 2 %
// away from 0), each step between its hooks.
TablesAndRange compute_tables_and_range(const numerics::Zustandsliste& liste, double radius,
                                        numerics::Darstellung darstellung,
                                        std::optional<numerics::Wertebereich> range,
                                        const RunHooks& hooks);

// The whole run: a superposition's coefficients are normalised in the list first; the curves need
// no tables. The pictures are told to stop by the stop test and drawn at the pace.
PictureRun run_picture(numerics::Zustandsliste& liste, const PictureRequest& request,
                       const RunHooks& hooks, const StopTest& stop, platform::Pace& pace);

}  // namespace pictures
