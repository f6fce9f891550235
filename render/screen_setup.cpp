// Headless set-up and the screens of the renderer.
#include "render/screen_setup.h"

#include <cstdlib>
#include <vector>

#include "graphics/graphics_mode.h"
#include "graphics/world.h"
#include "input/taste.h"
#include "platform/dos_files.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace render {

namespace graph = platform::graph;

namespace {

// Both functions that open a screen call this first, so that no library, graphics or world state
// of an earlier screen carries over into the next.
void fresh_graphics() {
    graph::reset_graphics_library();
    graphics::reset_graphics_state();
    graphics::reset_world_state();
}

}  // namespace

// The static mutex is shared by every caller in the process and is not recursive: a thread that
// still holds the lock must not call this again. Dropping the returned lock releases the PC at
// once.
std::unique_lock<std::mutex> hold_headless_pc() {
    static std::mutex pc;
    return std::unique_lock(pc);
}

void start_headless_pc(const std::string& drive_c) {
    platform::reset_text_screen();
    platform::keyboard_buffer.bytes.clear();
    // A renderer never waits for keys: a wait for one ends the run.
    platform::set_frontend(platform::make_keyless_frontend());
    input::input_state = input::InputState{};
    platform::dos::DriveMap drives{};
    // Drives are indexed by their letter's distance from first_drive; the other entries keep their
    // empty initial value.
    drives[static_cast<std::size_t>('C' - platform::dos::first_drive)] = drive_c;
    platform::dos::configure_dos_files(drives);
    fresh_graphics();
}

void open_program_screen(Adapter adapter, bool picture_palette) {
    fresh_graphics();
    // The variable is set only around open_graphics and then removed, so a value it had before the
    // call is lost.
    setenv("ORBITA_ADAPTER", adapter == Adapter::vga ? "VGA" : "EGA", 1);
    graphics::open_graphics(adapter == Adapter::vga);
    unsetenv("ORBITA_ADAPTER");
    if (graphics::graphics_state.text_mode) platform::fail(1, "the graphics screen did not open");
    if (picture_palette) graphics::load_picture_palette();
}

void open_sized_screen(int width_px, int height_px, bool picture_palette) {
    fresh_graphics();
    graph::init_graph_sized(width_px, height_px);
    if (graph::graph_result() != graph::gr_ok) platform::fail(1, "no screen of that size");
    graphics::GraphicsState& s = graphics::graphics_state;
    // This path does not go through open_graphics, so the state is filled in here from the
    // library. The screen's palette is read before the picture palette may be loaded.
    s.graph_driver = static_cast<std::int16_t>(graph::graphics_library.driver);
    s.graph_mode = static_cast<std::int16_t>(graph::graphics_library.mode);
    graphics::refresh_mappings(graph::get_max_x(), graph::get_max_y());
    graph::get_palette(s.screen_palette);
    s.text_mode = false;
    graphics::set_colour(1);
    if (picture_palette) graphics::load_picture_palette();
}

}  // namespace render
