// The numerics of a picture run behind their progress texts: the message boxes and the dropping of
// keys belong here, around the pure computation.
#pragma once

#include <cstdint>

#include "numerics/tables.h"
#include "numerics/zustand.h"

namespace shell {

// The function tables of the list's terms for the radius and the menu's Darstellung number, while
// the progress text shows; the screen is as it was afterwards.
numerics::FunctionTables compute_tables(const numerics::Zustandsliste& liste, double radius,
                                        std::int8_t darstellung);

// The Wertebereich of the tables behind a progress text: the scanned range widened by 2 % away
// from 0, or 0 to 1 after the message "Alle Funktionswerte identisch!" when the range is empty.
// Keys pressed during the scan are dropped.
numerics::Wertebereich compute_wertebereich(const numerics::FunctionTables& tables);

}  // namespace shell
