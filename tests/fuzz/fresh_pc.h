// The stand-in PC as it starts, for a harness that runs each input on it: a blank text screen,
// an empty keyboard buffer and a mouse that is there.
#pragma once

#include "input/taste.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/text_screen.h"

namespace fuzz_support {

inline void fresh_pc() {
    platform::reset_text_screen();
    platform::keyboard_buffer.bytes.clear();
    platform::mouse_driver = platform::MouseDriver{};
    platform::mouse_driver.installed = true;
    input::input_state = input::InputState{};
    input::detect_mouse();
}

}  // namespace fuzz_support
