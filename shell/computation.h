// The menus' hooks around the numerics of a picture run: the progress texts, the dropping of keys
// and the empty-range message.
#pragma once

#include "pictures/picture_run.h"

namespace shell {

// Each step shows its progress text, and the screen is as it was afterwards; keys pressed during
// the scan of the range are dropped; an empty automatic range shows "Alle Funktionswerte
// identisch!" with the bell and waits for a key. No canvas is opened.
pictures::RunHooks menu_run_hooks();

}  // namespace shell
