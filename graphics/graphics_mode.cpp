// Mode switching.
#include "graphics/graphics_mode.h"

#include <cstdlib>

#include "graphics/world.h"
#include "platform/text_screen.h"

namespace graphics {

// Keeps the one record of which screen is showing, with the adapter, mode and palette in use.
// Opening fills it in and closing only marks the text screen as showing, so a later start reuses
// the driver and mode. Clearing and colour choice depend on it.
GraphicsState graphics_state;

namespace graph = platform::graph;

void reset_graphics_state() {
    graphics_state = GraphicsState{};
}

int colour_count() {
    return graphics_state.screen_palette.count;
}

int open_graphics(bool vga) {
    GraphicsState& s = graphics_state;
    if (!s.text_mode) {
        graph::clear_device();
        return graph::gr_ok;
    }
    int driver = s.graph_driver, mode = s.graph_mode;
    if (driver == 0) graph::detect_graph(driver, mode);
    if (!vga && driver == graph::vga) mode = graph::vga_med;
    const char* directory = std::getenv("BGIDIR");
    graph::init_graph(driver, mode, directory ? directory : "");
    s.graph_driver = static_cast<std::int16_t>(driver);
    s.graph_mode = static_cast<std::int16_t>(mode);
    const int result = graph::graph_result();
    if (result != graph::gr_ok) return result;
    // Needs the started mode, whose size it passes on.
    refresh_mappings(graph::get_max_x(), graph::get_max_y());
    if (driver == graph::mcga || driver == graph::ega || driver == graph::ega64 ||
        driver == graph::vga) {
        graph::get_palette(s.screen_palette);
    } else {
        // This is the highest colour number, so a two-colour screen gives 1, not 2.
        s.screen_palette.count = static_cast<std::uint8_t>(graph::get_max_color());
    }
    s.text_mode = false;
    // Comes after the palette, whose count the colour choice cycles through.
    set_colour(1);
    return graph::gr_ok;
}

void close_graphics() {
    graph::close_graph();
    graphics_state.text_mode = true;
}

void clear_screen() {
    if (graphics_state.text_mode) {
        platform::console_clear();
    } else {
        graph::clear_device();
    }
}

void load_picture_palette() {
    graph::set_all_palette(picture_palette);
}

}  // namespace graphics
