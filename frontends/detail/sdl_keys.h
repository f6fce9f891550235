// SDL key presses turned into what the PC keyboard service delivers, apart from typed text,
// which arrives as SDL text input.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

#include "frontends/detail/pc_keys.h"

namespace platform::detail {

KeyAction translate_key(SDL_Keycode key, std::uint16_t modifiers);

}  // namespace platform::detail
