// Opening the graphics screen from the menus.
#include "shell/graphics_screen.h"

#include <cstdint>

#include "graphics/graphics_mode.h"
#include "input/taste.h"
#include "platform/graphics_library.h"
#include "platform/text_screen.h"

namespace shell {

namespace {

namespace graph = platform::graph;

// Keys with code 0 are characters and are echoed; other special keys do nothing, and Enter ends
// the wait.
void report_start_failure(int result) {
    graphics::clear_screen();
    platform::console_write(graph::graph_error_msg(result));
    platform::console_write("\r\n");
    for (;;) {
        input::read_taste();
        const input::Taste& t = input::last_taste();
        if (t.code == input::code::enter) break;
        if (t.code == 0) platform::console_write_char(t.character);
    }
    platform::console_write("\r\n");
}

}  // namespace

// Built at the first call and kept until the program ends, so callers may hold the reference.
const pictures::StopTest& key_stops_pictures() {
    static const pictures::StopTest key{input::key_waiting, input::discard_waiting_keys};
    return key;
}

void open_graphics_screen(bool vga) {
    // Read before open_graphics, which can change the mode.
    const bool was_text = graphics::graphics_state.text_mode;
    const int result = graphics::open_graphics(vga);
    if (result != graph::gr_ok) {
        report_start_failure(result);
        return;
    }
    // Only a change from text mode needs new mouse ranges. They run from 0 to the last column and
    // row.
    if (was_text && input::input_state.mouse_present) {
        input::mouse_set_x_range(0, static_cast<std::int16_t>(graph::get_max_x()));
        input::mouse_set_y_range(0, static_cast<std::int16_t>(graph::get_max_y()));
    }
}

}  // namespace shell
