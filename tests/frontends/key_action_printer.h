// Test failures show a key action as the key script names the key ("F10"), anything else by its
// kind.
#pragma once

#include <ostream>
#include <span>

#include "frontends/detail/pc_keys.h"
#include "platform/keyboard.h"

namespace platform::detail {

inline void PrintTo(const KeyAction& action, std::ostream* out) {
    static constexpr const char* kinds[] = {
        "none", "character", "extended", "toggle_full_screen", "screenshot", "toggle_pace"};
    if (action.kind == KeyAction::Kind::character) {
        *out << key_names(std::span(&action.code, 1));
    } else if (action.kind == KeyAction::Kind::extended) {
        const std::uint8_t bytes[] = {0, action.code};
        *out << key_names(bytes);
    } else {
        *out << kinds[static_cast<int>(action.kind)];
    }
}

}  // namespace platform::detail
