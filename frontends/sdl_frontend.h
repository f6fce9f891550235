// The SDL2 window front-end: shows the stand-in PC's screen, turns keys and mouse motion into what
// the keyboard service and the mouse driver deliver, and sounds the bell.
#pragma once

#include <memory>
#include <string>

#include "frontends/screen_scaling.h"
#include "platform/frontend.h"

namespace platform {

// Opens the window; nullptr with the reason in error when SDL cannot open one. Marks the mouse
// driver installed.
std::unique_ptr<Frontend> create_sdl_frontend(std::string& error,
                                              ScreenScaling scaling = ScreenScaling::sharp);

}  // namespace platform
