// The screen every benchmark draws on: a VGA at 640 x 480 with the picture palette.
#pragma once

#include <cstdlib>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "platform/graphics_library.h"

inline void open_vga_480() {
    setenv("ORBITA_ADAPTER", "VGA", 1);
    platform::graph::reset_graphics_library();
    graphics::reset_graphics_state();
    graphics::reset_world_state();
    graphics::open_graphics(true);
    graphics::load_picture_palette();
}
