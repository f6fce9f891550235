// The keyboard buffer, the mouse driver, clock and sound, the front-end slot and process end.
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/event_log.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/sound.h"

namespace platform {

// Keyboard and mouse state lives in process-wide objects that the push and add functions fill and
// the read functions empty, while waiting, the bell, delays and shutdown go to one replaceable
// front-end. A key read on an empty buffer hands control to that front-end until bytes have been
// pushed. Both fail and a repeated close request end in terminate, which shuts the front-end down
// before the process exits. No function here locks the shared state, so it must not be used from
// several threads at once.
KeyboardBuffer keyboard_buffer;
MouseDriver mouse_driver;
CloseRequest close_request = CloseRequest::none;

namespace {

// Built on the first call and never left null: it begins with a plain Frontend.
std::unique_ptr<Frontend>& frontend_slot() {
    static std::unique_ptr<Frontend> slot = std::make_unique<Frontend>();
    return slot;
}

std::ofstream& event_log_stream() {
    static std::ofstream stream;
    return stream;
}

TerminationHook termination_hook = nullptr;

}  // namespace

Frontend& frontend() {
    return *frontend_slot();
}

void set_frontend(std::unique_ptr<Frontend> frontend) {
    // Null brings back the plain Frontend, which keeps the slot filled for the unchecked
    // dereference in frontend(). The previous front-end is destroyed here, so references to it
    // must not be kept.
    frontend_slot() = frontend ? std::move(frontend) : std::make_unique<Frontend>();
}

std::unique_ptr<Frontend> make_keyless_frontend() {
    class KeylessFrontend : public Frontend {
        void wait_for_input() override {
            fail(1, "the program waited for a key, which none will give");
        }
    };
    return std::make_unique<KeylessFrontend>();
}

void keyboard_push_character(std::uint8_t character) {
    keyboard_buffer.bytes.push_back(character);
}

void keyboard_push_extended(std::uint8_t scan_code) {
    // The zero marks an extended key, so it takes two reads: scan code 72 comes out as 0 and then
    // 72.
    keyboard_buffer.bytes.push_back(0);
    keyboard_buffer.bytes.push_back(scan_code);
}

bool keyboard_key_waiting() {
    return !keyboard_buffer.bytes.empty();
}

// A return from wait_for_input does not promise a key; the loop asks again until a byte is there.
std::uint8_t keyboard_read_key() {
    while (keyboard_buffer.bytes.empty()) frontend().wait_for_input();
    std::uint8_t byte = keyboard_buffer.bytes.front();
    keyboard_buffer.bytes.pop_front();
    return byte;
}

bool mouse_reset() {
    if (!mouse_driver.installed) return false;
    mouse_driver.presses = {};
    mouse_driver.motion_x_mickeys = 0;
    mouse_driver.motion_y_mickeys = 0;
    return true;
}

int mouse_button_presses(int button) {
    if (button < 0 || button > 1) return 0;
    int count = mouse_driver.presses[static_cast<std::size_t>(button)];
    mouse_driver.presses[static_cast<std::size_t>(button)] = 0;
    return count;
}

void mouse_read_motion(std::int16_t& dx_mickeys, std::int16_t& dy_mickeys) {
    // The driver's counters are 16 bits wide; larger sums are clipped rather than wrapped.
    auto clip = [](int v) {
        // A sum of 40000 is reported as 32767, and the 7233 left over is lost, as the counters are
        // zeroed below.
        return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    };
    dx_mickeys = clip(mouse_driver.motion_x_mickeys);
    dy_mickeys = clip(mouse_driver.motion_y_mickeys);
    mouse_driver.motion_x_mickeys = 0;
    mouse_driver.motion_y_mickeys = 0;
}

void mouse_set_horizontal_range(int minimum, int maximum) {
    mouse_driver.range_x_min = minimum;
    mouse_driver.range_x_max = maximum;
}

void mouse_set_vertical_range(int minimum, int maximum) {
    mouse_driver.range_y_min = minimum;
    mouse_driver.range_y_max = maximum;
}

void mouse_add_motion(int dx_mickeys, int dy_mickeys) {
    mouse_driver.motion_x_mickeys += dx_mickeys;
    mouse_driver.motion_y_mickeys += dy_mickeys;
}

void mouse_add_press(int button) {
    if (button >= 0 && button <= 1) ++mouse_driver.presses[static_cast<std::size_t>(button)];
}

bool mouse_has_pending() {
    return mouse_driver.presses[0] > 0 || mouse_driver.presses[1] > 0 ||
           mouse_driver.motion_x_mickeys != 0 || mouse_driver.motion_y_mickeys != 0;
}

void sound_bell() {
    log_event("bell");
    frontend().bell();
}

void delay_ms(int milliseconds) {
    frontend().delay(milliseconds);
}

void effect_pass() {
    frontend().effect_pass();
}

void open_event_log(const std::string& path) {
    event_log_stream().open(path, std::ios::out | std::ios::trunc);
    if (!event_log_stream()) fail(1, "cannot open the event log " + path);
}

void log_event(const std::string& line) {
    std::ofstream& stream = event_log_stream();
    // Flushing after each line keeps what was logged even if the process then dies without an
    // orderly exit.
    if (stream.is_open()) stream << line << '\n' << std::flush;
}

void terminate(int exit_code) {
    frontend().shutdown();
    event_log_stream().flush();
    std::fflush(stdout);
    // The hook runs after shutdown and flushing; std::exit is reached only if it returns.
    if (termination_hook) termination_hook(exit_code);
    std::exit(exit_code);
}

void set_termination_hook(TerminationHook hook) {
    termination_hook = hook;
}

void close_button_clicked() {
    // A click while an earlier request still stands ends the program with code 0.
    if (close_request != CloseRequest::none) terminate(0);
    close_request = CloseRequest::pending;
}

void fail(int exit_code, const std::string& message) {
    std::fprintf(stderr, "orbita: %s\n", message.c_str());
    terminate(exit_code);
}

}  // namespace platform
