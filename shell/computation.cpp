// Progress texts and the empty-range message around the table and range computations.
#include "shell/computation.h"

#include <string>

#include "input/taste.h"
#include "masks/messages.h"
#include "masks/screen.h"
#include "pictures/density_picture.h"

namespace shell {

namespace {

// Texts in code page 437: 81h is ü, 07h the bell.
const std::string tables_progress_text = "Berechnung der Radial- und Winkelfunktionen...";
const std::string range_progress_text = "Berechnung von fmin,fmax...";
// The literal is split after 81h because the c that follows is a hex digit and would be read as
// part of the escape.
const std::string identical_values_text =
    "Alle Funktionswerte identisch!       Taste dr\x81"
    "cken\x07";

}  // namespace

numerics::FunctionTables compute_tables(const numerics::Zustandsliste& liste, double radius,
                                        std::int8_t darstellung) {
    // Each message box shown here is paired with one pop_screen, which brings back the screen
    // beneath; leaving early between the two would leave the box standing.
    masks::show_message_box(tables_progress_text);
    numerics::FunctionTables tables = numerics::compute_tables(
        liste, radius, numerics::darstellung_of(darstellung), pictures::picture_threads());
    masks::pop_screen();
    return tables;
}

numerics::Wertebereich compute_wertebereich(const numerics::FunctionTables& tables) {
    masks::show_message_box(range_progress_text);
    const numerics::Wertebereich scanned =
        numerics::scan_wertebereich(tables, pictures::picture_threads());
    masks::pop_screen();
    // Dropped before the message below, which asks for a key, so that one typed during the scan is
    // not still waiting when it appears.
    input::discard_waiting_keys();
    const numerics::WidenedWertebereich widened = numerics::widen_wertebereich(scanned);
    // The message only informs: the widened range is returned in either case.
    if (widened.all_values_identical) masks::show_message(identical_values_text);
    return widened.range;
}

}  // namespace shell
