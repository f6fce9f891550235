// Progress texts and the empty-range message around the table and range computations.
#include "shell/computation.h"

#include <string>

#include "input/taste.h"
#include "masks/messages.h"
#include "masks/screen.h"
#include "pictures/worker_pool.h"
#include "platform/texts.h"

namespace shell {

numerics::FunctionTables compute_tables(const numerics::Zustandsliste& liste, double radius,
                                        std::int8_t darstellung) {
    masks::show_message_box(platform::tr("Berechnung der Radial- und Winkelfunktionen..."));
    numerics::FunctionTables tables = numerics::compute_tables(
        liste, radius, numerics::darstellung_of(darstellung), pictures::picture_threads());
    masks::pop_screen();
    return tables;
}

numerics::Wertebereich compute_wertebereich(const numerics::FunctionTables& tables) {
    masks::show_message_box(platform::tr("Berechnung von fmin,fmax..."));
    const numerics::Wertebereich scanned =
        numerics::scan_wertebereich(tables, pictures::picture_threads());
    masks::pop_screen();
    input::discard_waiting_keys();
    const numerics::WidenedWertebereich widened = numerics::widen_wertebereich(scanned);
    // In code page 437: 81h is ü, 07h the bell.
    if (widened.all_values_identical) {
        masks::show_message(
            platform::tr("Alle Funktionswerte identisch!       Taste dr\x81"
                         "cken\x07"));
    }
    return widened.range;
}

}  // namespace shell
