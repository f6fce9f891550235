// The BIOS codes of the keys that produce no text: Enter, Esc, Tab, Backspace, the cursor block,
// the function keys and their Shift, Ctrl and Alt forms.
#include "frontends/detail/pc_keys.h"

#include "platform/keyboard.h"

namespace platform::detail {

namespace {

constexpr KeyAction character(std::uint8_t code) {
    return {KeyAction::Kind::character, code};
}
constexpr KeyAction extended(std::uint8_t code) {
    return {KeyAction::Kind::extended, code};
}

// Keys that only a window delivers; each function-key row runs on from its F1.
constexpr std::uint8_t shift_tab = key_code("Shift+Tab");
constexpr std::uint8_t shift_f1 = key_code("Shift+F1");
constexpr std::uint8_t ctrl_f1 = key_code("Ctrl+F1");
constexpr std::uint8_t alt_f1 = key_code("Alt+F1");
constexpr std::uint8_t ctrl_home = key_code("Ctrl+Home");
constexpr std::uint8_t ctrl_end = key_code("Ctrl+End");
static_assert(key_code("Shift+F10") == shift_f1 + 9 && key_code("Ctrl+F10") == ctrl_f1 + 9 &&
              key_code("Alt+F10") == alt_f1 + 9);

// The cursor block: its scan code alone and with Ctrl.
struct CursorKey {
    PcKey key;
    std::uint8_t plain;
    std::uint8_t with_ctrl;  // 0: Ctrl does not change it
};

constexpr CursorKey cursor_keys[] = {
    {PcKey::up, scan::up, 0},
    {PcKey::down, scan::down, 0},
    {PcKey::left, scan::left, scan::ctrl_left},
    {PcKey::right, scan::right, scan::ctrl_right},
    {PcKey::home, scan::home, ctrl_home},
    {PcKey::end, scan::end, ctrl_end},
    {PcKey::page_up, scan::page_up, scan::ctrl_page_up},
    {PcKey::page_down, scan::page_down, scan::ctrl_page_down},
    {PcKey::insert, scan::insert, 0},
    {PcKey::del, scan::del, 0},
};

}  // namespace

KeyAction translate_pc_key(PcKey key, Modifiers modifiers, char letter) {
    switch (key) {
        case PcKey::none:
            return {};
        case PcKey::enter:
            return modifiers.alt ? KeyAction{KeyAction::Kind::toggle_full_screen, 0}
                                 : character(control::enter);
        case PcKey::esc:
            return character(control::esc);
        case PcKey::tab:
            return modifiers.shift ? extended(shift_tab) : character(control::tab);
        case PcKey::backspace:
            return character(control::backspace);
        case PcKey::print_screen:
            return {KeyAction::Kind::screenshot, 0};
        case PcKey::f11:
            return {KeyAction::Kind::toggle_pace, 0};
        case PcKey::letter:
            // Ctrl with a letter gives the control character, as on the PC; AltGr, which some
            // systems report as Ctrl+Alt, is left to text input.
            if (modifiers.ctrl && !modifiers.alt && letter >= 'a' && letter <= 'z')
                return character(static_cast<std::uint8_t>(letter - 'a' + 1));
            return {};
        default:
            break;
    }
    if (key >= PcKey::f1 && key <= PcKey::f10) {
        auto offset =
            static_cast<std::uint8_t>(static_cast<int>(key) - static_cast<int>(PcKey::f1));
        std::uint8_t first = modifiers.alt     ? alt_f1
                             : modifiers.ctrl  ? ctrl_f1
                             : modifiers.shift ? shift_f1
                                               : scan::f1;
        return extended(static_cast<std::uint8_t>(first + offset));
    }
    for (const CursorKey& entry : cursor_keys) {
        if (key == entry.key)
            return extended(modifiers.ctrl && entry.with_ctrl != 0 ? entry.with_ctrl : entry.plain);
    }
    return {};
}

}  // namespace platform::detail
