// The keys of a PC keyboard that produce no text, as every front-end names them, and what the
// keyboard service makes of them with the modifiers held. Each front-end maps its own key names
// onto PcKey; the BIOS codes live only here.
#pragma once

#include <cstdint>

namespace platform::detail {

// F1 to F10 are consecutive; letter stands for a to z, whose Ctrl forms are control characters.
// F11, which the PC's keyboard service does not deliver, switches the window's drawing pace.
enum class PcKey {
    none,
    enter,
    esc,
    tab,
    backspace,
    print_screen,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    letter,
};

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct KeyAction {
    enum class Kind { none, character, extended, toggle_full_screen, screenshot, toggle_pace };
    Kind kind = Kind::none;
    std::uint8_t code = 0;  // the character or the scan code
    bool operator==(const KeyAction&) const = default;
};

// letter is the lower-case letter of PcKey::letter and ignored otherwise. A plain letter gives
// none: it arrives as typed text.
KeyAction translate_pc_key(PcKey key, Modifiers modifiers, char letter = 0);

}  // namespace platform::detail
