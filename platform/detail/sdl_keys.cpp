// The BIOS codes of the keys that produce no text: Enter, Esc, Tab, Backspace, the cursor block,
// the function keys and their Shift, Ctrl and Alt forms, and the keypad with Num Lock off.
#include "platform/detail/sdl_keys.h"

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

// The cursor block and, with Num Lock off, the keypad keys printed with it.
struct CursorKey {
    SDL_Keycode key;
    SDL_Keycode keypad;
    std::uint8_t plain;
    std::uint8_t with_ctrl;  // 0: Ctrl does not change it
};

constexpr CursorKey cursor_keys[] = {
    {SDLK_UP, SDLK_KP_8, scan::up, 0},
    {SDLK_DOWN, SDLK_KP_2, scan::down, 0},
    {SDLK_LEFT, SDLK_KP_4, scan::left, scan::ctrl_left},
    {SDLK_RIGHT, SDLK_KP_6, scan::right, scan::ctrl_right},
    {SDLK_HOME, SDLK_KP_7, scan::home, ctrl_home},
    {SDLK_END, SDLK_KP_1, scan::end, ctrl_end},
    {SDLK_PAGEUP, SDLK_KP_9, scan::page_up, scan::ctrl_page_up},
    {SDLK_PAGEDOWN, SDLK_KP_3, scan::page_down, scan::ctrl_page_down},
    {SDLK_INSERT, SDLK_KP_0, scan::insert, 0},
    {SDLK_DELETE, SDLK_KP_PERIOD, scan::del, 0},
};

}  // namespace

KeyAction translate_key(SDL_Keycode key, std::uint16_t modifiers) {
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    bool ctrl = (modifiers & KMOD_CTRL) != 0;
    bool alt = (modifiers & KMOD_ALT) != 0;
    bool num_lock = (modifiers & KMOD_NUM) != 0;

    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return alt ? KeyAction{KeyAction::Kind::toggle_full_screen, 0}
                       : character(control::enter);
        case SDLK_ESCAPE:
            return character(control::esc);
        case SDLK_TAB:
            return shift ? extended(shift_tab) : character(control::tab);
        case SDLK_BACKSPACE:
            return character(control::backspace);
        case SDLK_PRINTSCREEN:
            return {KeyAction::Kind::screenshot, 0};
        case SDLK_F11:
            return {KeyAction::Kind::toggle_pace, 0};
        default:
            break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        auto offset = static_cast<std::uint8_t>(key - SDLK_F1);
        std::uint8_t first = alt ? alt_f1 : ctrl ? ctrl_f1 : shift ? shift_f1 : scan::f1;
        return extended(static_cast<std::uint8_t>(first + offset));
    }
    for (const CursorKey& entry : cursor_keys) {
        if (key == entry.key || (key == entry.keypad && !num_lock))
            return extended(ctrl && entry.with_ctrl != 0 ? entry.with_ctrl : entry.plain);
    }
    // Ctrl with a letter gives the control character, as on the PC; AltGr, which some systems
    // report as Ctrl+Alt, is left to text input.
    if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z)
        return character(static_cast<std::uint8_t>(key - SDLK_a + 1));
    return {};
}

}  // namespace platform::detail
