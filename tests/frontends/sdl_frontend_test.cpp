// The SDL front-end without a display (SDL's dummy video driver): keys and text become what the
// keyboard service delivers, mouse motion becomes mickeys, PrtSc numbers its screenshots on.
#include "frontends/sdl_frontend.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "frontends/detail/sdl_keys.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pace.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/render.h"
#include "platform/text_screen.h"
#include "tests/frontends/key_action_printer.h"

namespace platform {

namespace {

using detail::KeyAction;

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
        {SDLK_F11, KMOD_NONE, {KeyAction::Kind::toggle_pace, 0}},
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
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Each test runs in a process of its own, side by side: one directory per process.
        directory_ = std::filesystem::temp_directory_path() /
                     ("orbita_sdl_frontend_test_" + std::to_string(getpid()));
        std::filesystem::remove_all(directory_);
        std::filesystem::create_directories(directory_);
        old_directory_ = std::filesystem::current_path();
        std::filesystem::current_path(directory_);
        reset_text_screen();
        keyboard_buffer.bytes.clear();
        mouse_driver = MouseDriver{};
        std::string error;
        frontend_ = create_sdl_frontend(error);
        ASSERT_NE(frontend_, nullptr) << error;
    }
    void TearDown() override {
        frontend_.reset();
        std::filesystem::current_path(old_directory_);
        std::filesystem::remove_all(directory_);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        keyboard_buffer.bytes.clear();
        mouse_driver = MouseDriver{};
    }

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
        std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
        SDL_PushEvent(&event);
    }
    // The title of the front-end's window (the only one).
    static std::string window_title() {
        for (Uint32 id = 1; id < 16; ++id)
            if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetWindowTitle(window);
        return "no window";
    }
    // The keys that reached the keyboard service, by name.
    std::string typed() {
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

// A German keyboard: the umlauts and ß as text, and the dead keys ^ ´ ` (reported as their
// combining marks) composing with the next letter where code page 437 has the accented letter.
TEST_F(SdlFrontendTest, GermanLettersAndDeadKeysArriveAsCodePage437) {
    struct Case {
        const char* name;
        std::vector<SDL_Keycode> dead_keys;  // pressed before the text, in turn
        const char* utf8_text;
        std::vector<std::uint8_t> expected;
    };
    constexpr SDL_Keycode circumflex = 0x302, acute = 0x301, grave = 0x300;
    const Case cases[] = {
        {"umlauts",
         {},
         "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\x84\xC3\x96\xC3\x9C",
         {0x84, 0x94, 0x81, 0xE1, 0x8E, 0x99, 0x9A}},
        {"^ e", {circumflex}, "e", {0x88}},
        {"\xC2\xB4 e", {acute}, "e", {0x82}},
        {"\xC2\xB4 E", {acute}, "E", {0x90}},
        {"` a", {grave}, "a", {0x85}},
        {"^ then space", {circumflex}, " ", {'^'}},
        {"\xC2\xB4 then space: no \xC2\xB4 in code page 437", {acute}, " ", {}},
        {"^ q: no such letter", {circumflex}, "q", {'q'}},
        {"` A: no \xC3\x80 in code page 437", {grave}, "A", {'A'}},
        {"the accent only once", {circumflex}, "ee", {0x88, 'e'}},
        {"an input method that composed", {circumflex}, "\xC3\xAA", {0x88}},
        {"an input method that gave the accent", {circumflex}, "^e", {'^', 'e'}},
        {"a second dead key replaces the first", {grave, acute}, "e", {0x82}},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode key : c.dead_keys) push_key(key);
        push_text(c.utf8_text);
        frontend_->wait_for_input();
        std::vector<std::uint8_t> bytes(keyboard_buffer.bytes.begin(), keyboard_buffer.bytes.end());
        keyboard_buffer.bytes.clear();
        EXPECT_EQ(bytes, c.expected) << c.name << ": " << key_names(bytes);
    }
    // A key without text in between forgets the accent.
    push_key(circumflex);
    push_key(SDLK_LEFT);
    push_text("e");
    EXPECT_EQ(typed(), "Left \"e\"");
}

TEST_F(SdlFrontendTest, F11SwitchesBetweenThePaceOf1990AndFullSpeed) {
    pace().set_values_per_s(pace_1990_values_per_s);
    push_key(SDLK_F11);
    EXPECT_EQ(typed(), "") << "F11 types nothing";
    EXPECT_EQ(pace().values_per_s(), 0);
    EXPECT_EQ(window_title(), "Orbita \u2013 volle Geschwindigkeit");
    push_key(SDLK_F11);
    frontend_->wait_for_input();
    EXPECT_EQ(pace().values_per_s(), pace_1990_values_per_s);
    EXPECT_EQ(window_title(), "Orbita \u2013 1990");
    pace().set_values_per_s(0);
}

// SDL's relative motion counts from wherever it last saw the pointer: from the window's corner at
// the start, from where it left the window on a re-entry. Only motion over the window counts.
TEST_F(SdlFrontendTest, MouseMotionCountsOneMickeyPerPixelOverTheWindowOnly) {
    auto move_to = [](int x, int y, int xrel, int yrel) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        motion.motion.xrel = xrel;
        motion.motion.yrel = yrel;
        SDL_PushEvent(&motion);
    };
    auto window_event = [](SDL_WindowEventID id) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&event);
    };
    auto read_motion = [] {
        std::int16_t dx = 0, dy = 0;
        mouse_read_motion(dx, dy);
        return std::pair<int, int>{dx, dy};
    };
    move_to(100, 100, 100, 100);  // the first event after the start
    frontend_->wait_for_input();
    EXPECT_EQ(read_motion(), (std::pair{0, 0})) << "the first motion moves nothing";
    move_to(112, 95, 12, -5);
    move_to(124, 90, 12, -5);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&press);
    frontend_->wait_for_input();
    EXPECT_EQ(read_motion(), (std::pair{24, -10}));
    EXPECT_EQ(mouse_driver.presses[0], 0);
    EXPECT_EQ(mouse_driver.presses[1], 1);

    // Out at the bottom, back in 300 pixels higher, with no motion over the window between.
    move_to(124, 399, 0, 309);
    window_event(SDL_WINDOWEVENT_LEAVE);
    window_event(SDL_WINDOWEVENT_ENTER);
    move_to(124, 99, 0, -300);
    frontend_->wait_for_input();
    EXPECT_EQ(read_motion(), (std::pair{0, 309})) << "the re-entry moves nothing";
    move_to(130, 89, 6, -10);
    frontend_->wait_for_input();
    EXPECT_EQ(read_motion(), (std::pair{6, -10}));
}

struct Ended {
    int exit_code = 0;
};

// The close button: the first click is only remembered, for the program to ask about; the second
// ends the program with exit code 0.
TEST_F(SdlFrontendTest, TheFirstCloseClickIsRememberedAndTheSecondEndsTheProgram) {
    close_request = CloseRequest::none;
    set_termination_hook([](int exit_code) { throw Ended{exit_code}; });
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    try {
        frontend_->wait_for_input();
    } catch (const Ended&) {
        ADD_FAILURE() << "the first click ended the program";
    }
    EXPECT_EQ(close_request, CloseRequest::pending);
    for (CloseRequest before : {CloseRequest::pending, CloseRequest::asking}) {
        close_request = before;
        SDL_PushEvent(&quit);
        int exit_code = -1;
        try {
            frontend_->wait_for_input();
        } catch (const Ended& ended) {
            exit_code = ended.exit_code;
        }
        EXPECT_EQ(exit_code, 0) << "a click while one is " << static_cast<int>(before);
    }
    set_termination_hook(nullptr);
    close_request = CloseRequest::none;
}

TEST_F(SdlFrontendTest, WaitingWithoutInputReturnsSoon) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) frontend_->wait_for_input();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// PrtSc writes into screenshots/ of the start directory: the screen pixel for pixel with the 4:3
// ratio in its pHYs chunk, and a 1440 x 1080 copy in which every pixel is one of the screen's.
TEST_F(SdlFrontendTest, PrintScreenWritesTheScreenAndItsFourByThreeCopyNumberedOn) {
    const std::filesystem::path folder = directory_ / "screenshots";
    std::filesystem::create_directories(folder);
    for (const char* name :
         {"orbita_004.png", "orbita_010_4x3.png", "orbita_x.png", "orbita_0099.txt"})
        std::ofstream(folder / name) << "old";
    text_screen.cursor_shape = CursorShape::hidden;
    write_cell(1, 1, Cell{'O', 0x1E});
    push_key(SDLK_PRINTSCREEN);
    frontend_->wait_for_input();
    EXPECT_EQ(typed(), "") << "PrtSc types nothing";
    EXPECT_EQ(window_title(), "Orbita \u2013 orbita_011.png gespeichert");

    PngPicture raw;
    PngPicture copy;
    std::string error;
    ASSERT_TRUE(read_png((folder / "orbita_011.png").string(), raw, error)) << error;
    ASSERT_TRUE(read_png((folder / "orbita_011_4x3.png").string(), copy, error, 1440)) << error;
    EXPECT_EQ(raw.width, 720);
    EXPECT_EQ(raw.height, 400);
    EXPECT_EQ(raw.pixels, render_text_screen(text_screen, true, true));
    // 720 x 400 shown at 4:3: a pixel is 27/20 as high as wide.
    EXPECT_EQ(raw.pixel_size.x * 20, raw.pixel_size.y * 27);
    EXPECT_FALSE(raw.pixel_size.per_metre);
    EXPECT_EQ(copy.width, 1440);
    EXPECT_EQ(copy.height, 1080);
    // Each pixel of the copy is the one its centre falls on: twice across, 2.7 times down.
    EXPECT_EQ(copy.pixels[540 * 1440 + 720], raw.pixels[200 * 720 + 360]);
    EXPECT_EQ(copy.pixels[5 * 1440 + 7], raw.pixels[2 * 720 + 3]);
    EXPECT_EQ(copy.pixels[1079 * 1440 + 1439], raw.pixels[399 * 720 + 719]);

    // A graphics screen: its colour numbers as palette indices in both files.
    graph::reset_graphics_library();
    setenv("ORBITA_ADAPTER", "EGA", 1);
    int driver = graph::detect, mode = 0;
    graph::init_graph(driver, mode, "");
    unsetenv("ORBITA_ADAPTER");
    graph::bar(0, 0, 9, 9);
    push_key(SDLK_PRINTSCREEN);
    frontend_->wait_for_input();
    ASSERT_TRUE(read_png((folder / "orbita_012.png").string(), raw, error)) << error;
    ASSERT_TRUE(read_png((folder / "orbita_012_4x3.png").string(), copy, error, 1440)) << error;
    graph::reset_graphics_library();
    EXPECT_EQ(raw.width, 640);
    EXPECT_EQ(raw.height, 350);
    EXPECT_EQ(raw.pixel_size.x * 1400, raw.pixel_size.y * 1920);
    EXPECT_EQ(raw.indices.size(), 640u * 350u);
    ASSERT_EQ(copy.indices.size(), 1440u * 1080u);
    // Pixel (9, 9) is the bar's last; its copy ends at 9 * 2.25 across and 9 * 3.09 down.
    EXPECT_EQ(raw.indices[9 * 640 + 9], 15);
    EXPECT_EQ(copy.indices[30 * 1440 + 21], 15);
    EXPECT_EQ(copy.indices[31 * 1440 + 23], 0);
    EXPECT_EQ(copy.indices[100 * 1440 + 100], raw.indices[32 * 640 + 44]);
}

TEST(SdlFrontend, NoDisplayIsAnErrorNotAWindowlessWindow) {
    // A machine with a graphics card might really open a full-screen window through KMSDRM.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "a display device is present";
    const char* display = std::getenv("DISPLAY");
    std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    // With no display SDL falls back to its offscreen driver, which must not count as a window.
    std::unique_ptr<Frontend> frontend = create_sdl_frontend(error);
    if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(frontend, nullptr);
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
