// The SDL2 window: presents the screen scaled sharp at 4:3 or by whole factors, letterboxed, feeds
// keys and mouse motion to the keyboard service and mouse driver, sounds the bell, writes PrtSc
// screenshots, names the pace and the screenshots in its title, and passes on the close button.
#include "frontends/sdl_frontend.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/detail/dead_keys.h"
#include "frontends/detail/notices.h"
#include "frontends/detail/presented_screen.h"
#include "frontends/detail/sdl_keys.h"
#include "frontends/frame_pacing.h"
#include "frontends/screen_scaling.h"
#include "platform/cp437.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/render.h"
#include "platform/screenshot.h"
#include "platform/text_screen.h"

namespace platform {

namespace {

constexpr int default_window_width_px = 960;
constexpr int default_window_height_px = 720;
// Short enough that blinking and the close button stay responsive while the program waits.
constexpr std::uint32_t input_wait_timeout_ms = 10;

constexpr int bell_sample_rate = 44100;
constexpr int bell_frequency_hz = 800;
constexpr int bell_duration_ms = 150;
constexpr std::int16_t bell_amplitude = 6000;

using detail::Picture;

class SdlFrontend final : public Frontend {
  public:
    explicit SdlFrontend(ScreenScaling scaling) : scaling_(scaling) {}
    ~SdlFrontend() override { shutdown(); }

    bool open(std::string& error);

    void wait_for_input() override {
        present_if_changed();
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(input_wait_timeout_ms)) != 0) {
            handle(event);
            pump_events();
        }
        present_if_changed();
    }

    void key_test() override { busy(); }

    void busy() override {
        if (pacing_.pump_due()) pump_events();
        if (pacing_.present_due()) present_if_changed();
    }

    void effect_pass() override {
        pacing_.effect_pass_begins();
        present_if_changed();
        pump_events();
        const std::uint64_t wait_ms = pacing_.effect_pass_wait_ms();
        if (wait_ms > 0) SDL_Delay(static_cast<std::uint32_t>(wait_ms));
    }

    void delay(int delay_ms) override {
        std::uint64_t deadline =
            SDL_GetTicks64() + static_cast<std::uint64_t>(std::max(delay_ms, 0));
        present_if_changed();
        for (std::uint64_t now = SDL_GetTicks64(); now < deadline; now = SDL_GetTicks64()) {
            auto wait_ms =
                static_cast<int>(std::min<std::uint64_t>(deadline - now, input_wait_timeout_ms));
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, wait_ms) != 0) {
                handle(event);
                pump_events();
            }
            present_if_changed();
        }
    }

    void bell() override;
    void shutdown() override;

  private:
    void pump_events() {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) handle(event);
    }

    void handle(const SDL_Event& event);
    void handle_key(const SDL_KeyboardEvent& key);
    void handle_motion(const SDL_MouseMotionEvent& motion);
    void handle_text(const char* utf8_text);

    Picture current_picture(std::uint64_t now_ms) const;
    bool picture_changed(std::uint64_t now_ms);
    void present_if_changed();
    void present(const Picture& picture);
    bool ensure_textures(int width_px, int height_px, const ScreenPlacement& target);
    ScreenPlacement placement(int width_px, int height_px) const;
    void write_screenshot();
    void toggle_full_screen();
    void show_notice(std::string notice);
    void update_title(std::uint64_t now_ms);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    ScreenScaling scaling_ = ScreenScaling::sharp;
    SDL_Texture* source_texture_ = nullptr;
    // Source scaled up by whole factors with nearest sampling, then smoothly down to the window:
    // sharp pixels at any window size. Absent when the renderer has no render targets.
    SDL_Texture* prescaled_texture_ = nullptr;
    int source_width_px_ = 0;
    int source_height_px_ = 0;
    int prescale_x_ = 0;
    int prescale_y_ = 0;
    bool render_targets_ = false;
    SDL_AudioDeviceID audio_device_ = 0;
    bool audio_tried_ = false;
    bool sdl_started_ = false;

    detail::PresentedScreen presented_;
    bool window_dirty_ = true;
    FramePacing pacing_{[] { return SDL_GetTicks64(); }};
    std::filesystem::path screenshot_folder_ = screenshot_folder();
    detail::DeadKeys dead_keys_;
    bool pointer_known_ = false;
    int pointer_x_px_ = 0;
    int pointer_y_px_ = 0;
    bool full_screen_ = false;
    detail::TitleNotice title_notice_;
    std::string shown_title_{detail::window_title};
    SDL_Rect windowed_{0, 0, default_window_width_px, default_window_height_px};
};

bool SdlFrontend::open(std::string& error) {
    // Signals end the program as usual rather than turning into a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates the window is a click for the program, too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    sdl_started_ = true;
    // SDL falls back to drivers without a window when no display is reachable; the program would
    // then wait for keys that cannot come. They are used only when asked for by name.
    std::string_view driver =
        SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    bool windowless = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    if (windowless && (requested == nullptr || SDL_strcasecmp(requested, driver.data()) != 0)) {
        error = "cannot open a window: no display found";
        return false;
    }
    window_ = SDL_CreateWindow(shown_title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               default_window_width_px, default_window_height_px,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    // X11 converts a title through the C library's character type and drops one with non-ASCII
    // characters under "C": UTF-8 instead, set once the window stands (set before SDL starts, it
    // changes how the window is set up) and while no other thread runs. Only the character type
    // changes, which the program's own code pages never consult.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    render_targets_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
    SDL_StartTextInput();
    mouse_driver.installed = true;
    return true;
}

void SdlFrontend::shutdown() {
    if (audio_device_ != 0) SDL_CloseAudioDevice(audio_device_);
    audio_device_ = 0;
    if (prescaled_texture_ != nullptr) SDL_DestroyTexture(prescaled_texture_);
    prescaled_texture_ = nullptr;
    if (source_texture_ != nullptr) SDL_DestroyTexture(source_texture_);
    source_texture_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_started_) SDL_Quit();
    sdl_started_ = false;
}

void SdlFrontend::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            close_button_clicked();
            break;
        case SDL_KEYDOWN:
            handle_key(event.key);
            break;
        case SDL_TEXTINPUT:
            handle_text(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) handle_motion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) mouse_add_press(0);
            if (event.button.button == SDL_BUTTON_RIGHT) mouse_add_press(1);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                window_dirty_ = true;
            // The pointer comes back from anywhere: its way outside the window is no motion.
            if (event.window.event == SDL_WINDOWEVENT_ENTER ||
                event.window.event == SDL_WINDOWEVENT_LEAVE)
                pointer_known_ = false;
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            window_dirty_ = true;
            break;
        default:
            break;
    }
}

// Motion is counted from the pointer's last place over the window, not from SDL's relative values,
// which count from wherever SDL last saw it: the first event after the start or a re-entry only
// sets the place.
void SdlFrontend::handle_motion(const SDL_MouseMotionEvent& motion) {
    if (pointer_known_) mouse_add_motion(motion.x - pointer_x_px_, motion.y - pointer_y_px_);
    pointer_x_px_ = motion.x;
    pointer_y_px_ = motion.y;
    pointer_known_ = true;
}

void SdlFrontend::handle_key(const SDL_KeyboardEvent& key) {
    if (detail::Accent accent = detail::dead_key_accent(static_cast<char32_t>(key.keysym.sym));
        accent != detail::Accent::none) {
        dead_keys_.press(accent);
        return;
    }
    detail::KeyAction action = detail::translate_key(key.keysym.sym, key.keysym.mod);
    if (action.kind != detail::KeyAction::Kind::none) dead_keys_.forget();
    switch (action.kind) {
        case detail::KeyAction::Kind::none:
            break;
        case detail::KeyAction::Kind::character:
            keyboard_push_character(action.code);
            break;
        case detail::KeyAction::Kind::extended:
            keyboard_push_extended(action.code);
            break;
        case detail::KeyAction::Kind::toggle_full_screen:
            if (key.repeat == 0) toggle_full_screen();
            break;
        case detail::KeyAction::Kind::screenshot:
            if (key.repeat == 0) write_screenshot();
            break;
        case detail::KeyAction::Kind::toggle_pace:
            if (key.repeat == 0) show_notice(detail::switch_pace());
            break;
    }
}

void SdlFrontend::handle_text(const char* utf8_text) {
    std::string_view text(utf8_text);
    for (std::size_t position = 0; position < text.size();) {
        for (char32_t code_point : dead_keys_.type(decode_utf8(text, position)))
            if (auto character = unicode_to_cp437(code_point)) keyboard_push_character(*character);
    }
}

// Full screen is a borderless window over the whole display rather than SDL's desktop full
// screen, which leaves the resizing to a window manager: without one the window kept its size
// while SDL drew for the desktop's, zoomed and cut off. Going back restores size and place.
void SdlFrontend::toggle_full_screen() {
    if (full_screen_) {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(window_);
        if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
        SDL_RaiseWindow(window_);
    }
    full_screen_ = !full_screen_;
    window_dirty_ = true;
}

Picture SdlFrontend::current_picture(std::uint64_t now_ms) const {
    return detail::shown_picture(blink_visible_at(now_ms), cursor_visible_at(now_ms));
}

bool SdlFrontend::picture_changed(std::uint64_t now_ms) {
    return window_dirty_ || presented_.changed(blink_visible_at(now_ms), cursor_visible_at(now_ms));
}

void SdlFrontend::present_if_changed() {
    std::uint64_t now = SDL_GetTicks64();
    update_title(now);
    if (!picture_changed(now)) return;
    present(current_picture(now));
    window_dirty_ = false;
    presented_.presented(blink_visible_at(now), cursor_visible_at(now));
    pacing_.frame_presented(now);
}

// Where the screen goes in the window's drawable area.
ScreenPlacement SdlFrontend::placement(int width_px, int height_px) const {
    int window_width = 0;
    int window_height = 0;
    SDL_GetRendererOutputSize(renderer_, &window_width, &window_height);
    return place_screen(scaling_, window_width, window_height, width_px, height_px);
}

bool SdlFrontend::ensure_textures(int width_px, int height_px, const ScreenPlacement& target) {
    if (source_texture_ == nullptr || width_px != source_width_px_ ||
        height_px != source_height_px_) {
        if (source_texture_ != nullptr) SDL_DestroyTexture(source_texture_);
        source_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                            SDL_TEXTUREACCESS_STREAMING, width_px, height_px);
        if (source_texture_ == nullptr) return false;
        SDL_SetTextureScaleMode(source_texture_, SDL_ScaleModeNearest);
        source_width_px_ = width_px;
        source_height_px_ = height_px;
        prescale_x_ = 0;
    }
    // No smooth step when the whole factors hit the target exactly.
    if (!render_targets_ || target.exact) {
        if (prescaled_texture_ != nullptr) SDL_DestroyTexture(prescaled_texture_);
        prescaled_texture_ = nullptr;
        SDL_SetTextureScaleMode(source_texture_,
                                target.exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        return true;
    }
    SDL_SetTextureScaleMode(source_texture_, SDL_ScaleModeNearest);
    if (prescaled_texture_ == nullptr || target.factor_x != prescale_x_ ||
        target.factor_y != prescale_y_) {
        if (prescaled_texture_ != nullptr) SDL_DestroyTexture(prescaled_texture_);
        prescaled_texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                              width_px * target.factor_x, height_px * target.factor_y);
        if (prescaled_texture_ == nullptr) {
            render_targets_ = false;
            SDL_SetTextureScaleMode(source_texture_, SDL_ScaleModeLinear);
            return true;
        }
        SDL_SetTextureScaleMode(prescaled_texture_, SDL_ScaleModeLinear);
        prescale_x_ = target.factor_x;
        prescale_y_ = target.factor_y;
    }
    return true;
}

void SdlFrontend::present(const Picture& picture) {
    const ScreenPlacement placed = placement(picture.width_px, picture.height_px);
    if (!ensure_textures(picture.width_px, picture.height_px, placed)) return;
    const SDL_Rect target{placed.x_px, placed.y_px, placed.width_px, placed.height_px};
    SDL_UpdateTexture(source_texture_, nullptr, picture.pixels.data(),
                      picture.width_px * static_cast<int>(sizeof(std::uint32_t)));
    SDL_Texture* shown = source_texture_;
    if (prescaled_texture_ != nullptr && SDL_SetRenderTarget(renderer_, prescaled_texture_) == 0) {
        SDL_RenderCopy(renderer_, source_texture_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
        shown = prescaled_texture_;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
    SDL_RenderPresent(renderer_);
}

// The screen as it is shown now, or the graphics screen's colour numbers, into the screenshot
// folder.
void SdlFrontend::write_screenshot() {
    ScreenImage screen;
    if (graph::graphics_open()) {
        screen.width_px = graph::screen_width_px();
        screen.height_px = graph::screen_height_px();
        screen.indexed = true;
        screen.indices = graph::framebuffer();
        screen.palette = graph::display_palette();
    } else {
        Picture picture = current_picture(SDL_GetTicks64());
        screen.width_px = picture.width_px;
        screen.height_px = picture.height_px;
        screen.pixels = std::move(picture.pixels);
    }
    std::filesystem::path written;
    std::string error;
    if (platform::write_screenshot(screenshot_folder_, screen, written, error)) {
        show_notice(detail::screenshot_written(written.filename().string()));
    } else {
        std::fprintf(stderr, "orbita: %s\n", error.c_str());
        show_notice(detail::screenshot_failed_notice());
    }
}

void SdlFrontend::show_notice(std::string notice) {
    const std::uint64_t now = SDL_GetTicks64();
    title_notice_.show(std::move(notice), now);
    update_title(now);
}

void SdlFrontend::update_title(std::uint64_t now_ms) {
    std::string title = title_notice_.title(now_ms);
    if (title == shown_title_) return;
    shown_title_ = std::move(title);
    SDL_SetWindowTitle(window_, shown_title_.c_str());
}

// A square wave, as the PC speaker gives; no sound at all when no audio device opens.
void SdlFrontend::bell() {
    if (!audio_tried_) {
        audio_tried_ = true;
        // Without a sound card ALSA writes its complaints straight to standard error; a silent
        // bell is all that is lost, so they are kept out of the program's own messages.
        int saved_stderr = dup(STDERR_FILENO);
        int null_device = ::open("/dev/null", O_WRONLY);
        if (saved_stderr >= 0 && null_device >= 0) dup2(null_device, STDERR_FILENO);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            SDL_AudioSpec wanted{};
            wanted.freq = bell_sample_rate;
            wanted.format = AUDIO_S16SYS;
            wanted.channels = 1;
            wanted.samples = 1024;
            audio_device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
            if (audio_device_ != 0) SDL_PauseAudioDevice(audio_device_, 0);
        }
        if (saved_stderr >= 0 && null_device >= 0) dup2(saved_stderr, STDERR_FILENO);
        if (null_device >= 0) close(null_device);
        if (saved_stderr >= 0) close(saved_stderr);
    }
    if (audio_device_ == 0) return;
    constexpr int samples = bell_sample_rate * bell_duration_ms / 1000;
    static const std::vector<std::int16_t> tone = [] {
        std::vector<std::int16_t> wave(samples);
        for (int i = 0; i < samples; ++i) {
            bool high = (static_cast<long>(i) * bell_frequency_hz * 2 / bell_sample_rate) % 2 == 0;
            wave[static_cast<std::size_t>(i)] =
                high ? bell_amplitude : static_cast<std::int16_t>(-bell_amplitude);
        }
        return wave;
    }();
    auto tone_bytes = static_cast<Uint32>(tone.size() * sizeof(std::int16_t));
    // Bells in quick succession follow each other, but never pile up to more than one waiting.
    if (SDL_GetQueuedAudioSize(audio_device_) > tone_bytes) return;
    SDL_QueueAudio(audio_device_, tone.data(), tone_bytes);
}

}  // namespace

std::unique_ptr<Frontend> create_sdl_frontend(std::string& error, ScreenScaling scaling) {
    auto frontend = std::make_unique<SdlFrontend>(scaling);
    if (!frontend->open(error)) return nullptr;
    return frontend;
}

}  // namespace platform
