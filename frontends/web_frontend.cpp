// The browser front-end: every wait of the program yields to the browser through Asyncify, so
// that the page's key and mouse handlers run and the canvas is shown.
#include "frontends/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/detail/dom_keys.h"
#include "frontends/detail/notices.h"
#include "frontends/detail/presented_screen.h"
#include "frontends/frame_pacing.h"
#include "frontends/screen_scaling.h"
#include "platform/files.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/render.h"
#include "platform/text_screen.h"

// The page's side (web/page.js): Module.orbitaPage.
EM_JS(void, page_present, (const std::uint8_t* rgba, int width_px, int height_px), {
    Module.orbitaPage.present(HEAPU8.subarray(rgba, rgba + width_px * height_px * 4), width_px,
                              height_px);
});
EM_JS(void, page_waiting_for_input, (), { Module.orbitaPage.waitingForInput(); });
// A yield to the browser's events that, unlike a timer of 0 ms, is not held back to 4 ms when it
// comes often: the page answers through a message.
EM_ASYNC_JS(void, page_yield, (), { await Module.orbitaPage.yieldToBrowser(); });
EM_JS(void, page_bell, (), { Module.orbitaPage.bell(); });
EM_JS(void, page_toggle_full_screen, (), { Module.orbitaPage.toggleFullScreen(); });
EM_JS(void, page_screenshot, (), { Module.orbitaPage.screenshot(); });
// A notice for the page's bar, shown for a few seconds (UTF-8).
EM_JS(void, page_notice, (const char* utf8_text),
      { Module.orbitaPage.showNotice(UTF8ToString(utf8_text)); });
// Drive C: and the printer file live in the browser's storage: the program goes on once a file is
// stored there (1) or could not be (0), and a directory is read again before it is searched.
EM_ASYNC_JS(int, page_store_file, (const char* written, const char* path), {
    return (await Module.orbitaPage.storeFile(UTF8ToString(written), UTF8ToString(path))) ? 1 : 0;
});
EM_ASYNC_JS(void, page_refresh_directory, (const char* directory),
            { await Module.orbitaPage.refreshDirectory(UTF8ToString(directory)); });

namespace platform {

namespace {

// Short enough that blinking stays smooth and a key is taken soon while the program waits.
constexpr int input_wait_ms = 10;

std::uint64_t now_ms() {
    return static_cast<std::uint64_t>(emscripten_get_now());
}

class WebFrontend final : public Frontend {
  public:
    explicit WebFrontend(bool test_mode) : test_mode_(test_mode) {}

    void wait_for_input() override {
        present_if_changed();
        page_waiting_for_input();
        emscripten_sleep(input_wait_ms);
        present_if_changed();
    }

    // A key can arrive only while the program yields, so a computation yields every 5 ms; in the
    // tests at every key test, so that a key sent at a yield is seen by the next test, as a key
    // script's poll is.
    void key_test() override {
        if (pacing_.present_due()) present_if_changed();
        if (test_mode_ || pacing_.pump_due()) page_yield();
    }

    void busy() override {
        if (pacing_.present_due()) present_if_changed();
        if (pacing_.pump_due()) page_yield();
    }

    void effect_pass() override {
        if (test_mode_) return;
        pacing_.effect_pass_begins();
        present_if_changed();
        std::uint64_t wait_ms = pacing_.effect_pass_wait_ms();
        emscripten_sleep(static_cast<unsigned>(wait_ms));
    }

    void delay(int delay_ms) override {
        present_if_changed();
        if (test_mode_) return;
        std::uint64_t deadline = now_ms() + static_cast<std::uint64_t>(std::max(delay_ms, 0));
        for (std::uint64_t now = now_ms(); now < deadline; now = now_ms()) {
            emscripten_sleep(static_cast<unsigned>(std::min<std::uint64_t>(
                deadline - now, static_cast<std::uint64_t>(input_wait_ms))));
            present_if_changed();
        }
    }

    void bell() override { page_bell(); }

    void shutdown() override { present_if_changed(); }

  private:
    bool blink_phase(std::uint64_t now) const { return test_mode_ || blink_visible_at(now); }
    bool cursor_phase(std::uint64_t now) const { return test_mode_ || cursor_visible_at(now); }
    bool picture_changed(std::uint64_t now);
    void present_if_changed();

    bool test_mode_ = false;
    detail::PresentedScreen presented_;
    std::vector<std::uint8_t> rgba_;
    FramePacing pacing_{now_ms};
};

bool WebFrontend::picture_changed(std::uint64_t now) {
    return presented_.changed(blink_phase(now), cursor_phase(now));
}

// The canvas gets the text screen as a VGA draws it, or the framebuffer through the palette.
void WebFrontend::present_if_changed() {
    std::uint64_t now = now_ms();
    if (!picture_changed(now)) return;
    const detail::Picture picture = detail::shown_picture(blink_phase(now), cursor_phase(now));
    rgba_.resize(picture.pixels.size() * 4);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t rgb = picture.pixels[i];
        rgba_[i * 4] = static_cast<std::uint8_t>(rgb >> 16);
        rgba_[i * 4 + 1] = static_cast<std::uint8_t>(rgb >> 8);
        rgba_[i * 4 + 2] = static_cast<std::uint8_t>(rgb);
        rgba_[i * 4 + 3] = 0xFF;
    }
    page_present(rgba_.data(), picture.width_px, picture.height_px);
    presented_.presented(blink_phase(now), cursor_phase(now));
    pacing_.frame_presented(now);
}

}  // namespace

std::unique_ptr<Frontend> create_web_frontend() {
    const char* test = std::getenv("ORBITA_WEB_TEST");
    mouse_driver.installed = true;
    set_host_file_store(
        {[](const std::string& written, const std::string& path) {
             return page_store_file(written.c_str(), path.c_str()) != 0;
         },
         [](const std::string& directory) { page_refresh_directory(directory.c_str()); }});
    return std::make_unique<WebFrontend>(test != nullptr && std::string_view(test) == "1");
}

}  // namespace platform

// What the page calls from its event handlers, while the program yields.
extern "C" {

// A keydown: KeyboardEvent.key and the modifiers (bit 0 Shift, 1 Ctrl, 2 Alt). Returns 1 when the
// key went to the PC (the page then keeps it from the browser), 0 otherwise.
EMSCRIPTEN_KEEPALIVE int orbita_key(const char* key, int modifiers) {
    using platform::detail::KeyAction;
    platform::detail::Modifiers held{(modifiers & 1) != 0, (modifiers & 2) != 0,
                                     (modifiers & 4) != 0};
    KeyAction action = platform::detail::translate_dom_key(key, held);
    switch (action.kind) {
        case KeyAction::Kind::none:
            return 0;
        case KeyAction::Kind::character:
            platform::keyboard_push_character(action.code);
            return 1;
        case KeyAction::Kind::extended:
            platform::keyboard_push_extended(action.code);
            return 1;
        case KeyAction::Kind::toggle_full_screen:
            page_toggle_full_screen();
            return 1;
        case KeyAction::Kind::screenshot:
            page_screenshot();
            return 1;
        case KeyAction::Kind::toggle_pace:
            page_notice(platform::detail::switch_pace().c_str());
            return 1;
    }
    return 0;
}

// Motion in the page's pixels, one mickey each, as the window counts it.
EMSCRIPTEN_KEEPALIVE void orbita_mouse_motion(int dx_mickeys, int dy_mickeys) {
    platform::mouse_add_motion(dx_mickeys, dy_mickeys);
}

// 0 the left button, 1 the right one.
EMSCRIPTEN_KEEPALIVE void orbita_mouse_press(int button) {
    platform::mouse_add_press(button);
}

// Where the page draws the screen into its view, as the window places it (integer: 1 for integer
// scaling, 0 for sharp): x, y, width, height, the two whole factors and 1 when exact, in seven
// ints that stay valid until the next call.
EMSCRIPTEN_KEEPALIVE const int* orbita_place_screen(int integer, int view_width_px,
                                                    int view_height_px, int source_width_px,
                                                    int source_height_px) {
    static int placed[7];
    const platform::ScreenPlacement p = platform::place_screen(
        integer != 0 ? platform::ScreenScaling::integer : platform::ScreenScaling::sharp,
        view_width_px, view_height_px, source_width_px, source_height_px);
    const int values[7] = {p.x_px,     p.y_px,     p.width_px,     p.height_px,
                           p.factor_x, p.factor_y, p.exact ? 1 : 0};
    for (int i = 0; i < 7; ++i) placed[i] = values[i];
    return placed;
}
}
