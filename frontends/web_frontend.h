// The browser front-end (the WebAssembly build only): shows the stand-in PC's screen in the page's
// canvas, takes the page's keys and mouse motion, and sounds the bell through the page.
#pragma once

#include <memory>

#include "platform/frontend.h"

namespace platform {

// Marks the mouse driver installed. With ORBITA_WEB_TEST=1 the effects and delays do not pause,
// blink and cursor stay in their visible phase, as snapshots draw them, and every key test yields.
std::unique_ptr<Frontend> create_web_frontend();

}  // namespace platform
