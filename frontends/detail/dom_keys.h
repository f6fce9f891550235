// A browser's key presses (KeyboardEvent.key) turned into what the PC keyboard service delivers:
// the named keys through pc_keys, a key's text (umlauts and ß among it) in code page 437.
#pragma once

#include <string_view>

#include "frontends/detail/pc_keys.h"

namespace platform::detail {

// key is KeyboardEvent.key in UTF-8: a key name ("ArrowUp", "F1"), or the text the key types.
KeyAction translate_dom_key(std::string_view key, Modifiers modifiers);

}  // namespace platform::detail
