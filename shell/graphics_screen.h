// The graphics screen as the menus open it: a failed start is reported on the text screen, and the
// mouse is held to the graphics screen.
#pragma once

#include "pictures/stop_test.h"

namespace shell {

// The pictures stop when a key is waiting; the key is discarded.
const pictures::StopTest& key_stops_pictures();

// Opens graphics as graphics::open_graphics does. A failed start's message stays on the text
// screen until the user ends a line with Enter (the characters typed are echoed).
void open_graphics_screen(bool vga);

}  // namespace shell
