// SDL key presses turned into what the PC keyboard service delivers, apart from typed text,
// which arrives as SDL text input.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>

namespace platform::detail {

struct KeyAction {
    enum class Kind { none, character, extended, toggle_full_screen, screenshot, toggle_pace };
    Kind kind = Kind::none;
    std::uint8_t code = 0;  // the character or the scan code
    bool operator==(const KeyAction&) const = default;
};

KeyAction translate_key(SDL_Keycode key, std::uint16_t modifiers);

}  // namespace platform::detail
