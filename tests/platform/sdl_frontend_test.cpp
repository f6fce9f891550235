// The SDL front-end without a display (SDL's dummy video driver): keys and text become what the
// keyboard service delivers, mouse motion becomes mickeys, PrtSc numbers its screenshots on.
#include "platform/sdl_frontend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/detail/sdl_keys.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/png.h"
#include "platform/render.h"
#include "platform/text_screen.h"
#include "tests/platform/key_action_printer.h"

namespace platform {

namespace {

using detail::KeyAction;

// Calls translate_key directly, so it needs no front-end and no SDL window. An empty KeyAction is
// expected where the key must do nothing itself, because its character arrives separately as an
// SDL_TEXTINPUT event and would otherwise be typed twice.
TEST(SdlKeys, KeysWithoutTextBecomeBiosCodes) {
    struct Case {
        SDL_Keycode key;
        std::uint16_t modifiers;
        KeyAction expected;
    };
    auto character = [](int code) {
        return KeyAction{KeyAction::Kind::character, static_cast<std::uint8_t>(code)};
    };
    auto extended = [](int code) {
        return KeyAction{KeyAction::Kind::extended, static_cast<std::uint8_t>(code)};
    };
    // The modifiers decide between rows of the same key: Return is Enter, but with Alt it switches
    // full screen; keypad 8 is Up with Num Lock off and nothing with it on. Ctrl changes Left,
    // Right, Home, End and the page keys, while Ctrl+Up stays plain Up. Ctrl+C gives 3, as c is
    // the third letter. Left and right modifier keys both occur, so a check for one side alone
    // fails here.
    const Case cases[] = {
        {SDLK_RETURN, KMOD_NONE, character(control::enter)},
        {SDLK_KP_ENTER, KMOD_NUM, character(control::enter)},
        {SDLK_RETURN, KMOD_LALT, {KeyAction::Kind::toggle_full_screen, 0}},
        {SDLK_ESCAPE, KMOD_NONE, character(control::esc)},
        {SDLK_TAB, KMOD_NONE, character(control::tab)},
        {SDLK_TAB, KMOD_LSHIFT, extended(key_code("Shift+Tab"))},
        {SDLK_BACKSPACE, KMOD_NONE, character(control::backspace)},
        {SDLK_F1, KMOD_NONE, extended(scan::f1)},
        {SDLK_F10, KMOD_NONE, extended(scan::f10)},
        {SDLK_F1, KMOD_LSHIFT, extended(key_code("Shift+F1"))},
        {SDLK_F2, KMOD_RCTRL, extended(key_code("Ctrl+F2"))},
        {SDLK_F10, KMOD_LALT, extended(key_code("Alt+F10"))},
        {SDLK_HOME, KMOD_NONE, extended(scan::home)},
        {SDLK_UP, KMOD_NONE, extended(scan::up)},
        {SDLK_PAGEUP, KMOD_NONE, extended(scan::page_up)},
        {SDLK_LEFT, KMOD_NONE, extended(scan::left)},
        {SDLK_RIGHT, KMOD_NONE, extended(scan::right)},
        {SDLK_END, KMOD_NONE, extended(scan::end)},
        {SDLK_DOWN, KMOD_NONE, extended(scan::down)},
        {SDLK_PAGEDOWN, KMOD_NONE, extended(scan::page_down)},
        {SDLK_INSERT, KMOD_NONE, extended(scan::insert)},
        {SDLK_DELETE, KMOD_NONE, extended(scan::del)},
        {SDLK_LEFT, KMOD_LCTRL, extended(scan::ctrl_left)},
        {SDLK_RIGHT, KMOD_RCTRL, extended(scan::ctrl_right)},
        {SDLK_PAGEDOWN, KMOD_LCTRL, extended(scan::ctrl_page_down)},
        {SDLK_PAGEUP, KMOD_LCTRL, extended(scan::ctrl_page_up)},
        {SDLK_HOME, KMOD_LCTRL, extended(key_code("Ctrl+Home"))},
        {SDLK_END, KMOD_LCTRL, extended(key_code("Ctrl+End"))},
        {SDLK_UP, KMOD_LCTRL, extended(scan::up)},
        {SDLK_KP_8, KMOD_NONE, extended(scan::up)},
        {SDLK_KP_PERIOD, KMOD_NONE, extended(scan::del)},
        {SDLK_KP_8, KMOD_NUM, {}},  // Num Lock on: the digit comes as text
        {SDLK_a, KMOD_NONE, {}},    // text input types it
        {SDLK_c, KMOD_LCTRL, character(3)},
        {SDLK_PRINTSCREEN, KMOD_NONE, {KeyAction::Kind::screenshot, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detail::translate_key(c.key, c.modifiers), c.expected)
            << SDL_GetKeyName(c.key) << " with modifiers " << std::hex << c.modifiers;
}

// A front-end on SDL's window-less dummy driver (the offscreen one leaks inside Mesa), in a
// directory of its own for the screenshots.
class SdlFrontendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL chooses its drivers when it is initialised, so both variables must be set before
        // create_sdl_frontend runs.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Each test runs in a process of its own, side by side: one directory per process.
        directory_ = std::filesystem::temp_directory_path() /
                     ("orbita_sdl_frontend_test_" + std::to_string(getpid()));
        // A process number can come round again, so a directory left by an earlier run is emptied
        // first; old screenshots in it would change the next number.
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        old_directory_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
        reset_text_screen();
        keyboard_buffer.bytes.clear();
        // The keyboard buffer and the mouse driver are globals shared with the front-end. They are
        // reset before it is created, so that whatever its creation writes into them is still
        // there for the tests.
        mouse_driver = MouseDriver{};
        std::string error;
        frontend_ = create_sdl_frontend(error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // frontend_ without checking it. TearDown still runs and copes with a null pointer.
        ASSERT_NE(frontend_, nullptr) << error;
    }
    void TearDown() override {
        frontend_.reset();
        // The process must leave the directory before it is removed; otherwise its working
        // directory would no longer exist and later calls of current_path would throw.
        std::filesystem::current_path(old_directory_);
        std::filesystem::remove_all(directory_);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        keyboard_buffer.bytes.clear();
        mouse_driver = MouseDriver{};
    }

    // SDL_PushEvent copies the event into SDL's queue, so the local one may go. SDL adds no text
    // event to a pushed key, which lets a test send keys and text independently.
    static void push_key(SDL_Keycode key, std::uint16_t modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
    }
    static void push_text(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event starts zeroed and the last byte is never written, so the text stays
        // terminated; a longer text would be cut off.
        std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
        SDL_PushEvent(&event);
    }
    // The keys that reached the keyboard service, by name.
    std::string typed() {
        // One wait has to handle everything queued so far: a test may push several keys before it
        // calls this. Emptying the buffer afterwards makes each call return only the keys since
        // the one before.
        frontend_->wait_for_input();
        std::vector<std::uint8_t> bytes(keyboard_buffer.bytes.begin(), keyboard_buffer.bytes.end());
        keyboard_buffer.bytes.clear();
        return key_names(bytes);
    }

    std::filesystem::path directory_;
    std::filesystem::path old_directory_;
    std::unique_ptr<Frontend> frontend_;
};

TEST_F(SdlFrontendTest, TextAndKeysReachTheKeyboardService) {
    EXPECT_TRUE(mouse_driver.installed);
    push_text("a\xC3\xA4\xC3\x9F\xE2\x82\xAC");  // "aäß€": € has no code page 437 form
    EXPECT_EQ(typed(), "\"a\" \"\xC3\xA4\" \"\xC3\x9F\"");
    push_key(SDLK_F1);
    push_key(SDLK_RETURN);
    push_key(SDLK_LEFT, KMOD_LCTRL);
    EXPECT_EQ(typed(), "F1 Enter Ctrl+Left");
    push_key(SDLK_RETURN, KMOD_LALT);
    EXPECT_EQ(typed(), "") << "Alt+Enter switches full screen and types nothing";
}

TEST_F(SdlFrontendTest, MouseMotionCountsOneMickeyPerPixel) {
    // Only the relative motion is filled in, so the mickeys must come from it and not from the
    // pointer's position. The same event is pushed twice and adds up: 2 x 12 = 24 and 2 x -5 =
    // -10.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 12;
    motion.motion.yrel = -5;
    SDL_PushEvent(&motion);
    SDL_PushEvent(&motion);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&press);
    frontend_->wait_for_input();
    EXPECT_EQ(mouse_driver.motion_x_mickeys, 24);
    EXPECT_EQ(mouse_driver.motion_y_mickeys, -10);
    EXPECT_EQ(mouse_driver.presses[0], 0);
    // SDL numbers the right button 3, but its presses are counted at index 1.
    EXPECT_EQ(mouse_driver.presses[1], 1);
}

TEST_F(SdlFrontendTest, WaitingWithoutInputReturnsSoon) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) frontend_->wait_for_input();
    // Five waits within 500 ms allow each less than 100 ms on average, so a wait must come back by
    // itself when no event arrives.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(SdlFrontendTest, PrintScreenWritesTheNextNumberedScreenshot) {
    // The next number is one above the highest, not the first gap: 4 and 10 give 11, not 5. A name
    // without digits and one with another extension do not count, or 99 would lead to 100. The
    // files appear after SetUp has created the front-end, so the folder has to be looked through
    // when the key is pressed.
    for (const char* name : {"orbita_004.png", "orbita_010.png", "orbita_x.png", "orbita_0099.txt"})
        std::ofstream(directory_ / name) << "old";
    // Without a cursor the expected picture need not match a cursor's state at the moment of the
    // key press.
    text_screen.cursor_shape = CursorShape::hidden;
    write_cell(1, 1, Cell{'O', 0x1E});
    push_key(SDLK_PRINTSCREEN);
    frontend_->wait_for_input();

    PngPicture picture;
    std::string error;
    ASSERT_TRUE(read_png((directory_ / "orbita_011.png").string(), picture, error)) << error;
    // 80 x 25 characters of 9 x 16 dots make 720 x 400.
    EXPECT_EQ(picture.width, 720);
    EXPECT_EQ(picture.height, 400);
    // The expected pixels come from the renderer itself, so this checks that the screen passes
    // through the PNG file unchanged, not that the characters are drawn correctly.
    EXPECT_EQ(picture.pixels, render_text_screen(text_screen, true, true));
    EXPECT_EQ(typed(), "") << "PrtSc types nothing";
}

TEST(SdlFrontend, NoDisplayIsAnErrorNotAWindowlessWindow) {
    // A machine with a graphics card might really open a full-screen window through KMSDRM.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a display device is present";
    const char* display = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv need not stay valid once the variable is
    // unset.
    std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    // With no display SDL falls back to its offscreen driver, which must not count as a window.
    std::unique_ptr<Frontend> frontend = create_sdl_frontend(error);
    // DISPLAY is set again only if it was set before, since an empty variable is not the same as
    // none.
    if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(frontend, nullptr);
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
