// Progress texts and the empty-range message around the table and range computations.
#include "shell/computation.h"

#include "input/taste.h"
#include "masks/messages.h"
#include "masks/screen.h"
#include "platform/texts.h"

namespace shell {

pictures::RunHooks menu_run_hooks() {
    pictures::RunHooks hooks;
    hooks.step_begins = [](pictures::RunStep step) {
        masks::show_message_box(step == pictures::RunStep::tables
                                    ? platform::tr("Berechnung der Radial- und Winkelfunktionen...")
                                    : platform::tr("Berechnung von fmin,fmax..."));
    };
    hooks.step_ends = [](pictures::RunStep step) {
        masks::pop_screen();
        if (step == pictures::RunStep::range) input::discard_waiting_keys();
    };
    // In code page 437: 81h is ü, 07h the bell.
    hooks.all_values_identical = [] {
        masks::show_message(
            platform::tr("Alle Funktionswerte identisch!       Taste dr\x81"
                         "cken\x07"));
    };
    return hooks;
}

}  // namespace shell
